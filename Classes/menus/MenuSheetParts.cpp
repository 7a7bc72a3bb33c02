/*
 * Each helper makes one engine object, places it, hands it to the given layer and returns a plain
 * pointer for later changes. Where creation fails the helper returns nullptr before touching the
 * layer, so callers that keep the pointer must allow for null. Positions usually come from
 * fromCentre.
 */
#include "menus/MenuSheetParts.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "ui/MultiResolutionLayer.h"

// Half the visible size plus the offset: on a 750 by 1334 area, (305, 445) gives (680, 1112).
engine::Vec2 MenuSheetParts::fromCentre(float dx, float dy) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    return engine::Vec2(visible.width / 2.0f + dx, visible.height / 2.0f + dy);
}

engine::Sprite* MenuSheetParts::addPicture(MultiResolutionLayer* layer, const std::string& file,
                                           engine::Vec2 at, int z) {
    if (file.empty()) return nullptr;
    engine::Sprite* sprite = engine::Sprite::create(file);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    layer->addChild(sprite, z);
    return sprite;
}

engine::Sprite* MenuSheetParts::addFrame(MultiResolutionLayer* layer, const std::string& frame,
                                         engine::Vec2 at, int z) {
    // Looking the name up first turns a missing frame into a log line and nullptr before any
    // sprite is requested.
    if (!engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame)) {
        engine::log("MenuSheetParts: no sprite frame %s", frame.c_str());
        return nullptr;
    }
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
    if (!sprite) return nullptr;
    sprite->setPosition(at);
    layer->addChild(sprite, z);
    return sprite;
}

engine::Label* MenuSheetParts::addLabel(MultiResolutionLayer* layer, const std::string& text, float size,
                                        engine::Vec2 at, int z, float anchorX) {
    engine::Label* label = engine::Label::createWithSystemFont(text, kFont, size);
    if (!label) return nullptr;
    label->setTextColor(engine::Color4B(0, 0, 0, 255));
    label->setAnchorPoint(engine::Vec2(anchorX, 0.5f));
    label->setPosition(at);
    layer->addChild(label, z);
    return label;
}

engine::MenuItemImage* MenuSheetParts::addImageButton(MultiResolutionLayer* layer, const std::string& normal,
                                                      const std::string& pressed, engine::Vec2 at, int z,
                                                      const std::function<void()>& onTap) {
    // The lambda keeps its own copy of onTap, so the caller may pass a temporary.
    engine::MenuItemImage* item =
        engine::MenuItemImage::create(normal, pressed, [onTap](engine::Ref*) { onTap(); });
    if (!item) return nullptr;
    item->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    item->setPosition(at);
    engine::Menu* menu = engine::Menu::create();
    menu->addChild(item);
    // With the menu at the origin, the item's position reads directly as a layer position. The
    // layer owns the menu, and the menu owns the returned item.
    menu->setPosition(0.0f, 0.0f);
    layer->addChild(menu, z);
    return item;
}
