/*
 * Tracks the current application through its constructor and destructor, and forwards launching
 * and URL opening.
 */
#include "engine/system/Application.h"

#include "engine/base/Log.h"
#include "engine/system/UrlOpener.h"

namespace engine {

namespace {

Application*& current() {
    static Application* app = nullptr;
    return app;
}

}  // namespace

Application::Application() {
    if (current()) log("Application: a second application replaces the first");
    current() = this;
}

Application::~Application() {
    // An application that was already replaced must not clear the pointer to its successor.
    if (current() == this) current() = nullptr;
}

Application* Application::getInstance() {
    return current();
}

bool Application::launch() {
    initGLContextAttrs();
    return applicationDidFinishLaunching();
}

bool Application::openURL(const std::string& url) {
    return UrlOpener::getInstance()->openURL(url);
}

}  // namespace engine
