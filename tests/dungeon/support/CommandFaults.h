#pragma once
// The ways one command of a paid road goes wrong, as the loopback server's fault switch makes them, each
// aimed at exactly one command of the road: refused with an error code (35, the alert that keeps the
// player on the screen), HTTP 500, an undecodable reply (garbage for the request and any resend of it),
// and a time-out (the server runs the command, but answers after the client has stopped waiting). While a
// time-out row runs the client waits one second for a reply; the guard puts the usual wait back.
#include <string>

#include "engine/system/HttpClient.h"

namespace dungeontest {

enum class CommandFault { Refused, Http500, Garbage, TimeOut };

inline const char* faultName(CommandFault f) {
    switch (f) {
        case CommandFault::Refused:
            return "Refused";
        case CommandFault::Http500:
            return "Http500";
        case CommandFault::Garbage:
            return "Garbage";
        case CommandFault::TimeOut:
            return "TimeOut";
    }
    return "?";
}

inline constexpr CommandFault kCommandFaults[] = {CommandFault::Refused, CommandFault::Http500,
                                                  CommandFault::Garbage, CommandFault::TimeOut};

// The fault switch's text for the command.
inline std::string faultText(const std::string& command, CommandFault f) {
    switch (f) {
        case CommandFault::Refused:
            return command + ":result=35,times=1";
        case CommandFault::Http500:
            return command + ":http=500,times=1";
        case CommandFault::Garbage:
            return command + ":body=garbage,times=4";
        case CommandFault::TimeOut:
            return command + ":delay=2500,times=1";
    }
    return command;
}

// Shortens the client's read wait for a time-out row; restores it when it goes.
class ReadWaitGuard {
public:
    explicit ReadWaitGuard(CommandFault f) : active_(f == CommandFault::TimeOut) {
        if (active_) engine::HttpClient::getInstance()->setTimeoutForRead(1);
    }
    ~ReadWaitGuard() {
        if (active_)
            engine::HttpClient::getInstance()->setTimeoutForRead(
                engine::HttpClient::kDefaultReadTimeoutSeconds);
    }
    ReadWaitGuard(const ReadWaitGuard&) = delete;
    ReadWaitGuard& operator=(const ReadWaitGuard&) = delete;

private:
    bool active_;
};

}  // namespace dungeontest
