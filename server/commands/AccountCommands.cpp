// Accounts, login, profile, settings, master data and tutorial commands.
#include <algorithm>

#include "Util/VisibleText.h"
#include "server/GameRules.h"
#include "server/ResultCode.h"
#include "server/Secrets.h"
#include "server/commands/CommandHandlers.h"

namespace loopback::commands {

namespace {

constexpr size_t kMaxNameBytes = 64;
constexpr size_t kMaxCredentialBytes = 256;

// The credential of a login or an account creation: the account token, or the device identifier.
struct Credential {
    std::string token;
    std::string device;
};

// The results of both getText calls are ignored on purpose: a missing or overlong field leaves its
// string empty, and one filled string is enough.
bool readCredential(const CommandContext& c, Credential& out) {
    const rapidjson::Value* info = c.data.getObject("system_info");
    if (info == nullptr) return false;
    const RequestFields fields(info);
    fields.getText("token", out.token, kMaxCredentialBytes);
    fields.getText("device_unique_identifier", out.device, kMaxCredentialBytes);
    return !out.token.empty() || !out.device.empty();
}

Account* findByCredential(CommandContext& c, const Credential& credential) {
    // A token takes precedence. When it matches no account, the device identifier is not tried as
    // well.
    return !credential.token.empty() ? c.store.findByToken(credential.token)
                                     : c.store.findByDevice(credential.device);
}

// A login the server knows no account for: the game creates one next.
void newUserReply(CommandContext& c) {
    json::Value info = json::object();
    json::set(info, "session_id", "", c.alloc());
    json::set(info, "is_new_user", true, c.alloc());
    c.put("info", std::move(info));
    // Account parts are added only when there is an account, so this reply carries its own short
    // user_info, with the tutorial at step 0.
    json::Value user = json::object();
    json::set(user, "master_data_version", c.master.version(), c.alloc());
    json::set(user, "policy_version", c.options.policyVersion, c.alloc());
    json::set(user, "tutorial_step", 0, c.alloc());
    c.put("user_info", std::move(user));
}

// Both steps belong together: the session is opened for the user, and c.account becomes the
// account that the rest of the command works on.
void logIn(CommandContext& c, Account& account) {
    c.account = &account;
    c.sessionId = c.store.openSession(account.userId);
}

// Counts UTF-8 code points, so a masked word shows one mark per character.
size_t codePoints(std::string_view text) {
    size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx, so a character is counted at its first byte
    // alone: a kana of three bytes adds 1.
    for (unsigned char ch : text) count += (ch & 0xC0) != 0x80;
    return count;
}

// What a rename may store: a visible name holding none of the forbidden words the word check masks.
bool acceptableName(const CommandContext& c, const std::string& name) {
    if (!visibletext::hasVisibleCharacter(name)) return false;
    for (const std::string& ng : c.options.ngWords) {
        // An empty entry must be skipped, because find reports an empty text in every name and no
        // rename would pass. The match is by exact bytes, so case matters.
        if (!ng.empty() && name.find(ng) != std::string::npos) return false;
    }
    return true;
}

}  // namespace

int checkReview(CommandContext& c) {
    c.put("review", c.options.review);
    return kOk;
}

// An unknown credential is answered with kOk and the new-user reply, not with an error; no session
// is opened in that case.
int login(CommandContext& c) {
    Credential credential;
    if (!readCredential(c, credential)) return kBadField;
    Account* account = findByCredential(c, credential);
    if (account == nullptr) {
        newUserReply(c);
        return kOk;
    }
    logIn(c, *account);
    return kOk;
}

// Every check on the request comes before store.create(), so a refused request leaves no
// half-filled account behind. The new account is initialised first and then given the request's
// values, which initAccount could otherwise overwrite.
int createUser(CommandContext& c) {
    Credential credential;
    std::string name;
    std::string giantName;
    int gender = 0;
    if (!readCredential(c, credential) || !c.data.getText("user_name", name, kMaxNameBytes) ||
        !c.data.getText("giant_name", giantName, kMaxNameBytes) ||
        !c.data.getInt("user_gender", gender, 0, 1))
        return kBadField;
    int year = 0;
    int month = 0;
    // Year and month may be left out and then stay 0. A field that is present must be valid, which
    // is why has is asked first: month 13 is refused, a missing month is not.
    if ((c.data.has("year") && !c.data.getInt("year", year, 1900, 2100)) ||
        (c.data.has("month") && !c.data.getInt("month", month, 1, 12)))
        return kBadField;
    // Names that show nothing are refused, as a rename refuses them.
    if (!visibletext::hasVisibleCharacter(name) || !visibletext::hasVisibleCharacter(giantName))
        return kNotPossible;
    // A credential that already finds an account is refused, so that one credential does not come
    // to stand for two.
    if (findByCredential(c, credential) != nullptr) return kNotPossible;

    Account* created = c.store.create();
    if (created == nullptr) return kNotPossible;
    Account& account = *created;
    GameRules::initAccount(account, c.master);
    // A new account's spending starts in this month: no stamp would count as a past month's.
    account.moneyMonth = GameRules::monthOf(c.now);
    account.name = name;
    account.giantName = giantName;
    account.gender = gender;
    account.year = year;
    account.month = month;
    // One digest is stored, chosen by the same precedence as in findByCredential, so the next
    // login with this credential looks in the matching place.
    if (!credential.token.empty())
        account.tokenHash = Secrets::digest(credential.token);
    else
        account.deviceHash = Secrets::digest(credential.device);
    Mail welcome;
    welcome.id = c.store.newRowId();
    welcome.title = "ようこそ";
    welcome.message = "はじめてのプレゼントです。\nお受け取りください。";
    welcome.freeGem = 5;
    welcome.count = 1;
    welcome.time = c.now;
    account.mails.push_back(std::move(welcome));
    logIn(c, account);
    return kOk;
}

// Unlike login, an unknown id gives kNotPossible here and no new-user reply, since this command is
// for an account that already exists.
int loginTarvessaId(CommandContext& c) {
    const rapidjson::Value* info = c.data.getObject("system_info");
    std::string id;
    if (info == nullptr || !RequestFields(info).getText("tarvessa_id", id, kMaxCredentialBytes))
        return kBadField;
    Account* account = c.store.findByTarvessaId(id);
    if (account == nullptr) return kNotPossible;
    logIn(c, *account);
    return kOk;
}

int loginWebId(CommandContext& c) {
    std::string webId;
    if (!c.data.getText("web_id", webId, kMaxCredentialBytes) || webId.empty()) return kBadField;
    // c.account is used without a null check, here and in the profile and settings handlers below,
    // so the caller must have set it before they run.
    c.account->webIdHash = Secrets::digest(webId);
    return kOk;
}

int readOnly(CommandContext&) {
    return kOk;
}

int changeUserName(CommandContext& c) {
    std::string name;
    if (!c.data.getText("user_name", name, kMaxNameBytes)) return kBadField;
    if (!acceptableName(c, name)) return kNotPossible;
    c.account->name = name;
    return kOk;
}

int changeGiantName(CommandContext& c) {
    std::string name;
    if (!c.data.getText("giant_name", name, kMaxNameBytes)) return kBadField;
    if (!acceptableName(c, name)) return kNotPossible;
    c.account->giantName = name;
    return kOk;
}

int setBirthday(CommandContext& c) {
    int year = 0;
    int month = 0;
    // Read without a range so that the two failures stay apart: a missing or non-integer field
    // gives kBadField, while month 13 reaches the next line and gives kNotPossible.
    if (!c.data.getInt("year", year) || !c.data.getInt("month", month)) return kBadField;
    if (year < 1900 || year > 2100 || month < 1 || month > 12) return kNotPossible;
    c.account->year = year;
    c.account->month = month;
    return kOk;
}

int checkNgWord(CommandContext& c) {
    std::string word;
    if (!c.data.getText("word", word)) return kBadField;
    std::string filtered = word;
    bool replaced = false;
    // Words are masked in list order on the same text, so an earlier word can hide a later one:
    // with "ab" before "abc", the text "abc" becomes "**c" and the second word no longer matches.
    for (const std::string& ng : c.options.ngWords) {
        if (ng.empty()) continue;
        const std::string mask(codePoints(ng), '*');
        for (size_t at = filtered.find(ng); at != std::string::npos;
             at = filtered.find(ng, at + mask.size())) {
            filtered.replace(at, ng.size(), mask);
            replaced = true;
        }
    }
    // The game reads an answer in "filter_word": the word itself when it passed, masked when it did not.
    c.put("filter_word", filtered);
    c.put("replaced", replaced);
    return kOk;
}

int getMasterData(CommandContext& c) {
    std::string name;
    // The extra byte lets a name just over the limit reach isValidName; anything longer is already
    // kBadField.
    if (!c.data.getText("master_data_name", name, MasterData::kMaxNameBytes + 1)) return kBadField;
    if (!MasterData::isValidName(name)) return kNotPossible;
    const rapidjson::Value* rows = c.master.table(name);
    // The table's own name is the reply key. The rows are copied with the reply's allocator, which
    // leaves the shared master table intact, and a valid name without a table gives an empty
    // array.
    c.put(name, rows != nullptr ? json::Value(*rows, c.alloc()) : json::array());
    return kOk;
}

int setUserConfig(CommandContext& c) {
    int bgm = 0;
    int sound = 0;
    int help = 0;
    // Read into locals because getInts may fill some outputs before it fails; the account changes
    // only when all three values are good.
    if (!c.data.getInts({{"param_bgm", &bgm, 0, 100},
                         {"param_sound", &sound, 0, 100},
                         {"param_operation_help", &help, 0, 100}}))
        return kBadField;
    c.account->paramBgm = bgm;
    c.account->paramSound = sound;
    c.account->paramOperationHelp = help;
    return kOk;
}

int sendTutorial(CommandContext& c) {
    int step = 0;
    if (!c.data.getInt("tutorial_step", step, 0, 10000)) return kBadField;
    // Steps only go on: a report that crossed a later one on the way is taken and changes nothing.
    c.account->tutorialStep = std::max(c.account->tutorialStep, step);
    return kOk;
}

int setWordTutorial(CommandContext& c) {
    int id = 0;
    if (!c.data.getInt("tutorial_id", id)) return kBadField;
    // Checked apart from getInt, so 26 gives kNotPossible and an unreadable field kBadField.
    if (id < 0 || id > 25) return kNotPossible;
    c.account->wordTutorials.insert(id);
    return kOk;
}

}  // namespace loopback::commands
