/*
 * Keeps a copy of what is typed into an edit box and passes editing events on to the owner's
 * callbacks. createInputBox() makes the edit box and setDelegateEditBox() connects its events;
 * from then on each text change updates _inputStringData. Checks go out through sendCheck(), and
 * wordReflesh() later reads the outcome from the player record, not from a direct reply.
 */
#include "Util/InputKeybordDataBox.h"

#include "data/PlayerManager.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "net/ServerApiCalls.h"

using engine::ui::EditBox;

InputKeybordDataBox* InputKeybordDataBox::create() {
    return engine::createAutoreleased<InputKeybordDataBox>();
}

bool InputKeybordDataBox::init() {
    return engine::Layer::init();
}

bool InputKeybordDataBox::init(engine::Node* parent) {
    // The parent is given the layer only after it has initialised, so a failed init leaves the
    // parent unchanged.
    if (!init()) return false;
    if (parent) parent->addChild(this);
    return true;
}

InputKeybordDataBox::~InputKeybordDataBox() {
    // The edit box may outlive the box if something else retains it.
    if (_editBox && _editBox->getDelegate() == this) _editBox->setDelegate(nullptr);
}

// No delegate is set here: typed text reaches _inputStringData only once setDelegateEditBox() has
// been called. The shorter overloads end up here with an empty background name and, without a
// size, the default 290 x 60.
EditBox* InputKeybordDataBox::createInputBox(const engine::Size& size, const std::string& background) {
    EditBox* editBox = EditBox::create(size, background);
    if (!editBox) return nullptr;
    editBox->setReturnType(EditBox::KeyboardReturnType::DONE);
    editBox->setFont(kFontName, kFontSize);
    editBox->setFontColor(engine::Color3B::BLACK);
    editBox->setPlaceHolder(kPlaceholder);
    editBox->setPlaceholderFont(kFontName, kFontSize);
    editBox->setPlaceholderFontColor(engine::Color3B::BLACK);
    editBox->setInputMode(EditBox::InputMode::SINGLE_LINE);
    editBox->setMaxLength(kDefaultMaxLength);
    editBox->setText("");
    _inputStringData.clear();
    _isNgWord = false;
    _editBox = editBox;
    addChild(editBox);
    return editBox;
}

EditBox* InputKeybordDataBox::createInputBox(const engine::Size& size) {
    return createInputBox(size, "");
}

EditBox* InputKeybordDataBox::createInputBox() {
    return createInputBox(engine::Size(kDefaultWidth, kDefaultHeight));
}

void InputKeybordDataBox::setDelegateEditBox() {
    if (_editBox && _editBox->getDelegate() != this) _editBox->setDelegate(this);
}

void InputKeybordDataBox::sendCheck() {
    if (_inputStringData.empty()) return;
    if (_checkCallback) {
        // The owner's callback takes the place of the server call. It receives a reference to the
        // field itself, which the next change overwrites, so an owner that needs the text later
        // has to copy it.
        _checkCallback(this, _inputStringData);
        return;
    }
    ServerApiCalls::getInstance()->serverApi_CheckNGWord(_inputStringData);
}

void InputKeybordDataBox::initNgWordCheck() {
    sendCheck();
}

bool InputKeybordDataBox::wordReflesh() {
    Player* player = PlayerManager::getInstance()->player;
    if (!player) {
        engine::log("-- InputKeybordDataBox wordReflesh: no player record --");
        _isNgWord = false;
        return false;
    }
    const Player::PlayerParam& param = player->playerParam;
    // Without a replacement the kept text stays as typed and only the flag is cleared.
    if (!param.replaced) {
        _isNgWord = false;
        return false;
    }
    engine::log("NG");
    // Only the kept text becomes the filtered word; the edit box is not touched here.
    _inputStringData = param.filter_word;
    engine::log("_inputStringData:%s", _inputStringData.c_str());
    _isNgWord = true;
    return true;
}

void InputKeybordDataBox::editBoxEditingDidBegin(EditBox*) {
    // The callback may close the popup that owns this box; the reference keeps the box alive until
    // the callback returns.
    engine::RefPtr<InputKeybordDataBox> keepAlive(this);
    if (_beginCallback) _beginCallback(this);
}

void InputKeybordDataBox::editBoxEditingDidEnd(EditBox*) {
    engine::RefPtr<InputKeybordDataBox> keepAlive(this);
    if (_endCallback) _endCallback(this);
}

void InputKeybordDataBox::editBoxReturn(EditBox*) {
    // Without an end callback a return does not send a check either. An edit box that reports both
    // an end and a return runs _endCallback for each, but only the return sends the check.
    if (!_endCallback) return;
    engine::RefPtr<InputKeybordDataBox> keepAlive(this);
    sendCheck();
    _endCallback(this);
}

void InputKeybordDataBox::editBoxTextChanged(EditBox*, const std::string& text) {
    engine::RefPtr<InputKeybordDataBox> keepAlive(this);
    _inputStringData = text;
    engine::log("_inputStringData:%s", _inputStringData.c_str());
    // The text is stored even when nobody listens for changes, but the check is sent on each
    // change only for an owner that set _changeCallback.
    if (!_changeCallback) return;
    sendCheck();
    _changeCallback(this);
}
