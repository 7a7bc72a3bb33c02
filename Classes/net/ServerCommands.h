#pragma once
// What the client knows of a game-API command beyond its fields: whether it only reads the account, so
// that sending it again can never charge, grant or change anything twice. The transport resends only
// these after a reply it cannot decode; any other command ends as a failed exchange instead, since the
// server may already have applied it, and holds back what is queued after it until its exchange has
// completed. Stateless.
#include <span>
#include <string_view>

namespace ServerCommands {

// The commands that read and never change the account (a login opens a new session and nothing else).
std::span<const std::string_view> reads();
bool isRead(std::string_view command);
// The command a request URL names: what follows its last '/'.
std::string_view commandOfUrl(std::string_view url);

}  // namespace ServerCommands
