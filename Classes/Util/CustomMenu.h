#pragma once
// The menu of the game's lists: placed by its own anchor at size 0 x 0 (callers lay out the items), and
// once bound to a scroll view it takes only touches inside the view, shares them with the view, and drops
// its tap as soon as the view scrolls. While a touch moves over an item the item keeps the touch's force;
// a force above kForcePress activates it at once. Owned by its parent; main thread only.
#include <vector>

#include "engine/scene/Menu.h"

namespace engine::ui {
class ScrollView;
}

class CustomMenu : public engine::Menu {
public:
    static constexpr float kForcePress = 3.0f;

    CustomMenu() = default;
    static CustomMenu* create();
    template <typename... Items>
    static CustomMenu* create(engine::MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<engine::MenuItem*>{first, rest...});
    }
    static CustomMenu* createWithItems(engine::MenuItem* first, const std::vector<engine::MenuItem*>& rest);
    static CustomMenu* createWithArray(const std::vector<engine::MenuItem*>& items);
    bool initWithArray(const std::vector<engine::MenuItem*>& items) override;
    std::string getDescription() const override { return "CustomMenu"; }

    // Binds the menu to the view it lives in (not retained): the menu stops swallowing touches and the
    // view's event callback becomes one that cancels the menu's tap whenever the view scrolls.
    void setScrollView(engine::ui::ScrollView* scrollView);
    engine::ui::ScrollView* getScrollView() const { return scrollView_; }
    // Drops the tap in progress, as a scroll of the view does.
    void cancelTap() { onTouchCancelled(nullptr, nullptr); }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

private:
    engine::ui::ScrollView* scrollView_ = nullptr;
};
