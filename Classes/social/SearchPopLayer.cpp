/*
 * Lets the player type a user id, look that user up and ask for them, on two pages of one frame:
 * the search page with the input field and the found page with a user card. The popup sends
 * nothing itself; the search and request buttons run callbacks set from outside. showFound expects
 * the answer in the player's search_user_info, draws the card from it and stores the choice in
 * selectedUserInfo. Going back or closing empties search_user_info again. update ties the search
 * button to the length of the input.
 */
#include "social/SearchPopLayer.h"

#include <cctype>
#include <cstdio>
#include "social/SocialCommon.h"

#include "Util/InputKeybordDataBox.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "data/AnimalManager.h"
#include "data/ItemManager.h"
#include "data/PlayerManager.h"
#include "dungeon/guardian/GuardianManager.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/ui/EditBox.h"
#include "ui/BaseUI.h"
#include "ui/HeldButton.h"

using engine::ui::EditBox;

namespace {

using social::entry;
using social::format;
using social::player;

// Node of each button, indexed by the same constants as buttons: the first two lie on the search
// page, the last two on the found page.
constexpr int kButtonNodes[4] = {1, 2, 6, 7};
constexpr engine::Color3B kTextColour{110, 58, 37};
constexpr engine::Color3B kPlaceholderColour{139, 99, 73};
constexpr float kFieldX = 40.0f;
constexpr float kFieldY = -30.0f;
constexpr float kFieldRight = 90.0f;
constexpr float kFieldStep = 4.0f;

}  // namespace

SearchPopLayer::~SearchPopLayer() = default;

bool SearchPopLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::log("-- SearchPopLayer init --");
    // init clears both callbacks, so they have to be set after it has run; a callback left empty
    // makes its button do nothing beyond the sound.
    _searchCallback = nullptr;
    _requestCallback = nullptr;
    isTouch = false;
    touchIndex = 0;

    StringManager* strings = StringManager::getInstance();
    const std::vector<std::string> searchTitle = strings->getTitle(kSearchRow);
    const std::vector<std::string> searchText = strings->getPopupText(kSearchRow);
    const std::vector<std::string> searchButtons = strings->getButtonName(kSearchRow);
    const std::vector<int> searchCells = strings->getButtonCell(kSearchRow);
    const std::vector<std::string> foundTitle = strings->getTitle(kFoundRow);
    const std::vector<std::string> foundText = strings->getPopupText(kFoundRow);
    const std::vector<std::string> foundButtons = strings->getButtonName(kFoundRow);
    const std::vector<int> foundCells = strings->getButtonCell(kFoundRow);

    frame = BaseUI::create();
    frame->setData(kFrameScreen, 0);
    frame->setAnimeFrame(kWindowRow, 1, 0);
    // At the open pose the animation is held and the input field appears, but not if the found
    // page is already up or a close has begun.
    frame->setTriggerCallback(kWindowRow, 0, [this](engine::Ref*) {
        if (isClosing) return;
        if (!foundPage) inputBox->setVisible(true);
        frame->setAnimeStep(kWindowRow, 0);
    });
    frame->setPlayEndCallback(kWindowRow, [this](engine::Ref*) { removeFromParentAndCleanup(true); });
    showPage(false);

    buttons[CLOSE] = buildButton(entry(searchCells, 0), entry(searchButtons, 0), kButtonNodes[CLOSE]);
    buttons[SEARCH] = buildButton(entry(searchCells, 1), entry(searchButtons, 1), kButtonNodes[SEARCH]);
    buttons[BACK] = buildButton(entry(foundCells, 0), entry(foundButtons, 0), kButtonNodes[BACK]);
    buttons[REQUEST] = buildButton(entry(foundCells, 1), entry(foundButtons, 1), kButtonNodes[REQUEST]);
    // Needs buttons[SEARCH] to exist already. The button starts off because nothing has been typed
    // yet.
    searchButtonEnable(false);

    userCard = BaseUI::create();
    userCard->setData(kCardScreen, 0);
    userCard->setPositionY(kCardY);
    frame->setNode(5, userCard);

    for (int i = 0; i < 4; ++i) {
        BaseUI* button = buttons[static_cast<size_t>(i)];
        ui::bindHeldButton(button, isTouch, touchIndex, i, [this, i] {
            Kob_SoundManager::PlaySound(kButtonSound);
            onAction(i);
        });
    }
    addChild(frame, kFrameZ);

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    // The field hangs on its own holder at the middle of the visible area and not on a frame node,
    // so showPage does not hide it; whatever changes the page or closes the popup must set its
    // visibility too.
    engine::Layer* holder = engine::Layer::create();
    holder->setPosition(visible.width / 2, visible.height / 2);
    addChild(holder, kBoxZ);
    inputBox = InputKeybordDataBox::create();
    holder->addChild(inputBox);
    EditBox* field = inputBox->createInputBox(engine::Size(290, 120));
    field->setFont(kFontName, kFontSize);
    field->setPlaceholderFont(kFontName, kFontSize);
    field->setFontColor(kTextColour);
    field->setPlaceholderFontColor(kPlaceholderColour);
    field->setMaxLength(kIdLength);
    field->setInputMode(EditBox::InputMode::NUMERIC);
    field->setPlaceHolder("");
    // The hint is put in as the field's text, not as its placeholder, which is why the begin
    // callback has to wipe it.
    field->setText(kHint);
    field->setPosition(kFieldX, kFieldY);
    inputBox->setDelegateEditBox();
    inputBox->setVisible(false);
    // With no input recorded the text on show is only the hint, so it is removed before typing
    // starts. The placeholder then follows whatever has been entered.
    inputBox->_beginCallback = [this](InputKeybordDataBox* box) {
        if (box->_inputStringData.empty()) box->_editBox->setText("");
        box->_editBox->setPlaceHolder(box->_inputStringData);
        moveField();
    };
    inputBox->_changeCallback = [this](InputKeybordDataBox* box) {
        box->_editBox->setPlaceHolder(box->_inputStringData);
        moveField();
    };
    inputBox->_endCallback = [this](InputKeybordDataBox*) { moveField(); };

    // Set only now because the open-pose callback uses inputBox, which has to exist by then.
    frame->setAnimeStep(kWindowRow, 1);
    frame->setText(0, entry(searchTitle, 0));
    frame->setText(1, entry(searchText, 0));
    frame->setText(2, format("%d", engine::valueOf(player()->playerParam.user_info, "user_id").asInt()));
    frame->setText(4, entry(searchText, 1));
    frame->setText(5, entry(foundTitle, 0));
    frame->setText(6, entry(foundText, 0));
    frame->setText(7, "");
    scheduleUpdate();
    return true;
}

BaseUI* SearchPopLayer::buildButton(int cell, const std::string& name, int node) {
    BaseUI* button = BaseUI::create();
    button->setData(kButtonScreen, 0);
    button->setIsImageVisible(std::vector<bool>{false, false, false});
    button->setIsTextVisible(std::vector<bool>{true, false, false});
    button->setText(0, name);
    button->setPartsCell(0, cell + kCellOffset);
    frame->setNode(node, button);
    return button;
}

// Each character moves the field 4 units left from x 90: empty input gives 90, five characters
// give 70. The hint's starting place, x 40, is not used again after the first call.
void SearchPopLayer::moveField() {
    const float n = static_cast<float>(inputBox->_inputStringData.size());
    inputBox->_editBox->setPosition(kFieldRight - kFieldStep * n, kFieldY);
}

void SearchPopLayer::showPage(bool found) {
    foundPage = found;
    // Nodes 0 to 3 make up the search page and 4 to 7 the found page, so exactly one half is
    // visible.
    frame->setIsNodeVisible(std::vector<bool>{!found, !found, !found, !found, found, found, found, found});
}

void SearchPopLayer::onAction(int i) {
    switch (i) {
        case CLOSE:
            inputBox->setVisible(false);
            closePopUp();
            break;
        case SEARCH:
            if (_searchCallback) {
                // Runs a copy, so the callback may replace or clear _searchCallback while it is
                // still executing; the request case does the same.
                PopCallback callback = _searchCallback;
                callback(this);
            }
            break;
        case BACK:
            inputBox->setVisible(true);
            // Holds only until the next update, which sets the button again from the length of the
            // input.
            searchButtonEnable(true);
            showPage(false);
            emptySearchResult();
            break;
        case REQUEST:
            if (_requestCallback) {
                PopCallback callback = _requestCallback;
                callback(this);
            }
            break;
        default:
            break;
    }
}

// Skips leading white space and reads digits up to the first other character: "007" gives 7,
// "12a3" gives 12, and input without leading digits gives 0.
int SearchPopLayer::getInputUserId() const {
    const std::string& text = inputBox->_inputStringData;
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    long long id = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        id = id * 10 + (text[at] - '0');
        // Checked after every digit, so the 64-bit id cannot overflow: 2147483647 is accepted,
        // while 2147483648 yields 0.
        if (id > INT32_MAX) return 0;  // no user id is that long
    }
    engine::log("user_id:%d", static_cast<int>(id));
    return static_cast<int>(id);
}

// search_user_info must be filled before this call, as the card and the selection are both read
// from it.
void SearchPopLayer::showFound() {
    inputBox->setVisible(false);
    showPage(true);
    const engine::VariantMap& found = player()->playerParam.search_user_info;
    const int animal = engine::valueOf(found, "animal_id").asInt();
    const int level = engine::valueOf(found, "level").asInt();
    const std::string name = engine::valueOf(found, "name").asString();
    AnimalManager* animals = AnimalManager::getInstance();
    // Card lines in order: level, name, animal, magic, mana. The last three and the icon keep
    // these defaults unless the animal id is a known partner.
    std::vector<std::string> texts = {format("Lv%d", level), name, "なし", "", ""};
    std::string icon = ItemManager::getInstance()->getIconFileNameActive(kNoAnimalIcon);
    if (social::knownPartner(animal)) {
        const int magic = animals->getAnimalDungeonMagicType(animal);
        texts[2] = animals->getAnimalName(animal);
        texts[3] = "使用魔法：" + GuardianManager::getInstance()->getDungeonMagicName(magic);
        texts[4] = format("消費マナ：%d", animals->getDefalutMana(animal));
        icon = animals->getAnimalIconName(animal);
    }
    userCard->setText(texts);
    userCard->setImageFile(0, icon);
    userCard->setIsImageVisible(1, false);

    const int userId = engine::valueOf(found, "user_id").asInt();
    // Replaces the whole selection with values already read out, so it outlasts the clearing of
    // search_user_info on going back or closing.
    player()->selectedUserInfo = engine::VariantMap{
        {"user_id", userId}, {"friend_animal_id", animal}, {"level", level}, {"name", name}};
    engine::log("UserId = %d", userId);
}

void SearchPopLayer::closePopUp() {
    // Set before the animation moves on, so that an open-pose callback still to come neither stops
    // the closing nor brings the field back.
    isClosing = true;
    frame->setAnimeStep(kWindowRow, 1);
    inputBox->setVisible(false);
    searchButtonEnable(true);
    emptySearchResult();
}

void SearchPopLayer::searchButtonEnable(bool enable) {
    // Image 0 is shown exactly while the button refuses touches.
    buttons[SEARCH]->setIsImageVisible(0, !enable);
    buttons[SEARCH]->setIsButtonTouch(0, enable);
}

void SearchPopLayer::updateSerchButton() {
    // Only the full length turns the button on; one character fewer keeps it off. The field's
    // maximum length is the same constant.
    searchButtonEnable(inputBox->_inputStringData.size() == static_cast<size_t>(kIdLength));
}

void SearchPopLayer::update(float) {
    updateSerchButton();
}

void SearchPopLayer::emptySearchResult() {
    // Clears data held by the player object, not by this popup, so other readers of
    // search_user_info lose it as well; selectedUserInfo stays.
    player()->playerParam.search_user_info.clear();
}
