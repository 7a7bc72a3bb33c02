#pragma once
// Facts about the device the game reports: its language code, OS version and model. Fixed defaults keep
// runs reproducible ("ja", "", ""); the host calls readFromSystem() for the desktop's own values, and tests
// set them. Safe from any thread.
#include <string>

namespace engine {

class Device {
public:
    // Two or three lowercase letters, such as "ja" or "en".
    static std::string getLanguageCode();
    static void setLanguageCode(const std::string& code);
    static std::string getOSVersion();
    static void setOSVersion(const std::string& version);
    static std::string getDeviceModel();
    static void setDeviceModel(const std::string& model);

    // Language from the locale environment (LC_ALL, LC_MESSAGES, LANG; "ja" when none names a language),
    // OS version and model from the kernel ("Linux 6.1.0", "x86_64").
    static void readFromSystem();
    // The language part of a locale name ("ja_JP.UTF-8" gives "ja"); "" for "C", "POSIX" and anything
    // that is not two or three letters.
    static std::string languageFromLocale(const std::string& locale);
    // Back to the fixed defaults.
    static void reset();
};

}  // namespace engine
