// The popups as their owners compose them from several screens (the window, its button screens, the
// quantity chooser's slider), each at its open pose on a 750 x 1334 phone view: every touch-enabled
// widget that shows lies on the view, and no two overlap unless one is a full-screen background panel
// or contains the other. The screens alone are checked by tests/ui/builder/ScreenPlacementTest.cpp.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"
#include "support/PopupTiming.h"
#include "ui/DialogLayer.h"
#include "ui/PopUpLayer.h"
#include "ui/SelectNumPopLayer.h"
#include "ui/SortPopUpLayer.h"
#include "ui/support/UiTestSupport.h"

namespace uitest {
namespace {

using engine::Rect;
using engine::testing::Driver;

constexpr Rect kView{0.0f, 0.0f, 750.0f, 1334.0f};
constexpr float kSlack = 0.5f;
constexpr int kOpenFrames = testsupport::kPopupOpenFrames;

std::string text(const Rect& r) {
    char out[128];
    std::snprintf(out, sizeof out, "(%g, %g)-(%g, %g)", static_cast<double>(r.getMinX()),
                  static_cast<double>(r.getMinY()), static_cast<double>(r.getMaxX()),
                  static_cast<double>(r.getMaxY()));
    return out;
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
           inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.getMinX() + kSlack < b.getMaxX() && b.getMinX() + kSlack < a.getMaxX() &&
           a.getMinY() + kSlack < b.getMaxY() && b.getMinY() + kSlack < a.getMaxY();
}

bool contains(const engine::Node* outer, const engine::Node* inner) {
    for (const engine::Node* n = inner->getParent(); n; n = n->getParent()) {
        if (n == outer) return true;
    }
    return false;
}

// Where the shown touch-enabled widgets under `root` break the rules, one line per fault.
std::vector<std::string> faults(const engine::Node* root) {
    std::vector<const engine::Node*> found;
    std::vector<const engine::Node*> pending{root};
    while (!pending.empty()) {
        const engine::Node* node = pending.back();
        pending.pop_back();
        auto* widget = dynamic_cast<const engine::ui::Widget*>(node);
        if (widget && widget->isTouchEnabled() && widget->isEnabled() && widget->isVisibleInTree())
            found.push_back(node);
        pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
    }
    auto name = [](const engine::Node* n) { return Driver::pathOf(n) + " " + text(Driver::worldRect(n)); };
    std::vector<std::string> lines;
    for (const engine::Node* n : found) {
        if (!inside(Driver::worldRect(n), kView)) lines.push_back(name(n) + " lies off the view");
    }
    for (size_t i = 0; i < found.size(); ++i) {
        for (size_t j = i + 1; j < found.size(); ++j) {
            const Rect a = Driver::worldRect(found[i]);
            const Rect b = Driver::worldRect(found[j]);
            if ((inside(kView, a) && inside(a, kView)) || (inside(kView, b) && inside(b, kView))) continue;
            if (contains(found[i], found[j]) || contains(found[j], found[i])) continue;
            if (overlaps(a, b)) lines.push_back(name(found[i]) + " overlaps " + name(found[j]));
        }
    }
    return lines;
}

std::string report(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += "\n  " + line;
    return out;
}

class PopupPlacementTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        launch();
    }
    // Opens the popup on the current scene's UI layer, checks it and takes it off again.
    void check(const std::string& what, engine::Node* popup) {
        current()->addChildUi(popup);
        driver().step(kOpenFrames);
        const std::vector<std::string> lines = faults(popup);
        EXPECT_TRUE(lines.empty()) << what << ":" << report(lines);
        popup->removeFromParent();
        driver().step();
    }
};

TEST_F(PopupPlacementTest, EveryPopupsButtonsLieOnTheViewAndApart) {
    const std::vector<std::string> labels = {"いいえ", "はい", "ほか"};
    for (size_t n = 1; n <= 3; ++n) {
        engine::RefPtr<DialogLayer> dialog = engine::createAutoreleased<DialogLayer>();
        dialog->setData("題名", {"一"}, std::vector<std::string>(labels.begin(), labels.begin() + n), {});
        check("dialog with " + std::to_string(n) + " buttons", dialog.get());
    }
    for (int type = 0; type <= 6; ++type) {
        for (size_t n = 1; n <= 3; ++n) {
            engine::RefPtr<PopUpLayer> popup = engine::createAutoreleased<PopUpLayer>();
            popup->setData(type, {"題名", "本文一", "本文二"}, {10, 11, 12, 13, 14}, {100, 101, 102, 103},
                           {2, 1, 0}, std::vector<std::string>(labels.begin(), labels.begin() + n), {});
            check("popup type " + std::to_string(type) + " with " + std::to_string(n) + " buttons",
                  popup.get());
        }
    }
    for (size_t options : {1u, 4u, 6u}) {
        engine::RefPtr<SortPopUpLayer> sort = engine::createAutoreleased<SortPopUpLayer>();
        std::vector<int> ids;
        std::vector<std::string> names;
        for (size_t i = 0; i < options; ++i) {
            ids.push_back(static_cast<int>(10 + i));
            names.push_back("並び" + std::to_string(i));
        }
        sort->setData("ソート", ids, names, nullptr);
        check("sort chooser with " + std::to_string(options) + " options", sort.get());
    }
    for (int mode : {SelectNumPopLayer::BUY, SelectNumPopLayer::SELL}) {
        giveItem(kShopItem, 5);
        engine::RefPtr<SelectNumPopLayer> chooser = engine::createAutoreleased<SelectNumPopLayer>();
        chooser->setParam(kShopItem, mode, 0, 5);
        check("quantity chooser in mode " + std::to_string(mode), chooser.get());
    }
}

}  // namespace
}  // namespace uitest
