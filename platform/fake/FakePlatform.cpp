/*
 * Wires the fakes to one journal and swaps them into Platform.
 */
#include "platform/fake/FakePlatform.h"

#include "platform/Platform.h"

namespace platform {

FakePlatform::FakePlatform()
    : host_(journal_, accountSdk_, twitter_, videoAds_),
      purchaseKit_(journal_),
      facebook_(journal_),
      share_(journal_),
      ads_(journal_),
      games_(journal_),
      broadcast_(journal_) {
    // Platform gets pointers to members of this object, which is why it cannot be copied.
    Platform::install(
        Platform::Pieces{&host_, &purchaseKit_, &facebook_, &share_, &ads_, &games_, &broadcast_});
}

FakePlatform::~FakePlatform() {
    // Runs while the members still exist, so Platform lets go of them before they are destroyed.
    Platform::useDesktopDefaults();
}

}  // namespace platform
