#pragma once
// The game's application object: its launch callback brings up every service in a fixed order and runs
// the first scene; it also answers the background, foreground and open-URL callbacks. One exists, owned
// by the host's main (or a test's driver); every callback runs on the main thread.
#include <string>

#include "engine/system/Application.h"

class GameApplication : public engine::Application {
public:
    static constexpr const char* kViewName = "Tarvessa";
    static constexpr float kDesignWidth = 750.0f;
    static constexpr float kDesignHeight = 1334.0f;

    void initGLContextAttrs() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    // "login" returns to the title; a text holding "http" opens in the browser; anything else is ignored.
    bool openURL(const std::string& url) override;

private:
    // Points the platform sessions' hooks at the scene manager, the scene base's alert, the sound manager and
    // the readers.
    static void installSessionHooks();
};
