#pragma once
// The host activity as the game reaches it: static methods of the activity's class, looked up by name and
// type signature and called with text arguments, and the natives it calls back. The installed activity is
// owned by Platform (or the test that installed it); main thread only.
#include <string>
#include <vector>

#include "engine/base/Variant.h"
#include "platform/HostNatives.h"

namespace platform {

class HostActivity {
public:
    virtual ~HostActivity() = default;

    // Whether the activity's class has a static method of exactly this name and signature.
    virtual bool findStaticMethod(const std::string& name, const std::string& signature) = 0;
    // Calls a method that findStaticMethod found. The result follows the signature's return type: none for
    // "V", a boolean for "Z", an integer for "I", a text for "Ljava/lang/String;".
    virtual engine::Variant callStaticMethod(const std::string& name, const std::string& signature,
                                             const std::vector<std::string>& args) = 0;
    // The natives to call back; the game attaches them before it calls a method.
    virtual void attachNatives(const HostNatives& natives) = 0;
};

}  // namespace platform
