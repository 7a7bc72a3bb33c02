/*
 * Makes Fault values from two sources: a fixed kind for tests, or the text form. The text is cut
 * at its first colon into a command and comma-separated options, and each option is applied to the
 * one Fault being built. Fields that no option names keep their defaults. The first option refused
 * ends the parse with a reason in error, so a half-filled fault is never returned.
 */
#include "server/Fault.h"

#include <charconv>

namespace loopback {

namespace {

// The whole text must be the number: from_chars skips no blanks and stops at the first odd
// character, so "", " 5" and "12x" all fail. out is written only on success.
bool parseInt(std::string_view text, int low, int high, int& out) {
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

struct BodyName {
    const char* name;
    Fault::Body body;
};

const BodyName kBodies[] = {
    {"normal", Fault::Body::Normal},   {"empty", Fault::Body::Empty},
    {"notgzip", Fault::Body::NotGzip}, {"truncated", Fault::Body::TruncatedGzip},
    {"garbage", Fault::Body::Garbage},
};

bool applyOption(std::string_view key, std::string_view value, bool hasValue, Fault& fault) {
    // The one option that takes no value: "drop" is accepted, "drop=1" is refused.
    if (key == "drop") {
        fault.dropConnection = true;
        return !hasValue;
    }
    if (!hasValue) return false;
    if (key == "result") return parseInt(value, -1000000, 1000000, fault.resultCode);
    if (key == "api") return parseInt(value, -1000000, 1000000, fault.apiCode);
    if (key == "http") return parseInt(value, 100, 599, fault.httpStatus);
    if (key == "delay") return parseInt(value, 0, 600000, fault.delayMs);
    if (key == "skip") return parseInt(value, 0, 1000000, fault.skip);
    // The floor of 1 keeps out 0 and the -1 that means every request; a fault without an end is
    // had by leaving the option out.
    if (key == "times") return parseInt(value, 1, 1000000, fault.times);
    if (key == "body") {
        for (const BodyName& entry : kBodies) {
            if (value == entry.name) {
                fault.body = entry.body;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

Fault faultOnce(FaultKind kind, int nth, int resultCode) {
    Fault fault;
    // nth counts from 1 while skip counts the requests before it: nth 3 gives skip 2, and 0 or
    // less acts as 1.
    fault.skip = nth > 1 ? nth - 1 : 0;
    fault.times = 1;
    switch (kind) {
        case FaultKind::Refuse:
            fault.resultCode = resultCode;
            break;
        case FaultKind::Http500:
            fault.httpStatus = 500;
            break;
        case FaultKind::Garbage:
            fault.body = Fault::Body::Garbage;
            break;
        case FaultKind::Timeout:
            // The status goes out after the client has given up; it only keeps the command from running.
            fault.httpStatus = 500;
            fault.delayMs = kHeldReplyMs;
            break;
        case FaultKind::LateReply:
            fault.delayMs = kHeldReplyMs;
            break;
    }
    return fault;
}

std::optional<NamedFault> parseFault(std::string_view text, std::string& error) {
    const size_t colon = text.find(':');
    NamedFault named;
    // Without a colon, substr(0, npos) yields the whole text, so a bad command name is reported
    // before the missing options.
    named.command = std::string(text.substr(0, colon));
    if (named.command.empty() || named.command.size() > 64) {
        error = "a fault needs a command name";
        return std::nullopt;
    }
    if (colon == std::string_view::npos) {
        error = "a fault needs at least one option after ':'";
        return std::nullopt;
    }
    std::string_view rest = text.substr(colon + 1);
    if (rest.empty()) {
        error = "a fault needs at least one option after ':'";
        return std::nullopt;
    }
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        const std::string_view option = rest.substr(0, comma);
        const size_t equals = option.find('=');
        const std::string_view key = option.substr(0, equals);
        // Tells "key" from "key=", which both leave an empty value.
        const bool hasValue = equals != std::string_view::npos;
        const std::string_view value = hasValue ? option.substr(equals + 1) : std::string_view();
        if (!applyOption(key, value, hasValue, named.fault)) {
            error = "bad fault option '" + std::string(option) + "'";
            return std::nullopt;
        }
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return named;
}

}  // namespace loopback
