#pragma once
// A list container: wraps an engine scroll view of the given view size around a CustomMenu, sized for a
// number of rows (or columns), top-aligned (right-aligned) when the content is shorter than the view.
// Every menu bound through it keeps having its tap dropped when the view scrolls, also after scroll
// callbacks are set. Owned by its parent; main thread only.
#include <functional>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace engine::ui {
class ScrollView;
}
class CustomMenu;

class CustomScrollNode : public engine::Node {
public:
    using Callback = std::function<void(CustomScrollNode* node)>;

    static CustomScrollNode* create();
    std::string getDescription() const override { return "CustomScrollNode"; }

    // Only the position's vertical coordinate is applied.
    void initialize(const engine::Vec2& position, const engine::Size& viewSize);

    void setScrollHeight(CustomMenu* menu, int contentHeight);
    void setScrollHeight(CustomMenu* menu, int rows, int rowHeight, int gap);
    void setScrollWidth(CustomMenu* menu, int contentWidth);
    void setScrollWidth(CustomMenu* menu, int columns, int columnWidth, int gap);
    // Resizes an existing vertical list and places its menu again; nothing before a list exists.
    void updateScrollHeight(CustomMenu* menu, int contentHeight);
    void updateScrollHeight(CustomMenu* menu, int rows, int rowHeight, int gap);
    // Binds further menus (the rows of a grid) to the same view.
    void setSubMenu(const std::vector<CustomMenu*>& menus);
    void setScrollCallback(const Callback& toTop, const Callback& toBottom, const Callback& toLeft,
                           const Callback& toRight, const Callback& scrolling);

    void scrollToPercentHorizontal(float percent, float seconds, bool withEasing);
    void IsTouch(bool enabled);
    void setIsScrollBar(bool shown);

    engine::ui::ScrollView* getScrollView() const { return scrollView_; }

private:
    enum class Axis { VERTICAL, HORIZONTAL };
    void build(CustomMenu* menu, int content, Axis axis);
    void placeMenu(CustomMenu* menu, int content, Axis axis);
    void bind(CustomMenu* menu);
    // The view's one event callback: drops the taps of the bound menus and runs the five callbacks.
    void installEventCallback();

    engine::Vec2 position_;
    engine::Size viewSize_;
    engine::ui::ScrollView* scrollView_ = nullptr;
    Callback toTop_, toBottom_, toLeft_, toRight_, scrolling_;
    std::vector<engine::RefPtr<CustomMenu>> menus_;
};
