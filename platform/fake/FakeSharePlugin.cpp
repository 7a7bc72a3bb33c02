/*
 * Journals each call before acting on it, so a share is on record even when its scripted answer
 * never arrives.
 */
#include "platform/fake/FakeSharePlugin.h"

namespace platform {

void FakeSharePlugin::setListener(ShareListener* listener) {
    journal_.record("share", "setListener");
    listener_.set(listener);
}

void FakeSharePlugin::removeListener(ShareListener* listener) {
    journal_.record("share", "removeListener");
    listener_.remove(listener);
}

void FakeSharePlugin::share(const ShareInfo& info) {
    journal_.record("share", "share",
                    {info.target == ShareTarget::Twitter ? "twitter" : "?", info.text, info.link,
                     info.imagePath, info.showDialog ? "dialog" : "direct"});
    ShareAnswer answer = answers_.next();
    // The answer is copied into the callback, since delivery can come after this method and its
    // local have gone.
    listener_.deliver(answer.frames, alive_,
                      [answer](ShareListener& l) { l.onShareState(answer.state, answer.message); });
}

}  // namespace platform
