#pragma once
// Every account of the loopback server, their sessions and the friend relations between them, with an
// optional JSON file that keeps the accounts (not the sessions) across runs. Owned by the game API and
// used only under its state lock.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "server/Account.h"

namespace loopback {

struct FriendRequest {
    int id = 0;
    int from = 0;
    int to = 0;
};

struct Friendship {
    int id = 0;
    int a = 0;
    int b = 0;
    int other(int me) const { return me == a ? b : a; }
};

class AccountStore {
public:
    static constexpr size_t kMaxFileBytes = 64u * 1024u * 1024u;
    // Bounds that keep a runaway client from growing the store without end.
    static constexpr size_t kMaxAccounts = 100000;
    static constexpr size_t kMaxReceipts = 100000;

    Account* find(int userId);
    Account* findByToken(std::string_view token);
    Account* findByDevice(std::string_view deviceId);
    // The account service's account id: the user id in decimal.
    Account* findByTarvessaId(std::string_view tarvessaId);
    Account* findBySession(std::string_view sessionId);
    static std::string tarvessaIdOf(const Account& account) { return std::to_string(account.userId); }

    // Nullptr when the store holds kMaxAccounts already.
    Account* create();
    // Removes the account with its sessions and relations.
    bool remove(int userId);
    // A new session for the account; an earlier one of the same account stops working.
    std::string openSession(int userId);
    // Ids for rows (world rows, mails, relations), unique across the store.
    int newRowId() { return nextRowId_++; }
    std::vector<Account*> accounts();
    size_t size() const { return accounts_.size(); }

    std::vector<FriendRequest> friendRequests;
    std::vector<Friendship> friendships;
    bool areFriends(int a, int b) const;
    int friendCount(int userId) const;

    // False when the same receipt was taken before (a purchase counted once) or kMaxReceipts are kept.
    bool takeReceipt(std::string_view receipt);

    // The file: load replaces everything; a file that does not exist is an empty store. Anything else that
    // cannot be read is refused (false with a reason) and the file is left as it is.
    bool load(const std::string& path, std::string& error);
    // Writes a new file beside the old one, owner-only, then renames it over the old one.
    bool save(const std::string& path, std::string& error) const;

private:
    std::map<int, Account> accounts_;
    std::map<std::string, int> sessions_;  // session id -> user id
    std::set<std::string> receipts_;       // digests
    int nextUserId_ = 1001;
    int nextRowId_ = 1;
};

}  // namespace loopback
