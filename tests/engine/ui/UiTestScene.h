#pragma once
// A running scene under the headless driver, for widget tests: nodes added to `root()` are live and
// take real touches injected through `driver`.
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"
#include "engine/ui/Widget.h"

namespace tarvessa_test {

class UiTestScene {
public:
    UiTestScene() {
        scene_ = engine::Scene::create();
        driver.runScene(scene_);
        driver.step();
    }
    engine::Scene* root() const { return scene_; }

    engine::testing::Driver driver;

private:
    engine::Scene* scene_ = nullptr;
};

// The touch events a widget raised, as "began", "moved", "ended", "cancelled".
inline engine::ui::Widget::TouchCallback recordTouches(std::vector<std::string>& out) {
    return [&out](engine::Ref*, engine::ui::Widget::TouchEventType type) {
        static const char* const kNames[] = {"began", "moved", "ended", "cancelled"};
        out.push_back(kNames[static_cast<int>(type)]);
    };
}

// A widget of `size` whose lower-left corner sits at `origin` in world space (its parent at the origin).
template <typename W>
W* placed(W* widget, engine::Node* parent, const engine::Vec2& origin, const engine::Size& size) {
    widget->setAnchorPoint(engine::Vec2::ANCHOR_BOTTOM_LEFT);
    widget->ignoreContentAdaptWithSize(false);
    widget->setContentSize(size);
    widget->setPosition(origin);
    parent->addChild(widget);
    return widget;
}

}  // namespace tarvessa_test
