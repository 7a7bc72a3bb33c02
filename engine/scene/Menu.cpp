/*
 * Turns one touch at a time into selection and activation of child items. Initialising places the
 * menu, adds the items and registers a listener whose handlers drive state_ and selectedItem_:
 * began hit-tests and starts tracking, moved reselects, ended or cancelled returns to WAITING.
 * While tracking, selectedItem_ is null when the touch has moved off the items. The align methods
 * lay the children out around the origin.
 */
#include "engine/scene/Menu.h"

#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"

namespace engine {

Menu::~Menu() {
    if (touchListener_) {
        // The listener's handlers capture a raw this, so it is unregistered before the menu's
        // reference to it is released.
        if (EventDispatcher* dispatcher = getEventDispatcher())
            dispatcher->removeEventListener(touchListener_);
        touchListener_->release();
    }
}

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithItem(MenuItem* item) {
    return createWithArray({item});
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    delete menu;
    return nullptr;
}

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    enabled_ = true;
    Size winSize = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(winSize);
    // With the anchor ignored, the node origin lies at the view centre, so a child at (0, 0)
    // appears there.
    setPosition(winSize.width / 2.0f, winSize.height / 2.0f);
    int z = 0;
    for (MenuItem* item : items) {
        if (item) addChild(item, z);
        // Counts null entries too: {a, null, b} gives a z-order 0 and b 2.
        ++z;
    }
    state_ = State::WAITING;
    selectedItem_ = nullptr;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    installTouchListener(true);
    return true;
}

void Menu::installTouchListener(bool swallow) {
    EventDispatcher* dispatcher = getEventDispatcher();
    if (touchListener_) {
        if (dispatcher) dispatcher->removeEventListener(touchListener_);
        touchListener_->release();
    }
    touchListener_ = EventListenerTouchOneByOne::create();
    // Held for touchListener_, a raw pointer; the destructor or the next install releases it.
    touchListener_->retain();
    touchListener_->setSwallowTouches(swallow);
    touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    if (dispatcher) dispatcher->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Menu::setSwallowsTouches(bool swallow) {
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starts at -padding because n children have n - 1 gaps. Heights 20 and 30 with padding 5 give
    // 55, so the centres land at 17.5 and -12.5; this relies on children anchored in their middle.
    float height = -padding;
    for (Node* child : getChildren()) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2.0f;
    for (Node* child : getChildren()) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(0.0f, y - h / 2.0f);
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* child : getChildren()) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : getChildren()) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(x + w / 2.0f, 0.0f);
        x += w + padding;
    }
}

MenuItem* Menu::getItemForTouch(const Touch* touch) const {
    if (!touch) return nullptr;
    Vec2 location = touch->getLocation();
    const std::vector<Node*>& children = getChildren();
    // Runs from the last child back, so the topmost wins; a disabled or hidden item is passed over
    // and one beneath it can still be hit.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(location);
        const Size& size = item->getContentSize();
        if (Rect(0.0f, 0.0f, size.width, size.height).containsPoint(local)) return item;
    }
    return nullptr;
}

void Menu::selectItem(MenuItem* item) {
    // Moves within one item return here, so selected() is not repeated.
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = item;
    if (item) item->selected();
}

bool Menu::onTouchBegan(Touch* touch, Event* event) {
    // Returning false leaves the touch unclaimed; a second touch during tracking is turned away
    // here too.
    if (state_ != State::WAITING || !enabled_ || !isVisibleInTree()) return false;
    MenuItem* item = getItemForTouch(touch);
    if (!item) return false;
    state_ = State::TRACKING_TOUCH;
    selectItem(item);
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event) {
    if (state_ != State::TRACKING_TOUCH) return;
    selectItem(getItemForTouch(touch));
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    if (state_ != State::TRACKING_TOUCH) return;
    // The item's callback may remove the menu or the item.
    RefPtr<Menu> keepAlive(this);
    RefPtr<MenuItem> item = selectedItem_;
    // State is cleared before the callback runs, so it finds the menu WAITING with nothing
    // selected; the local reference keeps the item alive.
    selectedItem_ = nullptr;
    state_ = State::WAITING;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::onTouchCancelled(Touch* touch, Event* event) {
    if (state_ != State::TRACKING_TOUCH) return;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    state_ = State::WAITING;
}

}  // namespace engine
