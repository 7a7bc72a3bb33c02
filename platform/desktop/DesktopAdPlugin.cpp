/*
 * Turns a cache request into a LoadFailed event that carries its own copy of the name.
 */
#include "platform/desktop/DesktopAdPlugin.h"

namespace platform {

void DesktopAdPlugin::cache(const std::string& name) {
    listener_.deliver(1, alive_, [name](AdListener& l) { l.onAdEvent(name, AdEvent::LoadFailed); });
}

}  // namespace platform
