#pragma once
// One injected fault for a command's replies, and its text form for the command line and the control
// endpoint: "COMMAND:key=value,..." with the keys result, api, http, body (empty, notgzip, truncated,
// garbage), delay (milliseconds), drop and times (how many requests it hits; all of them when absent).
// COMMAND "*" hits every command. Plain value.
#include <optional>
#include <string>
#include <string_view>

namespace loopback {

struct Fault {
    enum class Body { Normal, Empty, NotGzip, TruncatedGzip, Garbage };

    int resultCode = 0;        // non-zero: reply with this "result_code" instead of running the command
    int apiCode = -1;          // the "api_code" of that reply; -1 keeps the command's own
    int httpStatus = 200;      // not 200: answer with this status and an empty body
    Body body = Body::Normal;  // not Normal: the reply body is spoiled in this way (the command does not run)
    int delayMs = 0;           // wait this long before answering
    bool dropConnection = false;  // close the connection after the status line, before any body byte
    int times = -1;               // requests it hits before it expires; -1 for every one

    // The command does not run when the fault answers in its place.
    bool replacesCommand() const {
        return resultCode != 0 || httpStatus != 200 || body != Body::Normal || dropConnection;
    }
};

struct NamedFault {
    std::string command;
    Fault fault;
};

// Parses the text form; nullopt (with a reason) for anything malformed.
std::optional<NamedFault> parseFault(std::string_view text, std::string& error);

}  // namespace loopback
