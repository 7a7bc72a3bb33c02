/*
 * Drives a quantity choice from slider and step buttons through a confirmation to a server trade.
 * setParam or setParamAnimal takes a snapshot of the coins and the held count, then build makes
 * the widgets, layOutPanel places them for the mode and updateNum derives the numbers. The slider
 * and the step buttons change _sliderNum and end in updateNum. A confirmed sale or purchase starts
 * a polled state machine kept in _trade, which ends in showEnd on success; a confirmed release
 * goes to the owner's callback instead.
 */
#include "ui/SelectNumPopLayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/ui/Slider.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"

namespace {

// popup_text rows.
constexpr int kSellRow = 23;
constexpr int kBuyRow = 17;
constexpr int kAnimalRow = 26;
constexpr int kSaleConfirmRow = 24;
constexpr int kReleaseConfirmRow = 39;
constexpr int kBuyConfirmRow = 18;
constexpr int kSaleEndRow = 25;
constexpr int kBuyEndRow = 19;
constexpr int kReleaseEndRow = 37;

// Three texts, each written to two neighbouring labels; updateNum relies on this pairing.
constexpr int kLabelsPerPanel = 6;

// Runs init first when there is no player yet, because the map is reached through that pointer.
// The result refers to the player's own map, not to a copy.
engine::VariantMap& userInfo() {
    PlayerManager* players = PlayerManager::getInstance();
    if (!players->player) players->init();
    return players->player->playerParam.user_info;
}

// The popups take plain ints while _nextMoney has 64 bits. A balance of 3000000000 is shown as
// 2147483647 instead of wrapping to a negative number.
int saturate(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

std::string decimal(int64_t value) {
    return std::to_string(value);
}

// A list entry, or the empty value when the row is shorter.
template <typename T>
T at(const std::vector<T>& list, size_t i) {
    return i < list.size() ? list[i] : T();
}

// The lists of one popup_text row. Their lengths come from the data, so read them through at() or
// resize them before indexing.
struct TextRow {
    std::vector<std::string> titles;
    std::vector<std::string> texts;
    std::vector<std::string> buttons;
    std::vector<int> cells;
};

TextRow textRow(int row) {
    StringManager* strings = StringManager::getInstance();
    return {strings->getTitle(row), strings->getPopupText(row), strings->getButtonName(row),
            strings->getButtonCell(row)};
}

}  // namespace

// The table is indexed by mode, so its order must follow the Mode enum. A mode outside 0 to 3
// gives null: setParam then places nothing and updateNum writes to the labels from 0. Label blocks
// are six apart, so BUY (2) owns labels 12 to 17.
const SelectNumPopLayer::Panel* SelectNumPopLayer::panelOf(int mode) {
    static const Panel kPanels[] = {
        {0, {1, 2, 3}, {0, 1, 2, 3}, 0},
        {4, {5, 6, 7}, {4, 5, 6, 7}, 6},
        {8, {9, 10, 11}, {9, 10, 11, 12}, 12},
        {12, {13, 14, 15}, {14, 15, 16, 17}, 18},
    };
    return mode >= 0 && mode < static_cast<int>(std::size(kPanels)) ? &kPanels[mode] : nullptr;
}

SelectNumPopLayer::~SelectNumPopLayer() = default;

bool SelectNumPopLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::log("-- SelectNumPopLayer init --");
    _isEnd = false;
    // Cleared here, so an owner has to assign this callback after init has run.
    _decideCallback = nullptr;
    _baseUi = BaseUI::create();
    _baseUi->setData(kFrameScreen, 0);
    playWindowOpen(_baseUi, kFrameRow);
    addChild(_baseUi);
    return true;
}

// The fields must be filled before build, which reads the quantity, the maximum and the button
// names and cells, and updateNum must come last because it sets the state of the buttons build
// makes. Coins and held count are read once here and not refreshed while the chooser is open.
void SelectNumPopLayer::setParam(int itemId, int mode, int num, int max) {
    TextRow row = textRow(mode == SELL || mode == SELL_SECOND ? kSellRow : kBuyRow);
    _itemId = itemId;
    _mode = mode;
    _sliderNum = num;
    _maxNum = max;
    _nowMoney = userInfo()["coin"].asInt();
    _nextMoney = _nowMoney;
    _itemParam = ItemManager::getInstance()->getMasterItemParam(itemId);
    _keepNum = ItemManager::getInstance()->getPlayerItemParam(itemId).count;
    _itemName = _itemParam.name;
    // An empty row still gets one entry, so that the item name has a text to stand in front of.
    if (row.texts.empty()) row.texts.resize(1);
    row.texts[0] = _itemName + row.texts[0];
    _titles = row.titles;
    _buttonNames = row.buttons;
    _buttonCells = row.cells;
    if (mode == SELL || mode == SELL_SECOND) {
        _price = _itemParam.sell;
    } else if (mode == BUY) {
        _price = _itemParam.price;
    }
    build(true);
    // The release panel is laid out by setParamAnimal alone; with RELEASE given here, the widgets
    // are made but not placed.
    if (const Panel* panel = mode == RELEASE ? nullptr : panelOf(mode)) {
        layOutPanel(*panel, {at(_titles, 0), at(row.texts, 0), at(row.texts, 1), at(_titles, 1)});
    }
    updateNum();
}

// The name goes between the first two texts, and the third becomes the second line: texts A, B, C
// give "A name B" and "C". _price is not touched, so on a fresh chooser it stays 0 and the total
// and the coins do not move.
void SelectNumPopLayer::setParamAnimal(int animalId, int mode, int num, int max, int) {
    TextRow row = textRow(kAnimalRow);
    _itemId = animalId;
    _mode = mode;
    _sliderNum = num;
    _maxNum = max;
    _nowMoney = userInfo()["coin"].asInt();
    _nextMoney = _nowMoney;
    _itemName = AnimalManager::getInstance()->getAnimalName(animalId);
    // The row is indexed directly below up to entry 2, so it needs at least three entries.
    if (row.texts.size() < 3) row.texts.resize(3);
    row.texts[0] = row.texts[0] + _itemName + row.texts[1];
    _keepNum = max;
    _titles = row.titles;
    _buttonNames = row.buttons;
    _buttonCells = row.cells;
    build(false);
    if (mode == RELEASE) {
        layOutPanel(*panelOf(RELEASE), {at(_titles, 0), row.texts[0], row.texts[2], at(_titles, 1)});
    }
    updateNum();
}

// logButtons does more than switch the log lines: onBuyButton uses it to tell an item chooser
// (true, from setParam) from an animal chooser (false, from setParamAnimal).
void SelectNumPopLayer::build(bool logButtons) {
    _sliderUi = BaseUI::create();
    _sliderUi->setData(kSliderScreen, 0);
    _sliderUi->setSliderParam(0, _sliderNum, _maxNum);
    _sliderUi->setSliderCallback(0, [this](engine::Ref* sender, engine::ui::Slider::EventType type) {
        onSlider(sender, static_cast<int>(type));
    });

    // Wraps a member function as a button action. The chooser passes itself as the sender, which
    // both step handlers ignore.
    auto step = [this, logButtons](const char* line, void (SelectNumPopLayer::*move)(engine::Ref*)) {
        return [this, logButtons, line, move] {
            if (logButtons) engine::log("%s", line);
            (this->*move)(this);
        };
    };
    _minusButton = makeButton(kStepButtonScreen, step("minus button", &SelectNumPopLayer::buttonMinus));
    _minusButton->setPartsCell(0, kMinusCell);
    _plusButton = makeButton(kStepButtonScreen, step("plus button", &SelectNumPopLayer::buttonPlus));
    // Both images start hidden; updateNum shows image 0 of a button when the quantity reaches that
    // button's limit.
    for (BaseUI* button : {_minusButton.get(), _plusButton.get()}) {
        button->setIsImageVisible(std::vector<bool>{false, false});
    }
    _sliderUi->setNode(0, _minusButton.get());
    _sliderUi->setNode(1, _plusButton.get());

    _closeButton = makeButton(kButtonScreen, [this, logButtons] {
        if (logButtons) engine::log("close button");
        // A trade on its way is seen to its end, so its completion and its merge are not lost.
        if (isTradeUnderWay()) return;
        closePop();
    });
    _buyButton = makeButton(kButtonScreen, [this, logButtons] { onBuyButton(logButtons); });
    // The order matters: entry 0 of the row's names and cells belongs to the close button, entry 1
    // to the buy button. A cell of 2 in the row becomes parts cell 11, and a missing one counts as
    // 0 and becomes 9.
    BaseUI* labelled[] = {_closeButton.get(), _buyButton.get()};
    for (size_t i = 0; i < std::size(labelled); ++i) {
        labelled[i]->setIsImageVisible(std::vector<bool>{false, false, false});
        labelled[i]->setIsTextVisible(std::vector<bool>{true, false, false});
        labelled[i]->setText(0, at(_buttonNames, i));
        labelled[i]->setPartsCell(0, at(_buttonCells, i) + kCellOffset);
    }
}

// The button is captured as a plain pointer, since a counted reference stored in its own callback
// would form a cycle. The action runs last, after the pose and the sound.
BaseUI* SelectNumPopLayer::makeButton(int screen, const std::function<void()>& action) {
    BaseUI* button = BaseUI::create();
    button->setData(screen, 0);
    button->setTouchCallback(
        0, [button](engine::Ref*) { button->setAnime(0, 1, 1); },
        [button](engine::Ref*) { button->setAnime(0, 2, 1); },
        [this, button, action](engine::Ref*) {
            // The action may lead the owner to drop the chooser. This reference keeps it, and with
            // it the buttons it holds, until the callback has returned.
            engine::RefPtr<SelectNumPopLayer> keep(this);
            button->setAnime(0, 3, 1);
            Kob_SoundManager::PlaySound(kButtonSound);
            action();
        },
        0, -1);
    return button;
}

// Shows the node of the given panel and hides those of the other modes, then puts the three shared
// widgets into its holders. Missing texts are written as empty strings.
void SelectNumPopLayer::layOutPanel(const Panel& panel, const std::vector<std::string>& texts) {
    for (int mode = SELL; mode <= RELEASE; ++mode) {
        const int node = panelOf(mode)->node;
        _baseUi->setIsNodeVisible(node, node == panel.node);
    }
    _baseUi->setNode(panel.holders[0], _sliderUi.get());
    _baseUi->setNode(panel.holders[1], _closeButton.get());
    _baseUi->setNode(panel.holders[2], _buyButton.get());
    for (int i = 0; i < 4; ++i) _baseUi->setText(panel.texts[i], at(texts, i));
}

void SelectNumPopLayer::onSlider(engine::Ref* sender, int type) {
    if (type != static_cast<int>(engine::ui::Slider::EventType::ON_PERCENTAGE_CHANGED)) return;
    auto* slider = dynamic_cast<engine::ui::Slider*>(sender);
    if (!slider) return;
    // The slider's scale never goes below one step, so with a maximum of 0 it could offer one more.
    _sliderNum = std::clamp(slider->getPercent(), 0, std::max(_maxNum, 0));
    // Moves the knob back only when the clamp changed the value: with a maximum of 0, a reported 1
    // becomes 0 and is written back.
    if (slider->getPercent() != _sliderNum) slider->setPercent(_sliderNum);
    updateNum();
}

// Derives everything from _sliderNum and the snapshot. With 10 held, a price of 300, a quantity of
// 4 and 5000 coins, buying gives 14 held, a total of 1200 and 3800 coins; selling gives 6 held and
// 6200 coins.
void SelectNumPopLayer::updateNum() {
    if (_mode == BUY) {
        _nextKeepNum = _keepNum + _sliderNum;
        // The cast is on the factor so that the multiplication itself runs in 64 bits; converting
        // the finished product would come after the overflow.
        _totalPrice = static_cast<int64_t>(_price) * _sliderNum;
        // Not clamped: a negative value is how showBuyPop recognises an order the player cannot
        // pay for.
        _nextMoney = _nowMoney - _totalPrice;
    } else if (_mode == SELL || _mode == SELL_SECOND || _mode == RELEASE) {
        _nextKeepNum = _keepNum - _sliderNum;
        _totalPrice = static_cast<int64_t>(_price) * _sliderNum;
        _nextMoney = _nowMoney + _totalPrice;
    }
    _numText = decimal(_sliderNum);
    _totalText = decimal(_totalPrice);

    // At a limit the button shows image 0 and stops taking touches. With a maximum of 0, both
    // limits hold and both buttons are off.
    if (_minusButton) {
        const bool atBottom = _sliderNum == 0;
        _minusButton->setIsImageVisible(0, atBottom);
        _minusButton->setIsButtonTouch(0, !atBottom);
    }
    if (_plusButton) {
        const bool atTop = _sliderNum == _maxNum;
        _plusButton->setIsImageVisible(0, atTop);
        _plusButton->setIsButtonTouch(0, !atTop);
    }
    const Panel* panel = panelOf(_mode);
    const int base = panel ? panel->labels : 0;
    const std::string texts[kLabelsPerPanel / 2] = {_numText, "/" + decimal(_maxNum), _totalText};
    // Halving the index gives each text two labels: from a base of 12, labels 12 and 13 get the
    // quantity, 14 and 15 the maximum, 16 and 17 the total.
    for (int i = 0; i < kLabelsPerPanel; ++i) _baseUi->setBMFontText(base + i, texts[i / 2]);
}

// Stops at 0, moves the slider to match, and calls updateNum itself rather than relying on a
// slider event.
void SelectNumPopLayer::buttonMinus(engine::Ref*) {
    _sliderNum = std::max(_sliderNum - 1, 0);
    if (_sliderUi) _sliderUi->setSliderPercent(0, _sliderNum);
    updateNum();
}

void SelectNumPopLayer::buttonPlus(engine::Ref*) {
    _sliderNum = std::min(_sliderNum + 1, _maxNum);
    if (_sliderUi) _sliderUi->setSliderPercent(0, _sliderNum);
    updateNum();
}

void SelectNumPopLayer::closePop() {
    isClosing = true;
    _baseUi->setAnimeStep(kFrameRow, 1);
    closeSound();
}

// An item chooser opens the sale or buy confirmation, an animal chooser only the release one.
// Other pairs of flag and mode do nothing.
void SelectNumPopLayer::onBuyButton(bool logButtons) {
    if (isTradeUnderWay()) return;
    if (logButtons) {
        engine::log("buy button");
        if (_mode == SELL || _mode == SELL_SECOND) {
            showSalePop();
        } else if (_mode == BUY) {
            showBuyPop();
        }
    } else if (_mode == RELEASE) {
        showSalePop();
    }
}

// Button 0 just closes the popup, and button 1 hands it to `confirmed`, which has to close it
// itself. Returns null when the popup could not be made, so callers must check before using the
// result.
PopUpLayer* SelectNumPopLayer::openConfirmation(int type, int row, const std::vector<std::string>& texts,
                                                const std::vector<int>& iconIds,
                                                const std::vector<int>& numbers,
                                                const std::function<void(PopUpLayer*)>& confirmed) {
    const TextRow text = textRow(row);
    PopUpLayer* popup = engine::createAutoreleased<PopUpLayer>();
    if (!popup) return nullptr;
    _popUpLayer = popup;
    popup->setData(type, texts, iconIds, numbers, {at(text.cells, 0), at(text.cells, 1), 0}, text.buttons,
                   {
                       [](engine::Ref* sender) {
                           if (auto* self = dynamic_cast<PopUpLayer*>(sender)) self->closePopUp();
                       },
                       [confirmed](engine::Ref* sender) {
                           if (auto* self = dynamic_cast<PopUpLayer*>(sender)) confirmed(self);
                       },
                   });
    // Let go of it once it has closed: its touch listener lives as long as the popup does.
    popup->closeCallback = [this, popup](engine::Ref*) {
        // The comparison keeps a popup that closes late from clearing the reference to a newer
        // one.
        if (_popUpLayer == popup) _popUpLayer.reset();
    };
    popup->setIsActive(true);
    addChild(popup, kConfirmationZ);
    return popup;
}

void SelectNumPopLayer::showSalePop() {
    if (_sliderNum <= 0) return;
    const bool release = _mode == RELEASE;
    const TextRow text = textRow(release ? kReleaseConfirmRow : kSaleConfirmRow);
    const std::string line = _itemName + decimal(_sliderNum) + at(text.texts, 0);
    if (release) {
        // A release shows only the held count before and after, in the last two number slots; a
        // sale fills all four, with held counts first and coins after them.
        openConfirmation(0, kReleaseConfirmRow, {at(text.titles, 0), line, at(text.texts, 1), "", ""},
                         {9, 0, 0, 0, 0}, {0, 0, _keepNum, _nextKeepNum}, [this](PopUpLayer* popup) {
                             // Once the completion dialog is up, a further press must not run the
                             // owner's release again.
                             if (_isEnd) return;
                             engine::RefPtr<SelectNumPopLayer> keep(this);
                             if (_decideCallback) {
                                 // The copy keeps the running function alive even if the owner
                                 // reassigns or clears _decideCallback from inside it.
                                 Callback callback = _decideCallback;
                                 callback(this);
                             }
                             popup->closePopUp();
                         });
        return;
    }
    openConfirmation(4, kSaleConfirmRow, {at(text.titles, 0), line, "", "", ""}, {5, 0, 1, 0, 0},
                     {_keepNum, _nextKeepNum, _nowMoney, saturate(_nextMoney)}, [this](PopUpLayer* popup) {
                         if (_isEnd || isTradeUnderWay()) return;
                         popup->closePopUp();
                         startTrade();
                     });
}

void SelectNumPopLayer::showBuyPop() {
    if (_sliderNum == 0 || _itemParam.buy_flag != 0) return;
    const TextRow text = textRow(kBuyConfirmRow);
    PopUpLayer* popup = openConfirmation(
        4, kBuyConfirmRow,
        {at(text.titles, 0), _itemName + decimal(_sliderNum) + at(text.texts, 0), "", "", ""},
        {5, 0, 1, 0, 0}, {_keepNum, _nextKeepNum, _nowMoney, saturate(_nextMoney)},
        [this](PopUpLayer* confirmation) {
            // Checks the balance again at the moment of confirming, apart from the disabled button
            // below. With 500 coins and a total of 600, _nextMoney is -100 and no trade starts.
            if (_isEnd || isTradeUnderWay() || _nextMoney < 0) return;
            confirmation->closePopUp();
            startTrade();
        });
    engine::log("_keepNum:%d _nextKeepNum:%d _nowMoney:%d _nextMoney:%d", _keepNum, _nextKeepNum, _nowMoney,
                saturate(_nextMoney));
    if (popup && _nextMoney < 0) popup->setButtonEnable(1, false);
}

// The trade waits for the command layer to be idle before it goes out and again for its answer, so the
// failure count tells how this command ended. Nothing of the record changes before the server accepted
// it: then its reply is merged and the completion opens. A refusal leaves the record as it was and the
// chooser open, with the owner scene's error watch showing the alert.
void SelectNumPopLayer::startTrade() {
    if (_trade != Trade::None) return;
    _trade = Trade::Waiting;
    schedule([this](float) { stepTrade(); }, kTradeKey);
    // The first step runs at once, so an idle command layer gets the command without waiting for
    // the scheduler.
    stepTrade();
}

// Does nothing while the command layer is busy. The first idle call sends the command and moves
// from Waiting to Sent; the next idle call finds the answer in and finishes.
void SelectNumPopLayer::stepTrade() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    if (api->isWorking()) return;
    if (_trade == Trade::Waiting) {
        // Taken while the layer is idle and just before sending, so failures of earlier commands
        // do not count. If it reads 3 here and 4 afterwards, this trade was refused.
        _tradeFailuresBefore = api->failedCount;
        _trade = Trade::Sent;
        if (_mode == BUY) {
            api->serverApi_BuyItem(_itemId, _sliderNum);
        } else {
            api->serverApi_SellItem(_itemId, _sliderNum);
        }
        return;
    }
    // Polling stops and the state is reset before the result is judged, so the buy and close
    // buttons work again after a refusal too.
    unschedule(kTradeKey);
    _trade = Trade::None;
    if (api->failedCount != _tradeFailuresBefore) {
        engine::log("-- SelectNumPopLayer: the trade was not accepted; nothing changes --");
        return;
    }
    // The reply carries the coins and the held items after the trade.
    PlayerManager* players = PlayerManager::getInstance();
    players->serverDataUpdate();
    players->updateUserItemData();
    showEnd();
}

void SelectNumPopLayer::showEnd() {
    if (_isEnd) return;
    // Blocks a second dialog and further confirmations until the dialog's button sets it back.
    _isEnd = true;
    const int rowId = _mode == BUY ? kBuyEndRow : _mode == RELEASE ? kReleaseEndRow : kSaleEndRow;
    TextRow text = textRow(rowId);
    if (_mode == RELEASE) {
        if (text.texts.empty()) text.texts.resize(1);
        text.texts[0] = _itemName + text.texts[0];
    } else {
        text.texts.emplace_back();
    }
    DialogLayer* dialog = engine::createAutoreleased<DialogLayer>();
    if (!dialog) return;
    _dialogLayer = dialog;
    dialog->setData(at(text.titles, 0), {at(text.texts, 0), at(text.texts, 1), "", ""}, {at(text.buttons, 0)},
                    {at(text.cells, 0), 0, 0}, {[this](engine::Ref* sender) {
                        // The owner's callback may close or drop the chooser, yet _isEnd is
                        // written after it returns, so the chooser has to be kept alive until
                        // then.
                        engine::RefPtr<SelectNumPopLayer> keep(this);
                        if (_endCallback) {
                            Callback callback = _endCallback;
                            callback(this);
                        }
                        if (auto* self = dynamic_cast<DialogLayer*>(sender)) self->closeDialog();
                        _isEnd = false;
                    }});
    dialog->closeCallback = [this, dialog](engine::Ref*) {
        if (_dialogLayer == dialog) _dialogLayer.reset();
    };
    addChild(dialog, kDialogZ);
}
