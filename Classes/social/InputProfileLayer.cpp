/*
 * Builds one of two entry popups on a shared frame, button and box construction, and decides from
 * moment to moment whether the decide button may be used. A typed text is queued in waitingChecks,
 * moves to inFlight when it is sent, and its answer lands in nameAnswer once the owner calls
 * onReplyMerged. refreshNameBox combines that answer with the entry rules and also recovers from
 * lost checks; it runs on text changes, on merged replies and on a short timer. Each answer is
 * tied to the exact text it was asked for, so one for an older text cannot enable the button.
 */
#include "social/InputProfileLayer.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include "social/SocialCommon.h"

#include "Util/InputKeybordDataBox.h"
#include "Util/Kob_SoundManager.h"
#include "Util/StringManager.h"
#include "Util/VisibleText.h"
#include "data/Player.h"
#include "data/PlayerManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/ui/EditBox.h"
#include "net/ServerApiCalls.h"
#include "ui/BaseUI.h"

using engine::ui::EditBox;

namespace {

using social::player;

constexpr engine::Color3B kTextColour{110, 58, 37};
constexpr engine::Color3B kPlaceholderColour{184, 150, 128};
// These place the name field in moveNameField: x is (kFieldColumns - bytes) * kFieldStep, so a
// longer name starts further left.
constexpr int kFieldTop = 171;
constexpr int kFieldColumns = 31;
constexpr int kFieldStep = 4;
constexpr int kTutorialDecideNode = 3;
constexpr int kEditCancelNode = 1;
constexpr int kEditDecideNode = 2;

// Only grows a list, filling with default values; longer lists keep their extra entries. The init
// methods rely on it before they index the lists.
template <typename T>
void padTo(std::vector<T>& list, size_t n) {
    if (list.size() < n) list.resize(n);
}

}  // namespace

InputProfileLayer* InputProfileLayer::createTutorial(const std::vector<std::string>& titles,
                                                     const std::vector<std::string>& texts,
                                                     const std::vector<std::string>& buttons,
                                                     const std::vector<int>& cells) {
    InputProfileLayer* popup = engine::createAutoreleased<InputProfileLayer>();
    if (popup) popup->initTutorial(titles, texts, buttons, cells);
    return popup;
}

InputProfileLayer* InputProfileLayer::createEditName(const std::string& name, const std::string& title,
                                                     const std::vector<std::string>& texts,
                                                     const std::vector<std::string>& buttons,
                                                     const std::vector<int>& cells) {
    InputProfileLayer* popup = engine::createAutoreleased<InputProfileLayer>();
    if (popup) popup->initEditName(name, title, texts, buttons, cells);
    return popup;
}

InputProfileLayer::~InputProfileLayer() = default;

bool InputProfileLayer::init() {
    if (!engine::Layer::init()) return false;
    engine::log("-- InputProfileLayer init --");
    return true;
}

void InputProfileLayer::initTutorial(std::vector<std::string> titles, std::vector<std::string> texts,
                                     std::vector<std::string> buttons, std::vector<int> cells) {
    // The order matters from here on: buildBox reads variant, buildButton attaches to frame,
    // setDecideAvailable uses decideButton, and refreshNameBox reads all three boxes of this form.
    padTo(titles, 3);
    padTo(texts, 4);
    padTo(buttons, 1);
    padTo(cells, 1);
    variant = TUTORIAL;
    buildFrame(kTutorialFrameScreen);
    frame->setText(
        std::vector<std::string>{titles[0], texts[0], texts[1], titles[1], texts[2], titles[2], texts[3]});
    decideButton = buildButton(0, buttons, cells, kTutorialDecideNode, {true, false, false});
    bindButton(decideButton, [this] { onDecide(); });

    nameBox = buildBox({{5, 70}, {290, 52}, 10, "zu", false});
    yearBox = buildBox({{-75, -130}, {110, 52}, 4, "2000", true});
    monthBox = buildBox({{70, -130}, {70, 52}, 2, "01", true});
    setDecideAvailable(false);
    refreshNameBox();
    scheduleRefresh();
}

void InputProfileLayer::initEditName(const std::string& name, const std::string& title,
                                     std::vector<std::string> texts, std::vector<std::string> buttons,
                                     std::vector<int> cells) {
    padTo(texts, 3);
    padTo(buttons, 2);
    padTo(cells, 2);
    variant = EDIT_NAME;
    buildFrame(kEditFrameScreen);
    frame->setText(1, texts[0]);
    frame->setText(2, texts[1]);
    frame->setText(3, title);
    frame->setText(4, texts[2]);
    cancelButton = buildButton(0, buttons, cells, kEditCancelNode, {false, false, false});
    bindButton(cancelButton, [this] { onCancel(); });
    decideButton = buildButton(1, buttons, cells, kEditDecideNode, {true, false, false});
    bindButton(decideButton, [this] { onDecide(); });

    nameBox = buildBox({{0, 0}, {290, 120}, 10, "", false});
    // The field's own text and _inputStringData are set together, because the checks and the
    // getters read only _inputStringData while the player sees the field.
    nameBox->_editBox->setText(name);
    nameBox->_inputStringData = name;
    moveNameField();
    nameBox->setDelegateEditBox();
    nameBox->setVisible(false);
    // The current name needs an answer as well: without one isNameCheckClean stays false and
    // decide would remain off until the player typed something.
    nameBox->initNgWordCheck();
    setDecideAvailable(false);
    refreshNameBox();
    scheduleRefresh();
}

void InputProfileLayer::buildFrame(int screen) {
    frame = BaseUI::create();
    frame->setData(screen, 0);
    frame->setAnimeFrame(kWindowRow, 1, 0);
    frame->setAnimeStep(kWindowRow, 1);
    // The window animation runs until this trigger, where onOpenPose halts it with step 0.
    // closePopUp sets the step back to 1, the animation plays to its end, and the end callback
    // below removes the popup.
    frame->setTriggerCallback(kWindowRow, 0, [this](engine::Ref*) { onOpenPose(); });
    frame->setPlayEndCallback(kWindowRow, [this](engine::Ref*) { removeFromParentAndCleanup(true); });
    addChild(frame, kFrameZ);
}

BaseUI* InputProfileLayer::buildButton(int label, const std::vector<std::string>& buttons,
                                       const std::vector<int>& cells, int node,
                                       const std::vector<bool>& images) {
    BaseUI* button = BaseUI::create();
    button->setData(kButtonScreen, 0);
    button->setText(0, buttons[label]);
    button->setIsTextVisible(std::vector<bool>{true, false, false});
    button->setIsImageVisible(images);
    // label picks both the text and the cell, so the two lists must be padded beyond it. The part
    // cell is shifted by kCellOffset, so cell 1 uses part cell 10, while the font colours are
    // looked up with the unshifted cell.
    const int cell = cells[label];
    button->setPartsCell(0, cell + kCellOffset);
    StringManager* strings = StringManager::getInstance();
    button->setTextColorSet(0, strings->getFontColorIn(cell), strings->getFontColorOut(cell), kOutlineWidth);
    frame->setNode(node, button);
    return button;
}

void InputProfileLayer::bindButton(BaseUI* button, const std::function<void()>& tap) {
    // The press callback takes isTouch, the second gives it up without acting, and the third gives
    // it up and runs the tap. isTouch is shared by the popup's buttons, so a second button cannot
    // be pressed while one is held. The tap is captured by copy because the parameter is a
    // reference that ends with this call.
    button->setTouchCallback(
        0,
        [this, button](engine::Ref*) {
            if (isTouch) return;
            isTouch = true;
            button->setAnime(0, 1, 1);
        },
        [this, button](engine::Ref*) {
            if (!isTouch) return;
            isTouch = false;
            button->setAnime(0, 2, 1);
        },
        [this, tap](engine::Ref*) {
            if (!isTouch) return;
            isTouch = false;
            tap();
        },
        0, -1);
}

InputKeybordDataBox* InputProfileLayer::buildBox(const BoxSpec& spec) {
    // The box sits in a holder layer placed at the centre of the visible area plus the offset: the
    // year box with offset (-75, -130) is 75 left of the centre and 130 below it.
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Layer* holder = engine::Layer::create();
    holder->setPosition(visible.width / 2 + spec.offset.x, visible.height / 2 + spec.offset.y);
    addChild(holder, kBoxZ);
    InputKeybordDataBox* box = InputKeybordDataBox::create();
    holder->addChild(box);
    EditBox* field = box->createInputBox(spec.size);
    field->setFont(kFontName, kFontSize);
    field->setFontColor(kTextColour);
    field->setMaxLength(spec.maxLength);
    field->setPlaceHolder(spec.placeholder);
    if (variant == TUTORIAL) {
        field->setPlaceholderFont(kFontName, kFontSize);
        field->setPlaceholderFontColor(kPlaceholderColour);
    }
    if (spec.numeric) field->setInputMode(EditBox::InputMode::NUMERIC);
    box->setDelegateEditBox();
    // Stays hidden until onOpenPose, so the field does not show while the window is still opening.
    box->setVisible(false);

    // The name box is the one that is not numeric, in both forms. The callbacks carry this flag by
    // value, since spec is gone by the time they run.
    const bool isName = spec.numeric == false;
    const bool edit = variant == EDIT_NAME;
    box->_checkCallback = [this](InputKeybordDataBox* sender, const std::string& text) {
        onCheckWanted(sender, text);
    };
    box->_beginCallback = [this, isName](InputKeybordDataBox* sender) {
        if (isName) nameEditing = true;
        sender->_editBox->setPlaceHolder(sender->_inputStringData);
    };
    box->_changeCallback = [this, edit](InputKeybordDataBox* sender) {
        sender->_editBox->setPlaceHolder(sender->_inputStringData);
        if (edit && sender == nameBox) moveNameField();
        refreshNameBox();  // a changed text is not offered on the answer of the one before
    };
    // The end of editing is the moment a flagged name may be replaced. If the answer is already
    // here it is applied at once; otherwise nameAnswerWaited stays true and onReplyMerged applies
    // it on arrival. Year and month entries need none of this.
    box->_endCallback = [this, isName, edit](InputKeybordDataBox*) {
        if (!isName) return;
        nameEditing = false;
        nameAnswerWaited = true;
        applyNameAnswer();
        if (edit) moveNameField();
        refreshNameBox();
    };
    return box;
}

void InputProfileLayer::moveNameField() {
    // size() counts bytes, not characters. A ten-letter ASCII name gives x = (31 - 10) * 4 = 84,
    // and ten kana of three UTF-8 bytes each give (31 - 30) * 4 = 4.
    const int n = static_cast<int>(nameBox->_inputStringData.size());
    nameBox->_editBox->setPosition(static_cast<float>((kFieldColumns - n) * kFieldStep),
                                   static_cast<float>(kFieldTop));
}

void InputProfileLayer::onOpenPose() {
    // The closing part must not be halted by the same trigger, or the end callback that removes
    // the popup would not be reached.
    if (isClosing) return;
    frame->setAnimeStep(kWindowRow, 0);
    setBoxesVisible(true);
    openSound();
}

void InputProfileLayer::setBoxesVisible(bool visible) {
    // The name-edit form has no year or month box, so null entries are skipped.
    for (InputKeybordDataBox* box : {nameBox, yearBox, monthBox}) {
        if (box) box->setVisible(visible);
    }
}

void InputProfileLayer::setDecideAvailable(bool available) {
    decideAvailable = available;
    // Image 0 is the button's unavailable look, shown exactly when touches are turned off.
    decideButton->setIsImageVisible(0, !available);
    decideButton->setIsButtonTouch(0, available);
}

// --- Forbidden-word answers ---------------------------------------------------------------------------

void InputProfileLayer::onCheckWanted(InputKeybordDataBox* box, const std::string& text) {
    // Each box keeps at most one waiting text, its latest. If "a" is on its way and the player
    // types "ab" and then "abc", "ab" is dropped and only "abc" follows.
    std::erase_if(waitingChecks, [box](const PendingCheck& check) { return check.box == box; });
    waitingChecks.push_back({box, text});
    sendNextCheck();
}

void InputProfileLayer::sendNextCheck() {
    if (inFlight.box || waitingChecks.empty()) return;
    auto next = std::find_if(waitingChecks.begin(), waitingChecks.end(),
                             [this](const PendingCheck& check) { return check.box == nameBox; });
    if (next == waitingChecks.end()) next = waitingChecks.begin();
    // Copied out before the erase, which invalidates the iterator. The failure count is also noted
    // before the command goes out, so a failure of this very command shows as a difference later.
    inFlight = *next;
    waitingChecks.erase(next);
    ServerApiCalls* api = ServerApiCalls::getInstance();
    failuresAtSend = api->getFailureCount();
    api->serverApi_CheckNGWord(inFlight.text);
}

void InputProfileLayer::onReplyMerged() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // The owner calls this after any merged reply, so it does nothing when no check is out or when
    // a command is still running.
    if (!inFlight.box || api->isWorking()) return;
    const PendingCheck answered = inFlight;
    // The slot is freed before sendNextCheck, which refuses to send while inFlight has a box.
    // Answers for the year and month boxes are used for nothing more than freeing it.
    inFlight = {};
    // A failure since the check went may have been the check itself: its answer is not in the record.
    if (api->getFailureCount() == failuresAtSend && answered.box == nameBox) {
        const Player::PlayerParam& param = player()->playerParam;
        nameAnswer = {true, answered.text, param.replaced, param.filter_word};
        // While the player is still typing the answer is only stored; replacing the text under the
        // cursor waits for the end callback.
        if (!nameEditing && nameAnswerWaited) applyNameAnswer();
    }
    sendNextCheck();
    refreshNameBox();
}

void InputProfileLayer::applyNameAnswer() {
    // An answer for any other text is ignored, and nameAnswerWaited stays set so that the right
    // one is still applied later.
    if (!nameAnswer.known || nameAnswer.text != nameBox->_inputStringData) return;
    nameAnswerWaited = false;
    if (nameAnswer.replaced) {
        engine::log("NG");
        nameBox->_inputStringData = nameAnswer.filterWord;
        nameBox->_isNgWord = true;
        nameBox->_editBox->setText(nameAnswer.filterWord);
        // Marking the word as already rechecked keeps refreshNameBox from asking about it. With
        // _isNgWord set as well, decide stays off for the replaced name.
        recheckedName = nameAnswer.filterWord;  // the filtered word waits for the player's next edit
    } else {
        nameBox->_isNgWord = false;
    }
}

bool InputProfileLayer::isNameCheckClean() const {
    // An answer with an empty filter_word does not count as clean, even when nothing was replaced.
    return nameAnswer.known && nameAnswer.text == nameBox->_inputStringData && !nameAnswer.replaced &&
           !nameAnswer.filterWord.empty();
}

// --- Availability -----------------------------------------------------------------------------------

int InputProfileLayer::stringToInt(const std::string& text) {
    // Reading stops at the first character that does not belong to the number: "12abc" gives 12
    // and "08" gives 8. An overflowing number makes the stream fail and so gives 0, which both the
    // year and the month check refuse.
    std::istringstream in(text);
    int value = 0;
    if (!(in >> value)) return 0;
    return value;
}

bool InputProfileLayer::checkYear() const {
    if (!yearBox) return false;
    const int year = stringToInt(yearBox->_inputStringData);
    const int now = PlayerManager::getInstance()->getTimeStampYear(ServerApiCalls::getInstance()->serverTime);
    // The upper bound is exclusive, so the current year itself is refused.
    return year >= kFirstYear && year < now;
}

bool InputProfileLayer::checkMonth() const {
    if (!monthBox) return false;
    const int month = stringToInt(monthBox->_inputStringData);
    return month >= 1 && month <= 12;
}

bool InputProfileLayer::hasVisibleCharacter(const std::string& name) {
    return visibletext::hasVisibleCharacter(name);
}

bool InputProfileLayer::isTutorialWrote() const {
    // This test comes first because the year and month boxes are null in the name-edit form and
    // are dereferenced below.
    if (variant != TUTORIAL) return false;
    return hasVisibleCharacter(nameBox->_inputStringData) && !yearBox->_inputStringData.empty() &&
           !monthBox->_inputStringData.empty() && checkYear() && checkMonth();
}

bool InputProfileLayer::isNameChangeWrote() const {
    return hasVisibleCharacter(nameBox->_inputStringData);
}

bool InputProfileLayer::checkNgWord() const {
    return nameBox->_isNgWord;
}

void InputProfileLayer::refreshNameBox() {
    ServerApiCalls* api = ServerApiCalls::getInstance();
    // A check whose reply was dropped with a failure is never answered: go on with the next.
    if (inFlight.box && !api->isWorking() && !api->isResultReady &&
        api->getFailureCount() != failuresAtSend) {
        // With a result ready the slot is left alone, since the owner's merge will lead to
        // onReplyMerged. Here the failure left nothing to merge, and without freeing the slot no
        // later text would ever be sent.
        inFlight = {};
        sendNextCheck();
    }
    // A name whose check failed is asked for again, once per text.
    const std::string& name = nameBox->_inputStringData;
    bool asked = inFlight.box == nameBox && inFlight.text == name;
    // A waiting name counts as asked whatever its text, because the queue holds that box's latest
    // one.
    for (const PendingCheck& check : waitingChecks) asked = asked || check.box == nameBox;
    if (!name.empty() && !asked && !(nameAnswer.known && nameAnswer.text == name) && recheckedName != name) {
        // Recorded before asking, which limits the retry to one per text. If the check for "abc"
        // fails it is asked for again here; if that fails too, recheckedName already equals "abc"
        // and nothing more is sent until the text changes.
        recheckedName = name;
        nameBox->initNgWordCheck();
    }
    const bool written = variant == TUTORIAL ? isTutorialWrote() : isNameChangeWrote();
    setDecideAvailable(isNameCheckClean() && written && !checkNgWord());
}

void InputProfileLayer::scheduleRefresh() {
    // Polling is needed because a failed command brings no call from the owner; this timer is what
    // notices it.
    auto* repeat = engine::RepeatForever::create(
        engine::Sequence::create(engine::DelayTime::create(kRefreshSeconds),
                                 engine::CallFunc::create([this] { refreshNameBox(); }), nullptr));
    runAction(repeat);
}

// --- Buttons ----------------------------------------------------------------------------------------

void InputProfileLayer::onDecide() {
    // The state may be up to one timer interval old, so it is worked out again before the tap is
    // accepted.
    refreshNameBox();
    if (!decideAvailable) return;
    engine::RefPtr<InputProfileLayer> keep(this);  // the owner's callback may take the popup away
    decideButton->setAnime(0, 3, 1);
    setBoxesVisible(false);
    Kob_SoundManager::PlaySound(kDecideSound);
    if (variant == TUTORIAL) {
        const std::string name = getInputName();
        ServerApiCalls* api = ServerApiCalls::getInstance();
        // The first-run form sends its own commands, birthday before name, and writes the name
        // into the local record without waiting for the reply. The name-edit form sends nothing
        // here and leaves the rename to the callback.
        api->serverApi_SetBirthday(stringToInt(getInputBirthYear()), stringToInt(getInputBirthMonth()));
        api->serverApi_ChangeUserName(name);
        player()->playerParam.user_info["name"] = name;
    }
    if (_decideCallback) {
        // A copy is called, so the callback may replace or clear _decideCallback while it runs.
        // The boxes still exist at this point, so the owner can read the entered name.
        std::function<void()> callback = _decideCallback;
        callback();
    }
    closePopUp();
}

void InputProfileLayer::onCancel() {
    cancelButton->setAnime(0, 3, 1);
    setBoxesVisible(false);
    closePopUp();
}

void InputProfileLayer::closePopUp() {
    // Set before the animation moves on, because onOpenPose tests it.
    isClosing = true;
    if (frame) frame->setAnimeStep(kWindowRow, 1);
    closeSound();
}

std::string InputProfileLayer::getInputName() const {
    return nameBox ? nameBox->_inputStringData : std::string();
}

std::string InputProfileLayer::getInputBirthYear() const {
    // The name-edit form has no such box and gives an empty string, as does the month getter.
    return yearBox ? yearBox->_inputStringData : std::string();
}

std::string InputProfileLayer::getInputBirthMonth() const {
    return monthBox ? monthBox->_inputStringData : std::string();
}
