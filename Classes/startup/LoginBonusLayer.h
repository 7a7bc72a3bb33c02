#pragma once
// Placeholder until the start-up flow is built (docs/PLACEHOLDERS.md): the login bonus popup keeps its
// mode, reward text and ids and its OK callback; closePopUp runs the close callback and leaves. It shows
// nothing yet. Owned by the layer it is added to; main thread only.
#include <string>
#include <vector>

#include "ui/ModalLayer.h"

class LoginBonusLayer : public ModalLayer {
public:
    void setMode(int m, const std::string& text, const std::vector<int>& ids,
                 const std::vector<std::string>& lines, const Callback& ok) {
        mode = m;
        rewardText = text;
        rewardIds = ids;
        texts = lines;
        okCallback = ok;
    }
    void closePopUp() {
        engine::RefPtr<LoginBonusLayer> keep(this);
        if (closeCallback) closeCallback(this);
        removeFromParentAndCleanup(true);
    }
    std::string getDescription() const override { return "LoginBonusLayer"; }

    int mode = -1;
    std::string rewardText;
    std::vector<int> rewardIds;
    std::vector<std::string> texts;
    Callback okCallback;
    Callback closeCallback;
};
