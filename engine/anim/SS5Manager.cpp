/*
 * Keeps the one effect buffer size of the process, where zero means not yet created, so the first
 * accepted size stays for good.
 */
#include "engine/anim/SS5Manager.h"

#include "engine/base/Log.h"

namespace ss {

SS5Manager* SS5Manager::getInstance() {
    static SS5Manager* instance = new SS5Manager();
    return instance;
}

bool SS5Manager::createEffectBuffer(int size) {
    if (effectBufferSize_ > 0) return false;
    if (size < 1) {
        engine::log("ss::SS5Manager: effect buffer size %d refused", size);
        return false;
    }
    effectBufferSize_ = size;
    return true;
}

}  // namespace ss
