// The popups as their owners compose them from several screens (the window, its button screens, the
// quantity chooser's slider), each at its open pose on a 750 x 1334 phone view: every touch-enabled
// widget that shows lies on the view, and no two overlap unless one is a full-screen background panel
// or contains the other. The screens alone are checked by tests/ui/builder/ScreenPlacementTest.cpp.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"
#include "startup/FirstActionLayer.h"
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

bool shows(const engine::Node* node) {
    if (!node->isVisibleInTree()) return false;
    if (auto* text = dynamic_cast<const engine::ui::Text*>(node)) return !text->getString().empty();
    if (auto* figure = dynamic_cast<const engine::ui::TextBMFont*>(node)) return !figure->getString().empty();
    return dynamic_cast<const engine::ui::Button*>(node) != nullptr;
}

// Where the rows of each shown window under `root` break the rules, one line per fault: every shown text,
// figure and button of the window's layout (the button screens in its holders included) lies inside the
// window's picture, and no two overlap; a caption (a text beside a button in its button screen) lies on its
// button instead. A popup that shows no window is a fault.
std::vector<std::string> windowFaults(const engine::Node* root) {
    std::vector<const engine::Node*> windows;
    std::vector<const engine::Node*> pending{root};
    while (!pending.empty()) {
        const engine::Node* node = pending.back();
        pending.pop_back();
        if (node->getName() == "Image_window" && node->isVisibleInTree()) windows.push_back(node);
        pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
    }
    auto name = [](const engine::Node* n) { return Driver::pathOf(n) + " " + text(Driver::worldRect(n)); };
    std::vector<std::string> lines;
    if (windows.empty()) lines.push_back("no window shows");
    for (const engine::Node* window : windows) {
        const Rect frame = Driver::worldRect(window);
        if (!inside(frame, kView)) lines.push_back("the window " + name(window) + " lies off the view");
        std::vector<const engine::Node*> rows;
        pending.assign(window->getParent()->getChildren().begin(), window->getParent()->getChildren().end());
        while (!pending.empty()) {
            const engine::Node* node = pending.back();
            pending.pop_back();
            if (shows(node)) rows.push_back(node);
            pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
        }
        auto buttonBeside = [](const engine::Node* n) -> const engine::Node* {
            if (dynamic_cast<const engine::ui::Button*>(n)) return nullptr;
            for (const engine::Node* sibling : n->getParent()->getChildren()) {
                if (dynamic_cast<const engine::ui::Button*>(sibling) && sibling->isVisibleInTree())
                    return sibling;
            }
            return nullptr;
        };
        std::vector<const engine::Node*> apart;
        for (const engine::Node* n : rows) {
            const Rect r = Driver::worldRect(n);
            if (!inside(r, frame)) lines.push_back(name(n) + " lies off the window " + text(frame));
            if (const engine::Node* button = buttonBeside(n)) {
                if (!inside(r, Driver::worldRect(button)))
                    lines.push_back(name(n) + " lies off its button " + name(button));
            } else {
                apart.push_back(n);
            }
        }
        // A figure's two layers (NAME_a, its edge, under NAME_b, its face) are one figure.
        auto layers = [](const engine::Node* a, const engine::Node* b) {
            const std::string& x = a->getName();
            const std::string& y = b->getName();
            return a->getParent() == b->getParent() && x.size() == y.size() && x.size() > 2 &&
                   x.compare(0, x.size() - 1, y, 0, y.size() - 1) == 0 && x[x.size() - 2] == '_';
        };
        for (size_t i = 0; i < apart.size(); ++i) {
            for (size_t j = i + 1; j < apart.size(); ++j) {
                if (layers(apart[i], apart[j])) continue;
                if (overlaps(Driver::worldRect(apart[i]), Driver::worldRect(apart[j])))
                    lines.push_back(name(apart[i]) + " overlaps " + name(apart[j]));
            }
        }
    }
    return lines;
}

// Where the confirmation's shown figure groups under `root` do not read as lines, one line per fault. Each
// group lists its children in reading order; the shown ones stand in one line (their heights overlap), left
// to right, none over the next. A pair group's arrow (Image_02, between the figure before and the figure
// after) shows a picture.
std::vector<std::string> figureFaults(const engine::Node* root) {
    static const std::vector<std::string> kPair = {"Image_01", "BMFont_01", "Image_02", "BMFont_02"};
    static const std::vector<std::string> kTriple = {"Image_01",  "BMFont_01", "Image_02",
                                                     "BMFont_02", "Image_03",  "BMFont_03"};
    auto name = [](const engine::Node* n) { return Driver::pathOf(n) + " " + text(Driver::worldRect(n)); };
    std::vector<std::string> lines;
    int groups = 0;
    std::vector<const engine::Node*> pending{root};
    while (!pending.empty()) {
        const engine::Node* node = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
        const engine::Node* window = node->getParent();
        if (!window || window->getName() != "Panel_01" || !node->isVisibleInTree()) continue;
        const std::string& group = node->getName();
        if (group != "Panel_02" && group != "Panel_03" && group != "Panel_04") continue;
        ++groups;
        const std::vector<std::string>& order = group == "Panel_04" ? kTriple : kPair;
        std::vector<const engine::Node*> line;
        for (const std::string& child : order) {
            const engine::Node* n = node->getChildByName(child);
            if (!n) {
                lines.push_back(Driver::pathOf(node) + " has no " + child);
            } else if (n->isVisibleInTree()) {
                line.push_back(n);
            }
        }
        for (size_t i = 0; i + 1 < line.size(); ++i) {
            const Rect a = Driver::worldRect(line[i]);
            const Rect b = Driver::worldRect(line[i + 1]);
            if (a.getMaxY() <= b.getMinY() + kSlack || b.getMaxY() <= a.getMinY() + kSlack)
                lines.push_back(name(line[i]) + " is not on one line with " + name(line[i + 1]));
            if (a.getMaxX() > b.getMinX() + kSlack)
                lines.push_back(name(line[i]) + " does not stand left of " + name(line[i + 1]));
        }
        if (group == "Panel_04") continue;
        auto* arrow = dynamic_cast<const engine::ui::ImageView*>(node->getChildByName("Image_02"));
        if (arrow && arrow->isVisibleInTree() &&
            (arrow->getPicture().isEmpty() || arrow->getPicture().isMissing()))
            lines.push_back(name(arrow) + " shows no arrow");
    }
    if (groups == 0) lines.push_back("no figure group shows");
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
    void check(const std::string& what, engine::Node* popup,
               const std::function<std::vector<std::string>(const engine::Node*)>& rules = faults) {
        current()->addChildUi(popup);
        driver().step(kOpenFrames);
        const std::vector<std::string> lines = rules(popup);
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

TEST_F(PopupPlacementTest, EveryPopupsRowsStandInItsWindowAndApart) {
    // The popups as their owners fill them, with texts as long as the game's: each shows its window, and
    // its title, lines, figures and buttons stand inside it, none over another.
    const std::vector<std::string> labels = {"キャンセル", "ダイヤを使う", "アイテムを使う"};
    for (size_t n = 1; n <= 3; ++n) {
        engine::RefPtr<DialogLayer> dialog = engine::createAutoreleased<DialogLayer>();
        dialog->setData("通信エラー", {"サーバーとの通信に失敗しました", "もう一度お試しください"},
                        std::vector<std::string>(labels.begin(), labels.begin() + n), {});
        check("dialog with " + std::to_string(n) + " buttons", dialog.get(), windowFaults);
    }
    for (int type = 0; type <= 6; ++type) {
        for (size_t n = 1; n <= 3; ++n) {
            engine::RefPtr<PopUpLayer> popup = engine::createAutoreleased<PopUpLayer>();
            popup->setData(
                type,
                {"コンティニュー", "ダイヤ5個でコンティニューしますか？", "ライフ10とマナ50%で復活します"},
                {10, 11, 12, 13, 14}, {5, 120, 3, 1}, {2, 1, 0},
                std::vector<std::string>(labels.begin(), labels.begin() + n), {});
            check("confirmation type " + std::to_string(type) + " with " + std::to_string(n) + " buttons",
                  popup.get(), windowFaults);
        }
    }
    {
        // A guide's speech window (the first defeat's over the continue offer): its four lines on the
        // button that takes the tap anywhere on it.
        engine::RefPtr<FirstActionLayer> guide = engine::createAutoreleased<FirstActionLayer>();
        guide->initParam(0, 0, 0,
                         {"コンティニューで つづきから", "あそべるよ", "ダイヤやアイテムをつかうと",
                          "ボーナスも もらえるよ"});
        check("guide", guide.get(), windowFaults);
    }
    for (size_t options : {1u, 4u, 7u}) {
        engine::RefPtr<SortPopUpLayer> sort = engine::createAutoreleased<SortPopUpLayer>();
        std::vector<int> ids;
        std::vector<std::string> names;
        for (size_t i = 0; i < options; ++i) {
            ids.push_back(static_cast<int>(10 + i));
            names.push_back("入手した順" + std::to_string(i));
        }
        sort->setData("並びかえ", ids, names, nullptr);
        check("sort chooser with " + std::to_string(options) + " options", sort.get(), windowFaults);
    }
    for (int mode : {SelectNumPopLayer::BUY, SelectNumPopLayer::SELL}) {
        giveItem(kShopItem, 5);
        engine::RefPtr<SelectNumPopLayer> chooser = engine::createAutoreleased<SelectNumPopLayer>();
        chooser->setParam(kShopItem, mode, 0, 5);
        check("quantity chooser in mode " + std::to_string(mode), chooser.get(), windowFaults);
    }
}

TEST_F(PopupPlacementTest, EveryConfirmationsFiguresReadOneLineEach) {
    // Every layout of the confirmation as the owners fill it: the life limit's (D) and the continue
    // offer's pairs read icon, before, arrow, after; the three rewards (C) each beside their icon.
    for (int type = 0; type <= 6; ++type) {
        engine::RefPtr<PopUpLayer> popup = engine::createAutoreleased<PopUpLayer>();
        popup->setData(type, {"購入確認", "ライフ上限をアップしますか？", ""}, {4, 0, 0, 0, 0},
                       {80, 85, 12345, 12340}, {2, 1, 0}, {"いいえ", "はい"}, {});
        check("confirmation type " + std::to_string(type), popup.get(), figureFaults);
    }
}

}  // namespace
}  // namespace uitest
