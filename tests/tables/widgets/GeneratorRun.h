#pragma once
// Runs a generator of tools/ with python3 into a temporary folder, so a test can hold its output
// against the committed files. One instance per test; removes its folder when it goes.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace widget_tests {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GeneratorRun {
public:
    GeneratorRun() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvessa-gen-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~GeneratorRun() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    GeneratorRun(const GeneratorRun&) = delete;
    GeneratorRun& operator=(const GeneratorRun&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // Exit status of `python3 SCRIPT --output OUTPUT`; the script is relative to the source tree and the
    // output relative to dir(). The generator's own messages go to stderr.
    int run(const std::string& script, const std::string& output) const {
        if (dir_.empty()) return -1;
        const std::string command = "python3 -B '" + std::string(TARVESSA_SOURCE_DIR) + "/" + script +
                                    "' --output '" + (dir_ / output).string() + "'";
        return std::system(command.c_str());
    }

private:
    std::filesystem::path dir_;
};

}  // namespace widget_tests
