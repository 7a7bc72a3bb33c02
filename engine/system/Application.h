#pragma once
// The application object: the game derives from it and the engine calls its launch, background and
// foreground callbacks. Exactly one exists at a time, owned by whoever created it (the host's main or
// the test driver); getInstance() returns it. Main thread only.
#include <string>

namespace engine {

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The one live application, or nullptr.
    static Application* getInstance();

    // Called before the surface exists; hands attributes to GLView::setGLContextAttrs.
    virtual void initGLContextAttrs() {}
    // The launch callback: runs once before the first frame; returns whether the launch succeeded.
    virtual bool applicationDidFinishLaunching() = 0;
    // The app went to the background / came back.
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    // Opens a URL in the device's browser (UrlOpener: journaled headless). Games may override it as
    // their open-URL hook and call Application::openURL for the system operation.
    virtual bool openURL(const std::string& url);

    // What the engine calls: initGLContextAttrs then applicationDidFinishLaunching.
    bool launch();
    void enterBackground() { applicationDidEnterBackground(); }
    void enterForeground() { applicationWillEnterForeground(); }
};

}  // namespace engine
