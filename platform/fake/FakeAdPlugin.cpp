/*
 * Plays an ad service from a script: cache() takes a load answer and later marks the ad available,
 * and show() reads that mark to decide whether any events follow. Calls are journaled first, so a
 * show without effect is recorded too.
 */
#include "platform/fake/FakeAdPlugin.h"

namespace platform {

void FakeAdPlugin::setListener(AdListener* listener) {
    journal_.record("ads", "setListener");
    listener_.set(listener);
}

void FakeAdPlugin::removeListener(AdListener* listener) {
    journal_.record("ads", "removeListener");
    listener_.remove(listener);
}

void FakeAdPlugin::cache(const std::string& name) {
    journal_.record("ads", "cache", {name});
    AdLoadAnswer answer = loadAnswers_.next();
    FrameDelay::post(answer.frames, alive_, [this, ticket = listener_.ticket(), name, loads = answer.loads] {
        // Set before the listener is called, so a handler of Loaded can show the ad at once. A
        // failed load leaves an earlier true in place.
        if (loads) available_[name] = true;
        if (AdListener* listener = listener_.resolve(ticket)) {
            listener->onAdEvent(name, loads ? AdEvent::Loaded : AdEvent::LoadFailed);
        }
    });
}

bool FakeAdPlugin::isAvailable(const std::string& name) const {
    auto it = available_.find(name);
    // A name never loaded or set counts as unavailable.
    return it != available_.end() && it->second;
}

void FakeAdPlugin::show(const std::string& name) {
    journal_.record("ads", "show", {name});
    if (!isAvailable(name)) return;
    // Showing does not clear the mark, so the ad can be shown again without another cache().
    listener_.deliver(1, alive_, [name](AdListener& l) { l.onAdEvent(name, AdEvent::Shown); });
    listener_.deliver(2, alive_, [name](AdListener& l) { l.onAdEvent(name, AdEvent::Closed); });
}

}  // namespace platform
