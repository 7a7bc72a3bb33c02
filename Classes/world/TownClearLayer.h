#pragma once
// Placeholder until the town screens are built (docs/PLACEHOLDERS.md): the town clear popup keeps what the
// world map gives it and, on closePopUp, runs its exit callback and leaves; it shows nothing yet. Owned by
// the layer it is added to; main thread only.
#include <string>

#include "ui/ModalLayer.h"

class TownClearLayer : public ModalLayer {
public:
    void setData(const std::string& zone, const std::string& town, int oldFriendLimit, int newFriendLimit,
                 const Callback& ok) {
        zoneName = zone;
        townName = town;
        oldLimit = oldFriendLimit;
        newLimit = newFriendLimit;
        okCallback = ok;
    }
    void closePopUp() {
        engine::RefPtr<TownClearLayer> keep(this);
        if (exitCallback) exitCallback(this);
        removeFromParentAndCleanup(true);
    }
    std::string getDescription() const override { return "TownClearLayer"; }

    std::string zoneName, townName;
    int oldLimit = 0, newLimit = 0;
    Callback okCallback;
    Callback exitCallback;
};
