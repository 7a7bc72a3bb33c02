#pragma once
// Every command the loopback server answers: its wire name, its "api_code", whether it needs a session,
// whether it may change stored accounts, its handler and the stored parts its reply shows. A table built
// once and read-only afterwards.
#include <string_view>
#include <vector>

#include "server/CommandContext.h"
#include "server/ReplyParts.h"

namespace loopback {

// Returns a result code; a non-zero code must leave the accounts as they were.
using CommandHandler = int (*)(CommandContext&);

struct CommandEntry {
    const char* name;
    int apiCode;
    bool session;  // refused without a known session
    bool changes;  // the accounts file is written after it succeeds
    CommandHandler handler;
    std::vector<ReplyPart> parts;  // added after the handler succeeds
};

class CommandTable {
public:
    static const std::vector<CommandEntry>& all();
    static const CommandEntry* find(std::string_view name);
};

}  // namespace loopback
