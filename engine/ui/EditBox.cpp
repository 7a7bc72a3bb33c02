/*
 * Runs the text editing session of a box without a real keyboard. The file-wide editingBox and
 * each box's editing_ flag change together: openKeyboard sets them, and finishEditing, reached
 * from pressReturn and closeKeyboard, clears them. Typed text passes through accepts and the
 * length limit before it joins text_. Delegate calls come after the state change they report, with
 * the box kept alive, since a delegate may release it.
 */
#include "engine/ui/EditBox.h"

#include <string_view>

#include "engine/base/RefPtr.h"
#include "engine/base/TextMetrics.h"

namespace engine::ui {

namespace {

EditBox* editingBox = nullptr;

// Writes one code point as one to four UTF-8 bytes. U+20AC takes the three-byte branch: 0xE2,
// 0x82, 0xAC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xc0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xe0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (c & 0x3f));
    }
}

bool isDigit(char32_t c) {
    return c >= U'0' && c <= U'9';
}

}  // namespace

EditBox::~EditBox() {
    // Leaves no dangling pointer for getEditingBox; the delegate hears nothing of a box destroyed
    // while editing.
    if (editingBox == this) editingBox = nullptr;
}

EditBox* EditBox::create(const Size& size, const std::string& background, TextureResType type) {
    return createAutoreleased<EditBox>(size, background, type);
}

bool EditBox::init(const Size& size, const std::string& background, TextureResType type) {
    if (!Widget::init()) return false;
    // The background is a nine-patch: its frame keeps its width at any box size.
    background_.setScale9(true);
    background_.load(background, type);
    // The size comes from the caller, not from the background picture.
    setContentSize(size);
    setTouchEnabled(true);
    return true;
}

void EditBox::setFont(const std::string& name, float size) {
    fontName_ = name;
    fontSize_ = size;
}

void EditBox::setPlaceholderFont(const std::string& name, float size) {
    placeholderFontName_ = name;
    placeholderFontSize_ = size;
}

EditBox* EditBox::getEditingBox() {
    return editingBox;
}

void EditBox::handleRelease(Touch* touch, bool tapped) {
    if (tapped) openKeyboard();
}

void EditBox::openKeyboard() {
    if (editing_) return;
    RefPtr<EditBox> keepAlive(this);
    if (editingBox) editingBox->closeKeyboard();
    editing_ = true;
    editingBox = this;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

bool EditBox::accepts(char32_t c) const {
    switch (inputMode_) {
        case InputMode::ANY:
            return true;
        case InputMode::NUMERIC:
            return isDigit(c);
        case InputMode::DECIMAL:
            return isDigit(c) || c == U'.';
        case InputMode::PHONE_NUMBER:
            return isDigit(c) || c == U'+' || c == U'*' || c == U'#';
        // EMAIL_ADDRESS, URL and SINGLE_LINE end up here; only line breaks are refused, the format
        // is not checked.
        default:
            return c != U'\n' && c != U'\r';
    }
}

void EditBox::typeText(const std::string& text) {
    RefPtr<EditBox> keepAlive(this);
    openKeyboard();
    // The delegate may have closed the keyboard again from its began call.
    if (!editing_) return;
    size_t length = TextMetrics::decodeUtf8(text_).size();
    std::string added;
    for (char32_t c : TextMetrics::decodeUtf8(text)) {
        // The limit counts code points, not bytes, and refused characters do not use it up. In
        // NUMERIC mode with limit 4 and text "ab", typing "1x23" adds "12".
        if (maxLength_ > 0 && length >= static_cast<size_t>(maxLength_)) break;
        if (!accepts(c)) continue;
        appendUtf8(added, c);
        ++length;
    }
    if (added.empty()) return;
    text_ += added;
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::deleteBackward() {
    if (!editing_ || text_.empty()) return;
    // For "aé" the bytes are 61 C3 A9: end starts at 2, steps back over A9 to 1, and the erase
    // leaves "a".
    size_t end = text_.size() - 1;
    // Back over the continuation bytes of the last character.
    while (end > 0 && (static_cast<unsigned char>(text_[end]) & 0xc0) == 0x80) --end;
    text_.erase(end);
    RefPtr<EditBox> keepAlive(this);
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

void EditBox::pressReturn() {
    finishEditing(true);
}

void EditBox::closeKeyboard() {
    finishEditing(false);
}

void EditBox::finishEditing(bool returnKey) {
    if (!editing_) return;
    RefPtr<EditBox> keepAlive(this);
    editing_ = false;
    if (editingBox == this) editingBox = nullptr;
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
    // delegate_ is read again because the ended call may have cleared it.
    if (returnKey && delegate_) delegate_->editBoxReturn(this);
}

}  // namespace engine::ui
