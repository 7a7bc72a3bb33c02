#pragma once
// Every account of the loopback server, their sessions and the friend relations between them, with an
// optional JSON file that keeps the accounts (not the sessions) across runs. Owned by the game API and
// used only under its state lock.
#include <rapidjson/document.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/Account.h"

namespace loopback {

struct FriendRequest {
    int id = 0;
    int from = 0;
    int to = 0;
    bool operator==(const FriendRequest&) const = default;
};

struct Friendship {
    int id = 0;
    int a = 0;
    int b = 0;
    int other(int me) const { return me == a ? b : a; }
    bool operator==(const Friendship&) const = default;
};

// The accounts file as of one journal record, taken under the state lock at the cost of a copy of
// pointers (each account's text is the one its last record wrote), and written out after it is released.
struct FileSnapshot {
    std::string head;  // from the opening brace to the accounts list's opening bracket
    std::vector<std::shared_ptr<const std::string>> rows;  // one account each, by user id
    std::string tail;                                      // from the closing bracket on, with the line end
    uint64_t sequence = 0;                                 // the last record the file holds
    size_t maxBytes = 0;                                   // the file's bound
    size_t bytes() const;
    std::string text() const;
};

class AccountStore {
public:
    // The one bound of the accounts file, for writing and reading alike: a change that would make the file
    // larger is refused (AccountStoreJournal), and save() never writes a larger one, so every file the store
    // writes can be read back.
    static constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;
    // Bounds that keep a runaway client from growing the store without end.
    static constexpr size_t kMaxAccounts = 100000;
    static constexpr size_t kMaxReceipts = 100000;
    // User and row ids stay at or below this (the account service's bound for an account id), so counting
    // on never wraps round onto a stored id.
    static constexpr int kMaxId = 1000000000;
    // Ids of eight digits: the game's user search takes exactly eight.
    static constexpr int kFirstUserId = 10000001;

    Account* find(int userId);
    Account* findByToken(std::string_view token);
    Account* findByDevice(std::string_view deviceId);
    // The account service's account id: the user id in decimal.
    Account* findByTarvessaId(std::string_view tarvessaId);
    Account* findBySession(std::string_view sessionId);
    static std::string tarvessaIdOf(const Account& account) { return std::to_string(account.userId); }

    // Nullptr when the store holds kMaxAccounts already or the ids are used up.
    Account* create();
    // Removes the account with its sessions and relations.
    bool remove(int userId);
    // A new session for the account; an earlier one of the same account stops working.
    std::string openSession(int userId);
    // Ids for rows (world rows, mails, relations), unique across the store.
    int newRowId() { return nextRowId_++; }
    std::vector<Account*> accounts();
    // Every account for reading: not noted as changed, so a look over every account costs the next record
    // nothing.
    std::vector<const Account*> view() const;
    size_t size() const { return accounts_.size(); }

    std::vector<FriendRequest> friendRequests;
    std::vector<Friendship> friendships;
    bool areFriends(int a, int b) const;
    int friendCount(int userId) const;

    // False when the same receipt was taken before (a purchase counted once) or kMaxReceipts are kept.
    bool takeReceipt(std::string_view receipt);
    // Whether the receipt was taken before.
    bool hasReceipt(std::string_view receipt) const;

    // The file: load replaces everything; a file that does not exist is an empty store. Anything else that
    // cannot be read is refused (false with a reason) and the file is left as it is; so is a file holding
    // an account id above kMaxId or one id twice (a new account could replace a stored one). Id counters
    // out of range are repaired from the ids stored.
    bool load(const std::string& path, std::string& error);
    // Writes a new file beside the old one, owner-only, syncs it, then renames it over the old one.
    // Refused when the text would be larger than the bound. While *diskFull is set every write fails as on a
    // full disk (tests).
    bool save(const std::string& path, std::string& error, const std::atomic<bool>* diskFull = nullptr) const;
    // The two steps of save() apart, for a file written off the state lock: `text` to <path>.tmp, synced
    // (removed again when it cannot be written whole), then that renamed over `path` with its folder synced.
    static bool writeTemporary(const std::string& path, const std::string& text, std::string& error,
                               const std::atomic<bool>* diskFull);
    static bool replaceWithTemporary(const std::string& path, std::string& error);
    // While tracking is on, right after a record (nothing taken for change since): the file as of
    // journalSequence(), byte for byte what save() would write then.
    FileSnapshot snapshot() const;

    size_t maxFileBytes() const { return maxFileBytes_; }
    void setMaxFileBytes(size_t bytes) { maxFileBytes_ = bytes; }
    // While tracking is on: at least the bytes save() would write now (every account as last recorded).
    size_t savedBytesBound() const;
    // Takes over the sessions of `from` whose accounts this store holds (the sessions are not saved, so a
    // store read back from disk has none).
    void keepSessions(const AccountStore& from);

    // Change records for the accounts journal (AccountStoreJournal.h). While tracking is on, the store
    // notes every account it hands out for change (find, create, accounts(), ...), removals and receipts
    // taken; takeChanges() turns what changed since the last call into one record (a JSON object on one
    // line, without the newline; empty when nothing changed): whole accounts, removed ids, new receipts,
    // the relation lists when they changed and the id counters. applyChanges() replays one.
    void setTracking(bool on);
    std::string takeChanges(uint64_t sequence);
    // False, with what is wrong in problem and the store as it was, for a record holding a row the file
    // would refuse.
    bool applyChanges(const rapidjson::Value& record, std::string& problem);
    // The last journal record the file holds (saved and loaded with it).
    uint64_t journalSequence() const { return journalSequence_; }
    // Accounts handed out for change since the last record, each of which the next record writes out.
    size_t takenForChange() const { return touched_.size(); }
    void setJournalSequence(uint64_t sequence) { journalSequence_ = sequence; }

private:
    // Sets the id counters past the top user and row ids, keeping the given ones when they already are.
    void repairCounters(int nextUserId, int nextRowId, const std::pair<int, int>& top);
    // {kFirstUserId - 1, the highest id of the relation rows}.
    std::pair<int, int> relationTops() const;
    void touch(int userId) {
        if (tracking_) touched_.insert(userId);
    }

    std::map<int, Account> accounts_;
    std::map<std::string, int> sessions_;  // session id -> user id
    std::set<std::string> receipts_;       // digests
    int nextUserId_ = kFirstUserId;
    int nextRowId_ = 1;
    uint64_t journalSequence_ = 0;

    bool tracking_ = false;
    std::set<int> touched_;
    std::vector<int> removed_;
    std::vector<std::string> newReceipts_;
    struct Written {
        std::shared_ptr<const std::string> text;  // the account as last recorded (shared with snapshots)
    };
    std::map<int, Written> written_;  // by user id
    size_t writtenBytes_ = 0;         // of every text in written_, each with its comma
    size_t receiptBytes_ = 0;
    size_t maxFileBytes_ = kMaxFileBytes;
    std::vector<FriendRequest> writtenRequests_;
    std::vector<Friendship> writtenFriendships_;
};

}  // namespace loopback
