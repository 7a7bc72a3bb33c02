#pragma once
// One injected fault for a command's replies, and its text form for the command line and the control
// endpoint: "COMMAND:key=value,..." with the keys result, api, http, body (empty, notgzip, truncated,
// garbage), delay (milliseconds), drop, skip (how many of the command's requests pass untouched before it
// starts hitting) and times (how many requests it hits; all of them when absent). "skip=2,times=1" hits
// the third request only. COMMAND "*" hits every command. Plain value.
#include <optional>
#include <string>
#include <string_view>

#include "server/ResultCode.h"

namespace loopback {

struct Fault {
    enum class Body { Normal, Empty, NotGzip, TruncatedGzip, Garbage };

    int resultCode = 0;        // non-zero: reply with this "result_code" instead of running the command
    int apiCode = -1;          // the "api_code" of that reply; -1 keeps the command's own
    int httpStatus = 200;      // not 200: answer with this status and an empty body
    Body body = Body::Normal;  // not Normal: the reply body is spoiled in this way (the command does not run)
    int delayMs = 0;           // wait this long before answering
    bool dropConnection = false;  // close the connection after the status line, before any body byte
    int skip = 0;                 // requests that pass untouched before it hits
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

// The faults a test plays against one command of a road. Refuse answers a result code, Http500 an empty
// status 500, Garbage a body that decodes to nothing, Timeout no answer before the client gives up: none
// of these runs the command. LateReply runs it and holds its reply back past the client's time-out (the
// server changed the account, the client never learns it).
enum class FaultKind { Refuse, Http500, Garbage, Timeout, LateReply };

// How long Timeout and LateReply hold the answer back: past a client read time-out of one second.
inline constexpr int kHeldReplyMs = 3000;

// A fault of that kind hitting only the nth (from 1) request of its command.
Fault faultOnce(FaultKind kind, int nth = 1, int resultCode = kNotPossible);

// Parses the text form; nullopt (with a reason) for anything malformed.
std::optional<NamedFault> parseFault(std::string_view text, std::string& error);

}  // namespace loopback
