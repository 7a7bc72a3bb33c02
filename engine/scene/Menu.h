#pragma once
// A layer of menu items that tracks one touch at a time: a touch that begins on an enabled, visible
// item selects it (state TRACKING_TOUCH); moving selects the item under the touch; the release
// activates the selected item, a cancel only unselects it. Items added at creation get their index as
// local z-order. The menu is design-sized, centred on the view, and its position ignores the anchor.
// Owned by its parent; the items by the menu. Main thread only.
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {

class EventListenerTouchOneByOne;

class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };
    static constexpr float kDefaultPadding = 5.0f;

    Menu() = default;
    static Menu* create();
    static Menu* createWithItem(MenuItem* item);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    template <typename... Items>
    static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray(std::vector<MenuItem*>{first, rest...});
    }
    ~Menu() override;
    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);
    std::string getDescription() const override { return "Menu"; }

    // Stacks the children top to bottom (or left to right) around the menu's origin, `padding` apart.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
    void alignItemsVerticallyWithPadding(float padding);
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(kDefaultPadding); }
    void alignItemsHorizontallyWithPadding(float padding);

    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_.get(); }
    // The topmost enabled, visible item whose rectangle holds the touch; nullptr when none.
    MenuItem* getItemForTouch(const Touch* touch) const;

    // The menu's own one-by-one listener (swallowing), registered at scene-graph priority.
    EventListenerTouchOneByOne* getTouchListener() const { return touchListener_; }
    void setSwallowsTouches(bool swallow);

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    // `touch` may be null (a scroll view cancelling the tap).
    void onTouchCancelled(Touch* touch, Event* event) override;

protected:
    // Creates and registers the menu's listener with the four handlers above (replacing an earlier one).
    void installTouchListener(bool swallow);
    void selectItem(MenuItem* item);

    State state_ = State::WAITING;
    RefPtr<MenuItem> selectedItem_;
    bool enabled_ = false;
    EventListenerTouchOneByOne* touchListener_ = nullptr;
};

}  // namespace engine
