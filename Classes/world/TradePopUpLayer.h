#pragma once
// The overflow popup the world map shows after a run that brought home more than the towns hold. Mode 0
// lists the plants that did not fit (icons five to a row) with a give-up-all button and a decide button that
// opens the town detail of the town the popup stands over; mode 1 shows the frame's animal part and a close
// button. It sends nothing to the server. Made with engine::createAutoreleased, then setTown and setMode, and
// owned by the layer it is added to; it swallows every touch it sees so nothing behind it reacts. Main
// thread only.
#include <string>
#include <vector>

#include "engine/base/Variant.h"
#include "ui/ModalLayer.h"

class BaseUI;
class CustomScrollNode;
class DialogLayer;

class TradePopUpLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 94;
    static constexpr int kButtonScreen = 8;
    static constexpr int kItemScreen = 22;
    static constexpr int kWindowRow = 2;
    static constexpr int kTownDetailScene = 31;
    static constexpr int kColumns = 5;

    TradePopUpLayer() = default;
    ~TradePopUpLayer() override;
    // Builds the frame and its opening; true.
    bool init() override;
    std::string getDescription() const override { return "TradePopUpLayer"; }

    // The town (0-based) the decide button opens in the town detail.
    void setTown(int townIndex) { town = townIndex; }
    // 0 plants, 1 animals; reads the overflow list of that kind from the player record.
    void setMode(int m);
    void refreshList();
    void selectItem(engine::Ref* sender);
    void closePopUp();

    BaseUI* getFrame() const { return frame; }
    BaseUI* getFirstButton() const { return firstButton; }
    BaseUI* getDecideButton() const { return decideButton; }
    DialogLayer* getConfirmation() const { return confirmation; }
    const std::vector<BaseUI*>& getItemScreens() const { return itemScreens; }
    int getSelectedItem() const { return selectedItem; }
    int getTown() const { return town; }

    int mode = -1;
    // The rows the popup was opened for: plants (mode 0) or animals (mode 1) that did not fit.
    engine::VariantList list;

private:
    BaseUI* makeButton(const std::string& label, bool firstImage, int node,
                       void (TradePopUpLayer::*action)());
    void openConfirmation();
    void decide();

    int selectedItem = 0;
    int town = 0;
    BaseUI* frame = nullptr;
    BaseUI* firstButton = nullptr;
    BaseUI* decideButton = nullptr;
    DialogLayer* confirmation = nullptr;
    std::vector<BaseUI*> itemScreens;
    CustomScrollNode* scroll = nullptr;
};
