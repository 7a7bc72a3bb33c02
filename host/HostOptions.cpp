/*
 * Turns the command line into a HostOptions value, driven by one table of rows that pair an
 * option's name and help with a setter. parse() looks up each argument, takes the next one as its
 * value if the row names one, and lets the setter convert, check and store it. The first failure
 * ends parsing with a message, so a half-filled result never reaches the caller. usage() prints
 * the same table, so a new row is enough to add an option to both.
 */
#include "HostOptions.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// Accepts a whole number from 0 up and nothing around it: "12" passes, while "", "+5", " 5", "12a"
// and a number too big for long fail. A negative number is parsed and then refused, so the -1 that
// marks an unset field cannot be typed. `out` may have been written even when the result is false.
bool parseCount(const char* text, long& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

// "WxH" with positive whole numbers.
bool parseSize(const std::string& text, engine::Size& out) {
    // Splits at the first x, so "750x1334" gives 750 and 1334, while "750x1334x2" fails because
    // "1334x2" is no whole number. Sides up to 16384 convert to float exactly.
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long w = 0;
    long h = 0;
    std::string ws = text.substr(0, x);
    std::string hs = text.substr(x + 1);
    if (!parseCount(ws.c_str(), w) || !parseCount(hs.c_str(), h) || w == 0 || h == 0 || w > 16384 ||
        h > 16384) {
        return false;
    }
    out = engine::Size(static_cast<float>(w), static_cast<float>(h));
    return true;
}

using Setter = bool (*)(HostOptions&, const char* value);

// A row of the option table. `set` gets nullptr for a flag, and its false result becomes the "bad
// value" error in parse().
struct Option {
    const char* name;
    const char* value;  // the value's name in the usage text; nullptr: a flag
    const char* help;
    Setter set;
};

// Makes one plain function per action, so that a table row can name it as its setter. The actions
// share one field, so the last one on the command line wins.
template <HostOptions::Action A>
bool action(HostOptions& o, const char*) {
    o.action = A;
    return true;
}

// The usage text follows the order of these rows. The lambdas must capture nothing, or they would
// not convert to the Setter function pointer. The setters for text values store the value first
// and then refuse it if it is empty.
const Option kOptions[] = {
    {"--fast", nullptr, "no waiting between frames",
     [](HostOptions& o, const char*) { return o.fast = true; }},
    {"--frames", "N", "stop after N frames (default: when the application ends)",
     [](HostOptions& o, const char* v) { return parseCount(v, o.frames); }},
    {"--script", "FILE", "timed touches in design coordinates, one per line (see host/TouchScript.h)",
     [](HostOptions& o, const char* v) { return !(o.scriptPath = v).empty(); }},
    {"--road", "FILE",
     "play a road: steps that wait for a scene or a node and tap it (see host/RoadScript.h); runs on a "
     "virtual clock and exits 1 when a step cannot be taken",
     [](HostOptions& o, const char* v) { return !(o.roadPath = v).empty(); }},
    {"--dump-dir", "DIR", "with --road: write the scene tree of each scene the road waits for into DIR",
     [](HostOptions& o, const char* v) { return !(o.dumpDir = v).empty(); }},
    {"--dump-scene-at", "FRAME", "print the scene tree after frame FRAME (frames count from 0)",
     [](HostOptions& o, const char* v) { return parseCount(v, o.dumpSceneAt); }},
    {"--capture", "FILE",
     "write a picture (PNG) of the screen to FILE: after --dump-scene-at's frame, else at the end (of the "
     "run or the road); with --dump-screen, of that screen",
     [](HostOptions& o, const char* v) { return !(o.capturePath = v).empty(); }},
    {"--pictures", nullptr,
     "with --road and --dump-dir: also write a picture of each dumped screen, NN-CLASS.png",
     [](HostOptions& o, const char*) { return o.pictures = true; }},
    {"--assets", "DIR",
     "the application package (default: assets/ of the program's project or share/tarvessa/)",
     [](HostOptions& o, const char* v) { return !(o.assetsDir = v).empty(); }},
    {"--config", "FILE",
     "the settings file (default: config/tarvessa.json of the program's project or share/tarvessa/)",
     [](HostOptions& o, const char* v) { return !(o.configPath = v).empty(); }},
    {"--writable", "DIR", "the writable folder",
     [](HostOptions& o, const char* v) { return !(o.writableDir = v).empty(); }},
    {"--log", "FILE", "also append every log line to FILE",
     [](HostOptions& o, const char* v) { return !(o.logPath = v).empty(); }},
    {"--server", "URL", "the game server and account service, http://HOST[:PORT][/] (default: the settings')",
     [](HostOptions& o, const char* v) {
         // The URL is kept as typed; the host part is worked out here just to check it.
         o.serverUrl = v;
         return HostOptions::serverHostOf(o.serverUrl).has_value();
     }},
    {"--frame-size", "WxH", "the screen's size in pixels (default 750x1334)",
     [](HostOptions& o, const char* v) { return parseSize(v, o.frameSize); }},
    {"--dump-layout-rows", nullptr, "print the phone screen layout rows and exit",
     action<HostOptions::Action::DUMP_LAYOUT_ROWS>},
    {"--dump-widget-paths", nullptr, "print the widget paths of the phone layout rows and exit",
     action<HostOptions::Action::DUMP_WIDGET_PATHS>},
    {"--stb", nullptr, "with --dump-layout-rows or --dump-widget-paths: the set-top-box screens instead",
     [](HostOptions& o, const char*) { return o.setTopBox = true; }},
    {"--dump-widget-index", nullptr,
     "build every phone screen from the package and print the kind and index each widget path is filed "
     "under; exit 1 naming every path that does not resolve",
     action<HostOptions::Action::DUMP_WIDGET_INDEX>},
    {"--dump-screen", "ID",
     "build phone screen ID on an empty scene and print its nodes (kind, name, rectangle in screen points, "
     "visibility, touch) and its widget slots; exit 1 when a path does not resolve",
     [](HostOptions& o, const char* v) {
         o.action = HostOptions::Action::DUMP_SCREEN;
         return parseCount(v, o.screenId);
     }},
    {"--replay", "STAGE:FLOOR",
     "play that dungeon floor without a game server from --script's touches, random sources seeded by "
     "--seed, and print each change of the run (state, hits, cells, rewards, pickaxe, avatar) and its "
     "digest; stops when the run is decided or after --frames (default 3600)",
     [](HostOptions& o, const char* v) {
         o.action = HostOptions::Action::REPLAY;
         const std::string text = v;
         // With "3:12" the stage is 3 and the floor 12. "3:" fails on the empty floor, and
         // "3:12:1" fails because "12:1" is no whole number.
         const size_t colon = text.find(':');
         return colon != std::string::npos && parseCount(text.substr(0, colon).c_str(), o.replayStage) &&
                parseCount(text.substr(colon + 1).c_str(), o.replayFloor);
     }},
    {"--seed", "N", "with --replay or --road: the seed of the random sources (default 1)",
     [](HostOptions& o, const char* v) { return parseCount(v, o.replaySeed); }},
    {"--help", nullptr, "show this and exit", action<HostOptions::Action::HELP>},
};

// The match is exact and case-sensitive, so a joined form such as "--frames=5" is not found.
const Option* find(const std::string& name) {
    for (const Option& option : kOptions) {
        if (name == option.name) return &option;
    }
    return nullptr;
}

bool hostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

}  // namespace

std::string HostOptions::usage() {
    std::string text =
        "usage: tarvessa [options]\n"
        "Runs the game headless, from its launch and the splash scene on.\n";
    for (const Option& option : kOptions) {
        std::string head =
            std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
        // Pads the name column to 24 characters. A longer head still gets one space before its
        // help text, and its continuation lines are indented to match.
        head.resize(std::max<size_t>(head.size() + 1, 24), ' ');
        // Help texts wrap at 100 columns, continued under their start.
        std::string line = head;
        std::string word;
        for (const char* c = option.help;; ++c) {
            // The closing null ends a word just as a space does, so the last word is added before
            // the loop stops.
            if (*c != ' ' && *c != '\0') {
                word += *c;
                continue;
            }
            // A line breaks only once it holds a word, so a very long word cannot leave an empty
            // line before it. At 95 characters a 4-letter word still fits, as 95 + 1 + 4 is 100,
            // and a 5-letter word moves to the next line.
            if (line.size() > head.size() && line.size() + 1 + word.size() > 100) {
                text += line + "\n";
                line = std::string(head.size(), ' ');
            }
            line += (line.size() > head.size() ? " " : "") + word;
            word.clear();
            if (*c == '\0') break;
        }
        text += line + "\n";
    }
    text +=
        "Exit status: 0 after a normal run, 1 when the launch fails, a road step cannot be taken or a dump\n"
        "finds an unresolved path,\n"
        "2 for bad arguments, a bad script or a missing package or settings file.\n";
    return text;
}

std::optional<std::string> HostOptions::serverHostOf(const std::string& url) {
    constexpr std::string_view kScheme = "http://";
    if (url.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
    std::string rest = url.substr(kScheme.size());
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    const size_t colon = rest.find(':');
    const std::string host = rest.substr(0, colon);
    if (host.empty() || host.size() > 253) return std::nullopt;
    for (char c : host) {
        if (!hostChar(c)) return std::nullopt;
    }
    if (colon != std::string::npos) {
        long port = 0;
        const std::string digits = rest.substr(colon + 1);
        // A colon with nothing after it is refused, not taken as a default port.
        if (digits.empty() || !parseCount(digits.c_str(), port) || port < 1 || port > 65535)
            return std::nullopt;
    }
    return rest;
}

std::optional<HostOptions> HostOptions::parse(int argc, char** argv, std::string& error,
                                              const std::filesystem::path& workingDir) {
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const Option* option = find(arg);
        if (!option) {
            error = "unknown option " + arg;
            return std::nullopt;
        }
        const char* value = nullptr;
        if (option->value) {
            if (i + 1 >= argc) {
                error = "missing value for " + arg;
                return std::nullopt;
            }
            // The next argument is taken as it stands, even when it begins with "--", and the loop
            // then goes on after it.
            value = argv[++i];
        }
        if (!option->set(options, value)) {
            // `value` is not null here because the flag setters return true. A flag whose setter
            // could return false would append a null pointer to the string.
            error = "bad value for " + arg + ": " + value;
            return std::nullopt;
        }
    }
    for (std::string* path : {&options.scriptPath, &options.roadPath, &options.dumpDir, &options.assetsDir,
                              &options.configPath, &options.writableDir, &options.logPath}) {
        // An empty path stays empty, since that means the option was not given. From /home/demo,
        // "../a.txt" becomes /home/a.txt; this works on the text alone, without looking at the
        // disk.
        if (path->empty() || std::filesystem::path(*path).is_absolute()) continue;
        *path = (workingDir / *path).lexically_normal().string();
    }
    return options;
}
