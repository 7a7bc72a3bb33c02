#pragma once
// The detail popup of one thing the player holds. Item form: name, two description lines, sell price and
// icon, with a sell button (the quantity chooser in sale mode) and a close button. Animal and plant form:
// name, icon, rarity marks and, for an animal, its dungeon magic with its level and mana cost, under the
// caller's buttons. The base's closeCallback, set by the owner after the fill, runs when the closing
// animation ends, before the popup leaves. It does not swallow touches: the owner guards its own controls
// while it is open. The owner makes it with engine::createAutoreleased<ItemPopLayer>() (which runs init),
// fills it once, sets the callbacks and adds it to its UI layer, which then owns it; it removes itself when
// its closing animation ends. Main thread only.
#include <string>
#include <vector>

#include "data/itemParamPlayer.h"
#include "engine/base/RefPtr.h"
#include "ui/ModalLayer.h"

class SelectNumPopLayer;

class ItemPopLayer : public ModalLayer {
public:
    static constexpr int kFrameScreen = 55;
    static constexpr int kItemScreen = 56;
    static constexpr int kRareItemScreen = 57;
    static constexpr int kAnimalScreen = 57;
    static constexpr int kPlantScreen = 139;
    static constexpr int kButtonAreaScreen = 144;
    static constexpr int kButtonRowScreen = 142;
    static constexpr int kButtonScreen = 27;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kChooserZ = -500;
    static constexpr float kRowWidth = 750.0f;
    static constexpr float kRowHeight = 108.0f;
    static constexpr float kViewHeight = 648.0f;
    static constexpr float kParamFrameY = 108.0f;
    static constexpr int kButtonSound = 56;
    static constexpr int kManaIcon = 14;
    static constexpr int kFaceCellBase = 18;
    static constexpr int kPlainFontRow = 0;
    static constexpr int kMarkedFontRow = 2;
    static constexpr int kOutlineWidth = 3;
    static constexpr int kPlant = 0;
    static constexpr int kAnimal = 1;
    static constexpr const char* kSellLabel = "売却する";
    static constexpr const char* kUnsellableLabel = "売却不可です";

    ItemPopLayer();
    ~ItemPopLayer() override;
    // Builds the frame and starts its opening; true.
    bool init() override;
    std::string getDescription() const override { return "ItemPopLayer"; }

    // Item form, from a held item's record.
    void setData(itemParamPlayer item);
    // Animal (kind other than 0) or plant (kind 0) form from its id; the three lists are parallel.
    void setParamData(int kind, int id, const std::vector<std::string>& labels, const std::vector<int>& cells,
                      const std::vector<Callback>& callbacks);
    // texts: the magic-level text, the magic line and the mana cost (animal), or two texts (plant).
    void setData(int kind, const std::string& name, const std::string& icon, int rarity,
                 const std::vector<std::string>& texts, const std::vector<std::string>& labels,
                 const std::vector<int>& cells, const std::vector<Callback>& callbacks);
    // Lets the frame play its closing with the close sound; the popup leaves when it ends.
    void closePop();
    // The quantity chooser in sale mode for the item shown.
    void buySelect(engine::Ref* sender);

    BaseUI* getFrame() const { return _frameUi; }
    BaseUI* getContent() const { return _contentUi; }
    const std::vector<BaseUI*>& getButtons() const { return _buttonList; }
    SelectNumPopLayer* getSelectNumPopLayer() const { return _selectNumPopLayer.get(); }
    const itemParamPlayer& getItemParam() const { return _itemParam; }

    // Set by the owner after the fill: run after a completed sale, before the chooser and the popup close.
    Callback _endCallback;
    // The caller's form, as given to setParamData / setData: kind, id and the parallel button lists.
    int kind = -1;
    int id = 0;
    std::vector<std::string> buttonNames;
    std::vector<int> buttonCells;
    std::vector<Callback> buttonCallbacks;

private:
    void setContent(int screen);
    // One button row per label; `actions` run on the release of the row's button.
    void buildButtons(const std::vector<std::string>& labels,
                      const std::vector<std::function<void()>>& actions);

    BaseUI* _frameUi = nullptr;
    BaseUI* _contentUi = nullptr;
    std::vector<BaseUI*> _buttonList;
    itemParamPlayer _itemParam;
    engine::RefPtr<SelectNumPopLayer> _selectNumPopLayer;
    int _touchButtonIndex = 0;
    bool _isTouchButton = false;
};
