#pragma once
// Placeholder until the bingo event is built (docs/PLACEHOLDERS.md): the reward popup keeps its title,
// lines and rewards; closePopUp runs the close callback. It shows nothing yet. Owned by the layer it is
// added to (the close callback removes it); main thread only.
#include <string>
#include <vector>

#include "ui/ModalLayer.h"

class BingoGetLayer : public ModalLayer {
public:
    struct bingoReward {
        int no = 0;
        int type = 0;
        int num = 0;
    };
    void setData(const std::string& t, const std::vector<std::string>& lines,
                 const std::vector<bingoReward>& r) {
        title = t;
        texts = lines;
        rewards = r;
    }
    void closePopUp() {
        engine::RefPtr<BingoGetLayer> keep(this);
        if (closeCallback) closeCallback(this);
    }
    std::string getDescription() const override { return "BingoGetLayer"; }

    std::string title;
    std::vector<std::string> texts;
    std::vector<bingoReward> rewards;
    Callback closeCallback;
};
