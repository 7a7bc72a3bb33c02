/*
 * Shows one of up to three child images according to the item's enabled and pressed state. The
 * image setters go through replaceImage(), which swaps the child and then calls
 * updateImagesVisibility(); the state methods update the base flag first and call the same method,
 * so the visible image follows both kinds of change.
 */
#include "engine/scene/MenuItemImage.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {

namespace {

Node* spriteOrNull(const std::string& file) {
    return file.empty() ? nullptr : Sprite::create(file);
}

}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const Callback& callback) {
    return create(normal, selected, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normal, const std::string& selected,
                                     const std::string& disabled, const Callback& callback) {
    return createAutoreleased<MenuItemImage>(normal, selected, disabled, callback);
}

bool MenuItemImage::init(const std::string& normal, const std::string& selected, const std::string& disabled,
                         const Callback& callback) {
    if (!MenuItem::init()) return false;
    setCallback(callback);
    setNormalImage(spriteOrNull(normal));
    setSelectedImage(spriteOrNull(selected));
    setDisabledImage(spriteOrNull(disabled));
    return true;
}

// `slot` is a reference to one of the three member pointers, so assigning it updates the item. A
// null image empties the slot; passing the current one changes nothing, which avoids removing a
// node that is about to be added again.
void MenuItemImage::replaceImage(Node*& slot, Node* image) {
    if (image == slot) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
        image->setPosition(Vec2::ZERO);
        addChild(image);
    }
    updateImagesVisibility();
}

void MenuItemImage::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // The normal image sets the item's size and hence its touch area; clearing it keeps the last
    // size.
    if (normal_) setContentSize(normal_->getContentSize());
}

void MenuItemImage::setSelectedImage(Node* image) {
    replaceImage(selected_, image);
}

void MenuItemImage::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) {
    if (frame) setNormalImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    if (frame) setSelectedImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    if (frame) setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

void MenuItemImage::selected() {
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemImage::updateImagesVisibility() {
    // Normal is the fallback: a disabled item without a disabled image shows it even while
    // pressed. With no fallback image either, the others are hidden.
    Node* shown = normal_;
    if (!isEnabled() && disabled_) shown = disabled_;
    if (isEnabled() && isSelected() && selected_) shown = selected_;
    for (Node* image : {normal_, selected_, disabled_}) {
        if (image) image->setVisible(image == shown);
    }
}

}  // namespace engine
