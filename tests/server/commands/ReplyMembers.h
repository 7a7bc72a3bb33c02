#pragma once
// What the client reads from each command's reply: one row per command of the game API, listing every
// reply member that some reader takes (its path in the reply's "result", its type and the reader), and
// the checker that holds a real reply against a row. Paths are dot-separated; "name[]" goes through every
// row of a list and "name{}" through every value of a map. Read-only tables; any thread.
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace loopback::testing {

enum class Kind { Int, Text, Bool, Map, List };

struct ReplyMember {
    std::string path;
    Kind kind;
    const char* reader;  // the client class (or operation) that reads the member
};

struct CommandReads {
    const char* command;
    std::vector<ReplyMember> members;  // empty when the client reads nothing from the reply
};

const std::vector<CommandReads>& replyMemberTable();

// Checks one member against a reply's "result": each missing or mistyped occurrence adds a line naming
// the reader to failures. Returns the occurrences found with the right type (0 for rows of an empty
// list, which show nothing).
size_t checkMember(const rapidjson::Value& result, const ReplyMember& member,
                   std::vector<std::string>& failures);

}  // namespace loopback::testing
