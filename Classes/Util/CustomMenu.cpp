/*
 * Builds an engine menu from a list of items and filters its touches before the base class sees
 * them. The create functions all end in createWithArray(), which allocates the menu and runs
 * initWithArray(). After setScrollView() a touch must begin inside the view, and each scroll event
 * cancels the tap through cancelTap(). The base class's state_ decides whether a later move, end
 * or cancel still counts.
 */
#include "Util/CustomMenu.h"

#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/ui/ScrollView.h"

CustomMenu* CustomMenu::create() {
    return createWithArray({});
}

CustomMenu* CustomMenu::createWithItems(engine::MenuItem* first, const std::vector<engine::MenuItem*>& rest) {
    std::vector<engine::MenuItem*> items{first};
    items.insert(items.end(), rest.begin(), rest.end());
    return createWithArray(items);
}

CustomMenu* CustomMenu::createWithArray(const std::vector<engine::MenuItem*>& items) {
    auto* menu = new CustomMenu();
    if (menu->initWithArray(items)) {
        menu->autorelease();
        return menu;
    }
    // autorelease() has not been called on this path, so the failed menu is deleted directly.
    delete menu;
    return nullptr;
}

bool CustomMenu::initWithArray(const std::vector<engine::MenuItem*>& items) {
    if (!engine::Layer::init()) return false;
    enabled_ = true;
    setIgnoreAnchorPointForPosition(false);
    setContentSize(engine::Size::ZERO);
    int z = 0;
    for (engine::MenuItem* item : items) {
        if (item) addChild(item, z);
        // A null item is skipped but still uses up its z order: items A, null, B get A at 0 and B
        // at 2.
        ++z;
    }
    state_ = State::WAITING;
    selectedItem_ = nullptr;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    installTouchListener(true);
    return true;
}

void CustomMenu::setScrollView(engine::ui::ScrollView* scrollView) {
    scrollView_ = scrollView;
    if (touchListener_) touchListener_->setSwallowTouches(false);
    if (!scrollView) return;
    scrollView->addEventListener([this](engine::Ref*, engine::ui::ScrollView::EventType type) {
        if (type == engine::ui::ScrollView::EventType::SCROLLING) cancelTap();
    });
}

bool CustomMenu::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (scrollView_) {
        // The view's rectangle in world space: its lower-left corner and its size.
        engine::Rect view(scrollView_->convertToWorldSpace(engine::Vec2::ZERO),
                          scrollView_->getContentSize());
        if (!view.containsPoint(touch->getLocation())) return false;
    }
    return Menu::onTouchBegan(touch, event);
}

void CustomMenu::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    // A scroll may have cancelled the tap while the finger is still down; such moves must not
    // select an item again.
    if (state_ != State::TRACKING_TOUCH) return;
    selectItem(getItemForTouch(touch));
    if (!selectedItem_) return;
    selectedItem_->setForce(touch->getForce());
    // A hard press takes the same path as lifting the finger: a force of 3.0 does nothing yet, 3.5
    // ends the touch here.
    if (touch->getForce() > kForcePress) onTouchEnded(touch, event);
}

void CustomMenu::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    if (state_ == State::TRACKING_TOUCH) Menu::onTouchEnded(touch, event);
}

void CustomMenu::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    // cancelTap() comes here with a null touch and event on each scroll event, whether or not a
    // tap is in progress; the state check drops the calls that have nothing to cancel.
    if (state_ == State::TRACKING_TOUCH) Menu::onTouchCancelled(touch, event);
}
