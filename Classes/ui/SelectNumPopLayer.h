#pragma once
// The quantity chooser: a window (screen 60) with a slider, minus and plus buttons, the quantity against
// its maximum and the total price, a close button and a buy (sell, release) button. The buy button opens a
// confirmation popup; accepting it sends BuyItem or SellItem and, once the server has accepted it, merges
// the reply into the record and opens the completion dialog, whose button runs the owner's _endCallback
// (which closes the chooser); a refused trade changes nothing and leaves the chooser open. For
// animals (mode 3) the owner trades through _decideCallback and then calls showEnd. The owner makes it
// with engine::createAutoreleased<SelectNumPopLayer>(), calls setParam or setParamAnimal, assigns the
// callbacks and adds it to a layer, which then owns it. Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/itemParamMaster.h"
#include "engine/base/RefPtr.h"
#include "ui/ModalLayer.h"

class DialogLayer;
class PopUpLayer;

class SelectNumPopLayer : public ModalLayer {
public:
    enum Mode { SELL = 0, SELL_SECOND = 1, BUY = 2, RELEASE = 3 };

    static constexpr int kFrameScreen = 60;
    static constexpr int kSliderScreen = 62;
    static constexpr int kStepButtonScreen = 61;
    static constexpr int kButtonScreen = 8;
    static constexpr int kFrameRow = 2;
    static constexpr int kMinusCell = 36;
    static constexpr int kCellOffset = 9;
    static constexpr int kButtonSound = 56;
    static constexpr int kConfirmationZ = 2;
    static constexpr int kDialogZ = 3;

    SelectNumPopLayer() = default;
    ~SelectNumPopLayer() override;
    // Builds screen 60 and its opening; true.
    bool init() override;
    std::string getDescription() const override { return "SelectNumPopLayer"; }

    // Items: mode 0 or 1 sells (unit price the item's sell), 2 buys (its price); `num` starts the quantity,
    // `max` is the largest.
    void setParam(int itemId, int mode, int num, int max);
    // Animals: mode 3 releases; `max` is both the largest quantity and the number held. `town` is the
    // owner's and changes nothing here.
    void setParamAnimal(int animalId, int mode, int num, int max, int town);
    // Recomputes and redraws the numbers from _sliderNum.
    void updateNum();
    void buttonMinus(engine::Ref* sender);
    void buttonPlus(engine::Ref* sender);
    // The window plays its closing part with the close sound; the chooser removes itself at its end. Once
    // closing, the window's open pose no longer holds it.
    void closePop();
    // The sale (modes 0, 1) or release (mode 3) confirmation, for a quantity above 0.
    void showSalePop();
    // The buy confirmation (mode 2), for a quantity other than 0 of an item that may be bought.
    void showBuyPop();
    // The completion dialog; nothing while one is up.
    void showEnd();

    BaseUI* getBaseUi() const { return _baseUi; }
    BaseUI* getSliderUi() const { return _sliderUi.get(); }
    BaseUI* getMinusButton() const { return _minusButton.get(); }
    BaseUI* getPlusButton() const { return _plusButton.get(); }
    BaseUI* getCloseButton() const { return _closeButton.get(); }
    BaseUI* getBuyButton() const { return _buyButton.get(); }
    PopUpLayer* getPopUpLayer() const { return _popUpLayer.get(); }
    DialogLayer* getDialogLayer() const { return _dialogLayer.get(); }
    int64_t getTotalPrice() const { return _totalPrice; }
    int64_t getNextMoney() const { return _nextMoney; }
    int getKeepNum() const { return _keepNum; }
    int getNextKeepNum() const { return _nextKeepNum; }
    int getNowMoney() const { return _nowMoney; }
    int getPrice() const { return _price; }
    bool getIsEnd() const { return _isEnd; }
    // From the confirmed buy or sale until its answer; the buy and close buttons do nothing meanwhile.
    bool isTradeUnderWay() const { return _trade != Trade::None; }

    // Read by the owners.
    int _sliderNum = 0;
    // Set by the owner: run by the completion dialog's button; in mode 3, run when the release is confirmed.
    Callback _endCallback;
    Callback _decideCallback;

private:
    enum class Trade { None, Waiting, Sent };
    static constexpr const char* kTradeKey = "trade";
    void startTrade();
    void stepTrade();

    // The widgets of one mode's panel on screen 60.
    struct Panel {
        int node;
        int holders[3];  // slider, close button, buy button
        int texts[4];
        int labels;
    };
    static const Panel* panelOf(int mode);

    // The slider, the four buttons and, for modes with a panel, their places; then the numbers.
    void build(bool logButtons);
    void layOutPanel(const Panel& panel, const std::vector<std::string>& texts);
    BaseUI* makeButton(int screen, const std::function<void()>& action);
    void onSlider(engine::Ref* sender, int type);
    void onBuyButton(bool logButtons);
    // Opens a confirmation of layout `type` whose button 1 runs `confirmed`.
    PopUpLayer* openConfirmation(int type, int row, const std::vector<std::string>& texts,
                                 const std::vector<int>& iconIds, const std::vector<int>& numbers,
                                 const std::function<void(PopUpLayer*)>& confirmed);

    int _itemId = 0;
    int _mode = 0;
    int _maxNum = 0;
    int _keepNum = 0;
    int _nextKeepNum = 0;
    // Price × quantity in 64 bits, so a large order cannot wrap past the balance check.
    int64_t _totalPrice = 0;
    int _nowMoney = 0;
    int64_t _nextMoney = 0;
    int _price = 0;
    std::string _numText;
    std::string _totalText;
    std::string _itemName;
    std::vector<std::string> _titles;
    std::vector<std::string> _buttonNames;
    std::vector<int> _buttonCells;
    BaseUI* _baseUi = nullptr;
    // Held here as well as by their places, so a mode without a panel leaves nothing dangling.
    engine::RefPtr<BaseUI> _sliderUi;
    engine::RefPtr<BaseUI> _minusButton;
    engine::RefPtr<BaseUI> _plusButton;
    engine::RefPtr<BaseUI> _closeButton;
    engine::RefPtr<BaseUI> _buyButton;
    itemParamMaster _itemParam;
    engine::RefPtr<PopUpLayer> _popUpLayer;
    engine::RefPtr<DialogLayer> _dialogLayer;
    bool _isEnd = false;
    Trade _trade = Trade::None;
    uint32_t _tradeFailuresBefore = 0;
};
