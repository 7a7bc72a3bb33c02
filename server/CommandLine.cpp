/*
 * Turns the program's arguments into a CommandLine value and holds the help text. parse() walks
 * the arguments once from left to right; an option with a value takes the argument after it, and a
 * number counts only if the whole text is one and it is in range. The first bad argument ends the
 * walk with a reason in error, and what earlier options set stays in out, so out is usable only
 * after true. A repeated option replaces its earlier value, except --fault, which adds to a list.
 */
#include "server/CommandLine.h"

#include <charconv>
#include <string_view>

namespace loopback {

namespace {

// from_chars stops at the first character that is not part of the number, so the end check refuses
// "80x"; "99999" parses but fails the range. 0 is refused too: a free port is had by leaving
// --port out. After false, port may already hold the refused number.
bool parsePort(std::string_view text, int& port) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535;
}

}  // namespace

// Kept in step with the branches of parse() by hand: a new option needs its lines here too.
std::string CommandLine::usage() {
    return "usage: tarvessa-server [options]\n"
           "The loopback game server and account service for tests and the demo; listens on 127.0.0.1 only\n"
           "and prints \"listening on 127.0.0.1:PORT\" once it serves.\n"
           "  --port N           listen on port N (default: a free port the system picks)\n"
           "  --port-file FILE   also write the port to FILE\n"
           "  --assets DIR       the asset folder; master data comes from DIR/master/*.json (default: "
           "assets/\n"
           "                     of the program's project or share/tarvessa/)\n"
           "  --accounts FILE    keep the accounts in this JSON file (default: in memory only)\n"
           "  --rewrite-bytes N  rewrite the accounts file once its journal holds N bytes and more than the\n"
           "                     file (default: 4 MB)\n"
           "  --config FILE      the settings file with the body key (default: config/tarvessa.json of the\n"
           "                     program's project or share/tarvessa/)\n"
           "  --fault FAULT      inject a fault, COMMAND:key=value,... with keys result, api, http,\n"
           "                     body (empty|notgzip|truncated|garbage), delay (ms), drop, skip, times;\n"
           "                     COMMAND * hits every command; may be given more than once\n"
           "  --review           answer the review check with review on\n"
           "  --time SECONDS     a fixed server time (seconds since 1970) instead of the system clock,\n"
           "                     so dates and days in replies are the same on every run\n"
           "  --help             show this and exit\n"
           "While it runs, POST /control/fault (body: FAULT) and POST /control/clear change the faults.\n";
}

bool CommandLine::parse(int argc, const char* const* argv, CommandLine& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Moves i past the value, or the loop would read it as an option next. Whatever follows is
        // taken, even another option: "--port --help" ends as bad port '--help'.
        auto value = [&](const char*& into) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            into = argv[++i];
            return true;
        };
        const char* v = nullptr;
        if (arg == "--help" || arg == "-h") {
            // The walk goes on, so a bad argument after --help still makes parse() return false.
            out.help = true;
        } else if (arg == "--review") {
            out.options.review = true;
        } else if (arg == "--port") {
            if (!value(v)) return false;
            if (!parsePort(v, out.options.port)) {
                error = "bad port '" + std::string(v) + "'";
                return false;
            }
        } else if (arg == "--time") {
            if (!value(v)) return false;
            int64_t time = 0;
            const std::string_view text = v;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), time);
            // Refuses an empty text, trailing characters as in "12s", numbers too large for
            // int64_t and negative ones. 0 is a valid time and, fixedTime being an optional, stays
            // distinct from no --time at all.
            if (ec != std::errc() || end != text.data() + text.size() || time < 0) {
                error = "bad time '" + std::string(v) + "'";
                return false;
            }
            out.fixedTime = time;
        } else if (arg == "--port-file") {
            if (!value(v)) return false;
            out.portFile = v;
        } else if (arg == "--assets") {
            if (!value(v)) return false;
            out.options.assetsDir = v;
            // Tells a folder named on the command line from the default, even if both are the same
            // path; configGiven does so for the settings file.
            out.assetsGiven = true;
        } else if (arg == "--accounts") {
            if (!value(v)) return false;
            out.options.accountsFile = v;
        } else if (arg == "--rewrite-bytes") {
            if (!value(v)) return false;
            uint64_t bytes = 0;
            const std::string_view text = v;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bytes);
            // For an unsigned type from_chars takes no minus sign, so "-1" fails here instead of
            // wrapping round to a huge count.
            if (ec != std::errc() || end != text.data() + text.size() || bytes == 0) {
                error = "bad byte count '" + std::string(v) + "'";
                return false;
            }
            out.options.journalCompactBytes = bytes;
        } else if (arg == "--config") {
            if (!value(v)) return false;
            out.options.configPath = v;
            out.configGiven = true;
        } else if (arg == "--fault") {
            if (!value(v)) return false;
            const auto fault = parseFault(v, error);
            if (!fault) return false;
            // Appended, so several --fault options are kept in the order given.
            out.options.faults.push_back(*fault);
        } else {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
    }
    return true;
}

}  // namespace loopback
