/*
 * Holds text tables as lists of rows and answers lookups by table, row and column. init fills the
 * package tables and loadMasterData the three from the master data; they write different slots, so
 * either can run first, and a lookup before its load finds an empty table and returns a default.
 * Each row getter fixes the table and column and calls a typed helper, and the helpers all fetch
 * through cell, which checks both. The two text helpers, changeString and convertNumericText, use
 * no table.
 */
#include "Util/StringManager.h"

#include "Util/CsvLoader.h"
#include "Util/JsonConverter.h"
#include "data/MasterDataManager.h"
#include "engine/base/Log.h"

using engine::Variant;
using engine::VariantList;
using engine::VariantMap;

namespace {

// Master table numbers of the three texts that come with the master data.
constexpr int kPopupTextTable = 40;
constexpr int kSimpleTextTable = 41;
constexpr int kAccessUrlTable = 46;

// The json flag picks the loader in init: JsonConverter when true, CsvLoader when false. The table
// field is the slot in tables_, so the order of the rows does not decide where a result lands.
struct PackageTable {
    StringManager::Table table;
    const char* path;
    bool json;
};

// Loaded by init in this order.
constexpr PackageTable kPackageTables[] = {
    {StringManager::ALERT, "json/alertTable.json", true},
    {StringManager::LOCAL_POPUP, "json/localPopUpTable.json", true},
    {StringManager::LOCAL_ACCESS_URL, "csv/localAccessUrlTable.csv", false},
    {StringManager::LOCAL_SIMPLE_TEXT, "csv/localSimpleTextTable.csv", false},
    {StringManager::NAVI, "json/naviInfoTable.json", true},
    {StringManager::SNS_TEXT, "csv/snsTextTable.csv", false},
    {StringManager::COMMAND_BUTTON, "json/commandButtonTable.json", true},
    {StringManager::BUTTON_FONT, "json/buttonFontTable.json", true},
    {StringManager::LIST_TEXT, "json/listTextTable.json", true},
};

}  // namespace

StringManager* StringManager::getInstance() {
    static StringManager* instance = new StringManager();
    return instance;
}

StringManager::~StringManager() {
    engine::log("-- StringManager destructor --");
}

void StringManager::init() {
    engine::log("-- String Manager Init -- ");
    for (const auto& entry : kPackageTables) {
        tables_[entry.table] = entry.json ? JsonConverter::getInstance()->loadLocalJsonDataVV(entry.path)
                                          : CsvLoader::getInstance()->load(entry.path);
    }
}

void StringManager::loadMasterData() {
    const MasterDataManager* master = MasterDataManager::getInstance();
    // The arguments follow the parameter order popup text, access URL, simple text, not the table
    // numbers. All three have the same type, so a swap would compile and mix up the texts.
    setMasterTables(master->getMasterTable(kPopupTextTable), master->getMasterTable(kAccessUrlTable),
                    master->getMasterTable(kSimpleTextTable));
}

void StringManager::setMasterTables(const VariantList& popupText, const VariantList& accessUrl,
                                    const VariantList& simpleText) {
    tables_[POPUP_TEXT] = popupText;
    tables_[ACCESS_URL] = accessUrl;
    tables_[SIMPLE_TEXT] = simpleText;
}

std::string StringManager::changeString(const std::string& text, const std::string& from,
                                        const std::string& to) {
    std::string result = text;
    // An empty search text matches at every position, so without this return the loop would not
    // end.
    if (from.empty()) return result;
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text cannot loop: X to XX in aXbX gives aXXbX, goes on at position 3 and ends with aXXbXX.
    for (size_t p = result.find(from); p != std::string::npos; p = result.find(from, p + to.size())) {
        result.replace(p, from.size(), to);
    }
    return result;
}

// For -1234567, sign is 1 and n is 7, so (7 - 1) / 3 = 2 commas go in, at position 5 and then at
// 2, giving -1,234,567. Counting from n - 1 keeps 123456 from getting a leading comma. The
// characters are not checked to be digits.
std::string StringManager::convertNumericText(const std::string& digits) {
    size_t sign = (!digits.empty() && digits.front() == '-') ? 1 : 0;
    std::string result = digits;
    size_t n = digits.size() - sign;
    // An empty text or a lone minus sign comes back unchanged; n is unsigned, so n - 1 below would
    // wrap to a huge count.
    if (n == 0) return result;
    // From the right, so that each insertion leaves the positions still to come unmoved.
    for (size_t k = 1; k <= (n - 1) / 3; ++k) result.insert(sign + n - 3 * k, ",");
    return result;
}

// The pointer refers into the held table and is good only until that table is replaced, so the
// helpers copy the value out at once.
const Variant* StringManager::cell(Table table, int row, const std::string& column,
                                   const char* getter) const {
    const VariantList& rows = tables_[table];
    // A negative row becomes a huge unsigned number, -1 turning into 4294967295, so one comparison
    // refuses both ends.
    if (static_cast<unsigned int>(row) >= rows.size()) {
        engine::log("-- StringManager %s: row %d outside the table of %zu rows --", getter, row, rows.size());
        return nullptr;
    }
    const VariantMap& map = rows[static_cast<size_t>(row)].asVariantMap();
    auto it = map.find(column);
    if (it == map.end()) {
        engine::log("-- StringManager %s: row %d has no column %s --", getter, row, column.c_str());
        return nullptr;
    }
    return &it->second;
}

std::string StringManager::text(Table table, int row, const char* column, const char* getter) const {
    const Variant* value = cell(table, row, column, getter);
    return value ? value->asString() : std::string();
}

int StringManager::integer(Table table, int row, const char* column, const char* getter) const {
    const Variant* value = cell(table, row, column, getter);
    return value ? value->asInt() : 0;
}

// The column is a std::string because getNaviText builds its name at run time. An empty list means
// either a missing cell, which is logged, or a cell without elements, which is not.
std::vector<std::string> StringManager::textList(Table table, int row, const std::string& column,
                                                 const char* getter) const {
    std::vector<std::string> result;
    if (const Variant* value = cell(table, row, column, getter)) {
        for (const auto& element : value->asVariantList()) result.push_back(element.asString());
    }
    return result;
}

std::vector<int> StringManager::intList(Table table, int row, const char* column, const char* getter) const {
    std::vector<int> result;
    if (const Variant* value = cell(table, row, column, getter)) {
        for (const auto& element : value->asVariantList()) result.push_back(element.asInt());
    }
    return result;
}

engine::Color4B StringManager::colour(Table table, int row, const char* column, const char* getter) const {
    const Variant* value = cell(table, row, column, getter);
    if (!value) return engine::Color4B::BLACK;
    const VariantList& channels = value->asVariantList();
    if (channels.size() < 3) {
        engine::log("-- StringManager %s: row %d colour has %zu channels --", getter, row, channels.size());
    }
    // Only the low 8 bits count, so 300 becomes 44 and -1 becomes 255.
    auto channel = [&](long long i) {
        return static_cast<uint8_t>(engine::valueAt(channels, i).asInt() & 0xff);
    };
    // Alpha is fixed at 255, so a fourth channel in the table has no effect.
    return engine::Color4B(channel(0), channel(1), channel(2), 255);
}

// __func__ names the function it stands in, so each getter has to pass it down for the log line to
// name that getter and not a helper.
std::string StringManager::getAlertTitle(int row) const {
    return text(ALERT, row, "title", __func__);
}
std::vector<std::string> StringManager::getAlertText(int row) const {
    return textList(ALERT, row, "text", __func__);
}
std::vector<std::string> StringManager::getAlertButtonName(int row) const {
    return textList(ALERT, row, "button_name", __func__);
}
std::vector<int> StringManager::getAlertButtonCell(int row) const {
    return intList(ALERT, row, "button_cell", __func__);
}
std::vector<int> StringManager::getAlertButtonType(int row) const {
    return intList(ALERT, row, "button_type", __func__);
}

// The title is a list here, while an alert row holds a single text.
std::vector<std::string> StringManager::getLocalTitle(int row) const {
    return textList(LOCAL_POPUP, row, "title", __func__);
}
std::vector<std::string> StringManager::getLocalPopupText(int row) const {
    return textList(LOCAL_POPUP, row, "text", __func__);
}
std::vector<std::string> StringManager::getLocalButtonName(int row) const {
    return textList(LOCAL_POPUP, row, "button", __func__);
}
std::vector<int> StringManager::getLocalButtonCell(int row) const {
    return intList(LOCAL_POPUP, row, "button_cell", __func__);
}
std::string StringManager::getLocalAccessURL(int row) const {
    return text(LOCAL_ACCESS_URL, row, "commercial_url", __func__);
}
std::string StringManager::getLocalSimpleText(int row) const {
    return text(LOCAL_SIMPLE_TEXT, row, "text", __func__);
}

// This group reads the master tables, so it gives empty results until loadMasterData or
// setMasterTables has run.
std::vector<std::string> StringManager::getTitle(int row) const {
    return textList(POPUP_TEXT, row, "title", __func__);
}
std::vector<std::string> StringManager::getPopupText(int row) const {
    return textList(POPUP_TEXT, row, "text", __func__);
}
std::vector<std::string> StringManager::getButtonName(int row) const {
    return textList(POPUP_TEXT, row, "button", __func__);
}
std::vector<int> StringManager::getButtonCell(int row) const {
    return intList(POPUP_TEXT, row, "button_cell", __func__);
}
std::string StringManager::getAccessURL(int row) const {
    return text(ACCESS_URL, row, "commercial_url", __func__);
}
std::string StringManager::getSimpleText(int row) const {
    return text(SIMPLE_TEXT, row, "text", __func__);
}

int StringManager::getNaviAnime(int row) const {
    return integer(NAVI, row, "navi_anime", __func__);
}
// A page past the last one takes the missing-column path: page 3 asks for text4, and a row without
// it gives an empty list and a log line.
std::vector<std::string> StringManager::getNaviText(int row, int page) const {
    return textList(NAVI, row, "text" + std::to_string(page + 1), __func__);
}
std::string StringManager::getSnsText(int row) const {
    return text(SNS_TEXT, row, "text", __func__);
}

std::vector<std::string> StringManager::getCommandButtonName(int row) const {
    return textList(COMMAND_BUTTON, row, "name", __func__);
}
std::vector<int> StringManager::getCommandButtonCell(int row) const {
    return intList(COMMAND_BUTTON, row, "cell", __func__);
}

engine::Color4B StringManager::getFontColorIn(int row) const {
    return colour(BUTTON_FONT, row, "font_in", __func__);
}
engine::Color4B StringManager::getFontColorOut(int row) const {
    return colour(BUTTON_FONT, row, "font_out", __func__);
}
// The number is handed over as it stands; 0 is also what a missing cell gives.
int StringManager::getFontOutLineFlag(int row) const {
    return integer(BUTTON_FONT, row, "out_flag", __func__);
}

std::vector<std::string> StringManager::getListTitle(int row) const {
    return textList(LIST_TEXT, row, "title", __func__);
}
std::vector<std::string> StringManager::getListText(int row) const {
    return textList(LIST_TEXT, row, "text", __func__);
}
// The button texts are in column button, as in the popup tables, while the alert table calls it
// button_name.
std::vector<std::string> StringManager::getListButton(int row) const {
    return textList(LIST_TEXT, row, "button", __func__);
}
std::vector<int> StringManager::getListButtonCell(int row) const {
    return intList(LIST_TEXT, row, "button_cell", __func__);
}
