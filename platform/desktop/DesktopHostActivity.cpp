#include "platform/desktop/DesktopHostActivity.h"

#include "engine/system/Device.h"

namespace platform {

// The device facts go in as functions to call, not as values read here.
DesktopHostActivity::DesktopHostActivity()
    : StandInHostActivity(account, twitter, video,
                          DeviceFacts{&engine::Device::getOSVersion, &engine::Device::getDeviceModel}) {}

}  // namespace platform
