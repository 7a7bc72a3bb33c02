/*
 * Builds a check box and flips its state on a tap. Creation runs the base setup first, then loads
 * both pictures and adapts the size; later, handleRelease changes selected_ and reports the new
 * state.
 */
#include "engine/ui/CheckBox.h"

#include "engine/base/RefPtr.h"

namespace engine::ui {

CheckBox* CheckBox::create() {
    return createAutoreleased<CheckBox>();
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross, TextureResType type) {
    return createAutoreleased<CheckBox>(background, cross, type);
}

bool CheckBox::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

bool CheckBox::init(const std::string& background, const std::string& cross, TextureResType type) {
    if (!init()) return false;
    loadTextures(background, cross, type);
    return true;
}

void CheckBox::loadTextures(const std::string& background, const std::string& cross, TextureResType type) {
    background_.load(background, type);
    cross_.load(cross, type);
    adaptSizeToPicture();
}

void CheckBox::handleRelease(Touch* touch, bool tapped) {
    if (!tapped) return;
    selected_ = !selected_;
    if (!eventCallback_) return;
    // The callback may drop the last other reference to this box or replace eventCallback_, so
    // both the box and a copy of the function are held during the call.
    RefPtr<CheckBox> keepAlive(this);
    EventCallback callback = eventCallback_;
    callback(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
}

}  // namespace engine::ui
