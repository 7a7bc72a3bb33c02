#pragma once
// Diagnostic log: one line per call to stderr, to an optional file and to an optional capture hook
// (tests read exact lines through it). Safe from any thread. With none of the three taking lines (quiet,
// no file, no hook) a call returns before formatting anything.
#include <functional>
#include <string>

namespace engine {

void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logLine(const std::string& line);

// Appends every line to this file as well ("" stops it).
void setLogFile(const std::string& path);
// Receives every line (without its newline); an empty function removes the hook.
void setLogCapture(std::function<void(const std::string&)> hook);
// Stops writing to stderr (the file and the hook still get the lines).
void setLogQuiet(bool quiet);

}  // namespace engine
