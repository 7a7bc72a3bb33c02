#pragma once
// The how-to-play popup of the bingo card: the fixed explanation of its layout file under the popup
// frame (screen 127), a page marker of three pages with its arrows, which light another marker while the
// body stays, and a close button. It sends nothing and changes no game state. The card scene makes it
// with engine::createAutoreleased<BingoHowToLayer>() and adds it to its UI layer, which owns it; it
// removes itself when its closing animation has ended. Main thread only.
#include "event/BingoPagedPopup.h"

class BingoHowToLayer : public BingoPagedPopup {
public:
    static constexpr int kFrameScreen = 127;
    static constexpr float kCloseRetrySeconds = 0.5f;

    BingoHowToLayer() = default;
    ~BingoHowToLayer() override;
    bool init() override;
    std::string getDescription() const override { return "BingoHowToLayer"; }

    // The frame plays its closing part on (and again 0.5 s later, in case it was not yet open); the
    // close sound.
    void closeDialog();

protected:
    void onClosePressed() override { closeDialog(); }
};
