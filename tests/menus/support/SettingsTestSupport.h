#pragma once
// A settings popup's test starts from a device with no stored volumes or mutes, no linked accounts and
// no page opened.
#include "engine/system/UrlOpener.h"
#include "engine/system/UserDefault.h"
#include "menus/ConfigPopLayer.h"
#include "startup/platform/ServerSession.h"
#include "startup/platform/SessionFacebook.h"
#include "startup/platform/SessionQIRO.h"
#include "startup/platform/SessionTwitter.h"

namespace menutest {

inline void resetSettingsAndLinks() {
    for (const char* key : {ConfigPopLayer::kVolumeBgmKey, ConfigPopLayer::kVolumeSoundKey,
                            ConfigPopLayer::kMuteBgmKey, ConfigPopLayer::kMuteSoundKey})
        engine::UserDefault::getInstance()->deleteValueForKey(key);
    SessionQIRO::getInstance()->loginIdLinked = false;
    ServerSession::getInstance()->stbLinked = false;
    SessionFacebook::getInstance()->init();
    SessionTwitter::getInstance()->init();
    engine::UrlOpener::getInstance()->clear();
}

}  // namespace menutest
