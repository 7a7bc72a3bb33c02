// Every phone screen built alone on a 750 x 1334 phone view from the compiled-in tables and the generated
// layouts, as its owner builds it (centred screens on the view, widget groups and buttons at (0, 0)), after
// its open pose: every touch-enabled widget lies on the view, and no two of one screen take the same spot
// unless one is the screen's full-screen background panel (which takes the touches the screen's own
// widgets leave) or contains the other. Layout rows hung on one part of one animation row are the
// screen's alternative windows (the quantity chooser's four panels, a popup's two pages): their owner
// shows one at a time, so they may share the spot.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "anime/AnimTestPackage.h"
#include "anime/AnimeManager.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"
#include "engine/ui/Widget.h"
#include "support/DriverFailures.h"
#include "support/LogCapture.h"
#include "ui/BaseUI.h"
#include "ui/UiManager.h"

namespace {

using engine::Rect;
using engine::testing::Driver;

constexpr Rect kView{0.0f, 0.0f, 750.0f, 1334.0f};
constexpr float kSlack = 0.5f;  // a half pixel of rounding in the layouts' anchors
constexpr int kOpenPoseFrames = 13;

struct Touchable {
    int row = -1;
    std::string path;
    Rect rect;
    const engine::Node* node = nullptr;
};

std::string text(const Rect& r) {
    char out[128];
    std::snprintf(out, sizeof out, "(%g, %g)-(%g, %g)", static_cast<double>(r.getMinX()),
                  static_cast<double>(r.getMinY()), static_cast<double>(r.getMaxX()),
                  static_cast<double>(r.getMaxY()));
    return out;
}

std::string where(int screen, const Touchable& t) {
    return "screen " + std::to_string(screen) + " row " + std::to_string(t.row) + " " + t.path + " " +
           text(t.rect);
}

bool inside(const Rect& inner, const Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - kSlack && inner.getMaxX() <= outer.getMaxX() + kSlack &&
           inner.getMinY() >= outer.getMinY() - kSlack && inner.getMaxY() <= outer.getMaxY() + kSlack;
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.getMinX() + kSlack < b.getMaxX() && b.getMinX() + kSlack < a.getMaxX() &&
           a.getMinY() + kSlack < b.getMaxY() && b.getMinY() + kSlack < a.getMaxY();
}

bool covers(const Rect& a, const Rect& b) {
    return inside(b, a) && inside(a, b);
}

bool contains(const engine::Node* outer, const engine::Node* inner) {
    for (const engine::Node* n = inner->getParent(); n; n = n->getParent()) {
        if (n == outer) return true;
    }
    return false;
}

// Two rows hung on the same part of the same animation row.
bool alternatives(const UI_Screen& entry, int a, int b) {
    if (a < 0 || b < 0 || a == b) return false;
    const UI_State& ra = entry.states[static_cast<size_t>(a)];
    const UI_State& rb = entry.states[static_cast<size_t>(b)];
    return ra.parent >= 0 && ra.parent == rb.parent && ra.partName == rb.partName;
}

bool takesTouches(const engine::Node* node) {
    auto* widget = dynamic_cast<const engine::ui::Widget*>(node);
    return widget && widget->isTouchEnabled() && widget->isEnabled() && widget->isVisibleInTree();
}

class ScreenPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::LogCapture quiet;
        AnimeManager::getInstance()->init();
        UiManager::getInstance()->init();
        scene_ = engine::Scene::create();
        driver_.runScene(scene_);
        driver_.step();
    }

    // The touch-enabled widgets of a built screen, each with the row and path it was filed under; one no
    // path names (a background of a row without paths) goes by its place in the tree, row -1.
    static std::vector<Touchable> touchables(const BaseUI* ui, const UI_Screen& entry) {
        std::vector<Touchable> found;
        std::set<const engine::Node*> named;
        for (const BaseUI::FiledWidget& slot : ui->getFiledWidgets()) {
            const engine::Node* widget = ui->getWidget(slot.kind, slot.index);
            if (!widget || !named.insert(widget).second || !takesTouches(widget)) continue;
            const UI_Part& part =
                entry.states[static_cast<size_t>(slot.row)].widgets[static_cast<size_t>(slot.record)];
            std::string path;
            for (const std::string& name : part.path) path += (path.empty() ? "" : "/") + name;
            found.push_back({slot.row, path, Driver::worldRect(widget), widget});
        }
        std::vector<const engine::Node*> pending(ui->getChildren().begin(), ui->getChildren().end());
        while (!pending.empty()) {
            const engine::Node* node = pending.back();
            pending.pop_back();
            if (takesTouches(node) && !named.count(node))
                found.push_back({-1, Driver::pathOf(node), Driver::worldRect(node), node});
            pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
        }
        return found;
    }

    // Where a screen breaks the rules, one line per fault.
    std::vector<std::string> faults(int id, size_t& checked) {
        BaseUI* ui = BaseUI::create();
        ui->setData(id, 0);
        scene_->addChild(ui);
        driver_.step(kOpenPoseFrames);
        const UI_Screen entry = UiManager::getInstance()->getUiInfo(id, 0);
        const std::vector<Touchable> found = touchables(ui, entry);
        checked += found.size();
        std::vector<std::string> lines;
        for (const Touchable& t : found) {
            if (!inside(t.rect, kView)) lines.push_back(where(id, t) + " lies off the view " + text(kView));
        }
        for (size_t i = 0; i < found.size(); ++i) {
            for (size_t j = i + 1; j < found.size(); ++j) {
                const Touchable& a = found[i];
                const Touchable& b = found[j];
                if (covers(a.rect, kView) || covers(b.rect, kView)) continue;  // a full-screen background
                if (contains(a.node, b.node) || contains(b.node, a.node)) continue;
                if (alternatives(entry, a.row, b.row)) continue;
                if (overlaps(a.rect, b.rect)) lines.push_back(where(id, a) + " overlaps " + where(id, b));
            }
        }
        ui->removeFromParent();
        driver_.step();
        return lines;
    }

    animtest::AssetsPackage package_;
    Driver driver_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(ScreenPlacementTest, EveryPhoneScreensTouchEnabledWidgetsLieOnTheViewAndApart) {
    ASSERT_EQ(Driver::getFrameRect(), kView);
    std::vector<std::string> all;
    size_t checked = 0;
    for (int id = 0; id < UiManager::kPhoneScreenCount; ++id) {
        std::vector<std::string> lines = faults(id, checked);
        all.insert(all.end(), lines.begin(), lines.end());
    }
    EXPECT_GT(checked, 150u) << "touch-enabled widgets checked";
    std::string report;
    for (const std::string& line : all) report += "\n  " + line;
    EXPECT_TRUE(all.empty()) << all.size() << " faults:" << report;
}

TEST_F(ScreenPlacementTest, TheFooterHeaderAndPopupWindowsLandWhereTheirRowsPutThem) {
    // Where the screens' own code expects them: the footer's buttons along the bottom edge, the header's
    // along the top edge, the dialog's window across the middle of the view.
    struct Case {
        int screen;
        int row;
        float minY;
        float maxY;
    };
    const Case cases[] = {
        {0, 2, 0.0f, 136.0f},       // footer bar
        {0, 16, 1206.0f, 1334.0f},  // header bar
        {1, 4, 1078.0f, 1206.0f},   // headline, under the header
        {10, 4, 488.0f, 846.0f},    // the dialog's window, centred
    };
    for (const Case& c : cases) {
        BaseUI* ui = BaseUI::create();
        ui->setData(c.screen, 0);
        scene_->addChild(ui);
        const UI_Screen entry = UiManager::getInstance()->getUiInfo(c.screen, 0);
        int seen = 0;
        for (const BaseUI::FiledWidget& slot : ui->getFiledWidgets()) {
            const engine::Node* widget = ui->getWidget(slot.kind, slot.index);
            if (slot.row != c.row || !widget) continue;
            const Rect r = Driver::worldRect(widget);
            EXPECT_TRUE(r.getMinY() >= c.minY - kSlack && r.getMaxY() <= c.maxY + kSlack)
                << "screen " << c.screen << " row " << c.row << " " << widget->getName() << " " << text(r);
            ++seen;
        }
        EXPECT_GT(seen, 0) << "screen " << c.screen << " row " << c.row;
        ui->removeFromParent();
    }
}

TEST_F(ScreenPlacementTest, TheResultScreensRowsStandApartOnTheViewInEachOfItsViews) {
    // The result screen (42) shows one of three sets of rows at a time: the capsule page, the treasure page
    // with its figures and gauge, or the defeat's figures and gauge; each set under the title and the stage
    // names, over the party and the button. A page stands with the grid that hangs under its strip.
    constexpr int kScreen = 42;
    BaseUI* ui = BaseUI::create();
    ui->setData(kScreen, 0);
    scene_->addChild(ui);
    driver_.step(kOpenPoseFrames);
    auto parentRect = [&](int kind, int i) {
        const engine::Node* widget = ui->getWidget(kind, i);
        return widget && widget->getParent() ? Driver::worldRect(widget->getParent()) : Rect();
    };
    auto nodeRect = [&](int i) {
        const engine::Node* widget = ui->getWidget(PartNode, i);
        return widget ? Driver::worldRect(widget) : Rect();
    };
    auto pageRect = [&](int strip, int grid) { return nodeRect(strip).unionWithRect(nodeRect(grid)); };
    const std::map<std::string, Rect> rows = {
        {"title", parentRect(PartText, 0)},
        {"stage names", parentRect(PartText, 1)},
        {"capsule page", pageRect(0, 1)},
        {"treasure page", pageRect(2, 3)},
        {"defeat figures", nodeRect(4)},
        {"treasure figures", nodeRect(6)},
        {"defeat gauge", parentRect(PartBMFont, 10)},
        {"treasure gauge", parentRect(PartBMFont, 12)},
        {"party", parentRect(PartNode, 9)},
        {"button", parentRect(PartNode, 8)},
    };
    const std::vector<std::vector<std::string>> views = {
        {"title", "stage names", "capsule page", "party", "button"},
        {"title", "stage names", "treasure page", "treasure figures", "treasure gauge", "party", "button"},
        {"title", "stage names", "defeat figures", "defeat gauge", "party", "button"},
    };
    for (const std::vector<std::string>& view : views) {
        for (size_t i = 0; i < view.size(); ++i) {
            const Rect& a = rows.at(view[i]);
            EXPECT_GT(a.size.height, 0.0f) << view[i] << " was not built";
            EXPECT_TRUE(inside(a, kView)) << view[i] << " " << text(a) << " lies off the view";
            for (size_t j = i + 1; j < view.size(); ++j) {
                const Rect& b = rows.at(view[j]);
                EXPECT_FALSE(overlaps(a, b))
                    << view[i] << " " << text(a) << " overlaps " << view[j] << " " << text(b);
            }
        }
    }
    ui->removeFromParent();
}

TEST_F(ScreenPlacementTest, TheContinueOffersRowsStandApartInItsWindowInEachOfItsModes) {
    // The continue offer's frame (screen 47) as the offer fills it: five lines, the gathered grid or, with
    // nothing gathered, the line that says so in its place, and the buttons: after a defeat three (screen 48
    // in nodes 4 to 6), in the pause menu's gathered view one close button (screen 8 in node 7). Each set
    // stands apart within the frame's window on the view, every caption on its button's plate.
    constexpr int kFrame = 47;
    constexpr int kNarrowButton = 48;
    constexpr int kCloseButton = 8;
    BaseUI* ui = BaseUI::create();
    ui->setData(kFrame, 0);
    scene_->addChild(ui);
    ui->setText(std::vector<std::string>{"ゲームオーバー", "ライフがなくなりました",
                                         "コンティニューしますか？", "あつめたもの",
                                         "あつめたものはなくなります"});
    std::map<std::string, BaseUI*> buttons;
    auto putButton = [&](const std::string& name, int screen, int node, const std::string& caption) {
        BaseUI* button = BaseUI::create();
        button->setData(screen, 0);
        button->setText(0, caption);
        ui->setNode(node, button);
        buttons[name] = button;
    };
    putButton("give up", kNarrowButton, 4, "あきらめる");
    putButton("item", kNarrowButton, 5, "アイテムを使う");
    putButton("diamonds", kNarrowButton, 6, "ダイヤを使う");
    putButton("close", kCloseButton, 7, "とじる");
    driver_.step(kOpenPoseFrames);

    auto widgetRect = [&](int kind, int i) {
        const engine::Node* widget = ui->getWidget(kind, i);
        return widget ? Driver::worldRect(widget) : Rect();
    };
    std::map<std::string, Rect> rows = {
        {"title", widgetRect(PartText, 0)},       {"first line", widgetRect(PartText, 1)},
        {"second line", widgetRect(PartText, 2)}, {"list title", widgetRect(PartText, 3)},
        {"warning", widgetRect(PartText, 4)},     {"nothing gathered", widgetRect(PartText, 5)},
        {"grid", widgetRect(PartNode, 2)},
    };
    for (const auto& [name, button] : buttons) {
        const engine::Node* plate = button->getWidget(PartButton, 0);
        const engine::Node* caption = button->getWidget(PartText, 0);
        ASSERT_TRUE(plate && caption) << name;
        rows[name] = Driver::worldRect(plate);
        EXPECT_TRUE(inside(Driver::worldRect(caption), rows[name]))
            << name << "'s caption " << text(Driver::worldRect(caption)) << " is off its plate "
            << text(rows[name]);
    }
    const engine::Node* frame =
        ui->getWidget(PartText, 0) ? ui->getWidget(PartText, 0)->getParent() : nullptr;
    const engine::Node* window = frame ? frame->getChildByName("Image_window") : nullptr;
    ASSERT_NE(window, nullptr) << "the offer's window";
    const Rect windowRect = Driver::worldRect(window);
    EXPECT_TRUE(inside(windowRect, kView)) << "the window " << text(windowRect) << " lies off the view";

    const std::vector<std::vector<std::string>> views = {
        {"title", "first line", "second line", "list title", "grid", "warning", "give up", "item",
         "diamonds"},
        {"title", "first line", "second line", "list title", "nothing gathered", "give up", "item",
         "diamonds"},
        {"title", "first line", "second line", "list title", "grid", "close"},
        {"title", "first line", "second line", "list title", "nothing gathered", "close"},
    };
    for (const std::vector<std::string>& view : views) {
        for (size_t i = 0; i < view.size(); ++i) {
            const Rect& a = rows.at(view[i]);
            EXPECT_GT(a.size.width, 0.0f) << view[i] << " was not built";
            EXPECT_TRUE(inside(a, windowRect))
                << view[i] << " " << text(a) << " lies off the window " << text(windowRect);
            for (size_t j = i + 1; j < view.size(); ++j) {
                const Rect& b = rows.at(view[j]);
                EXPECT_FALSE(overlaps(a, b))
                    << view[i] << " " << text(a) << " overlaps " << view[j] << " " << text(b);
            }
        }
    }
    ui->removeFromParent();
}

TEST_F(ScreenPlacementTest, EveryPopupsLayoutStandsInItsWindowPictureOnTheView) {
    // Each popup screen built alone at its open pose: every layout that carries a window (its
    // "Image_window" picture) shows it on the view, and every node of that layout with a size, and of the
    // rows hung beside it on the frame (the list windows' and the bingo how-to's close buttons), lies
    // inside it; the layout's own rows (its direct children other than the holders, which hold
    // alternative button sets) stand apart.
    struct Case {
        int screen;
        std::vector<std::string> windows;  // the layouts that carry one
        std::vector<std::string> beside;   // layouts of the screen that lie within the first window
        std::string instead;               // a row shown only in another's place
    };
    const Case cases[] = {
        {4, {"pop_command"}, {}},
        {9, {"pop_sort"}, {}},
        {10, {"pop_01"}, {}},
        {26, {"pop_ikimono"}, {}},
        {33, {"frame_04"}, {}},  // the stage detail's floor list over the world map
        {46, {"pop_02", "pop_01"}, {}},
        {47, {"pop_continue"}, {}, "SysFont_06"},  // the nothing-gathered line, in the grid's place
        {49, {"pop_03_a", "pop_03_b"}, {}},
        {50, {"navi_window"}, {}},  // a guide's speech window
        {51, {"pop_05"}, {"button_11_temp"}},
        {55, {"pop_temp_01"}, {}},
        {60, {"pop_04_a", "pop_04_b", "pop_04_c", "pop_04_d"}, {}},
        {72, {"ingame_pause"}, {}},
        {78, {"pop_06_a", "pop_06_b"}, {}},
        {82, {"pop_07", "pop_08"}, {}},
        {88, {"pop_09"}, {}},
        {94, {"pop_11", "pop_12"}, {}},
        {95, {"pop_13"}, {}},
        {100, {"pop_10", "pop_02"}, {}},
        {106, {"pop_16"}, {"button_11_temp"}},
        {114, {"pop_14"}, {}},
        {119, {"pop_15"}, {}},
        {120, {"pop_17"}, {}},
        {127, {"pop_19"}, {"button_11_temp"}},
        {128, {"pop_05"}, {"button_11_temp"}},
        {129, {"pop_18_a", "pop_18_b", "pop_18_c"}, {}},
        {140, {"pop_20"}, {}},
    };
    auto find = [](const engine::Node* root, const std::string& name) -> const engine::Node* {
        std::vector<const engine::Node*> pending{root};
        while (!pending.empty()) {
            const engine::Node* node = pending.back();
            pending.pop_back();
            if (node->getName() == name) return node;
            pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
        }
        return nullptr;
    };
    auto sized = [](const engine::Node* root) {
        std::vector<const engine::Node*> found;
        std::vector<const engine::Node*> pending{root};
        while (!pending.empty()) {
            const engine::Node* node = pending.back();
            pending.pop_back();
            const Rect r = Driver::worldRect(node);
            if (node->getName() != "Image_window" && r.size.width > 0.0f && r.size.height > 0.0f)
                found.push_back(node);
            pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
        }
        return found;
    };
    for (const Case& c : cases) {
        BaseUI* ui = BaseUI::create();
        ui->setData(c.screen, 0);
        scene_->addChild(ui);
        driver_.step(kOpenPoseFrames);
        for (size_t k = 0; k < c.windows.size(); ++k) {
            const std::string where = "screen " + std::to_string(c.screen) + " " + c.windows[k];
            const engine::Node* layout = find(ui, c.windows[k]);
            ASSERT_NE(layout, nullptr) << where;
            const engine::Node* window = find(layout, "Image_window");
            if (!window) {
                ADD_FAILURE() << where << " has no window picture";
                continue;
            }
            const Rect frame = Driver::worldRect(window);
            EXPECT_TRUE(inside(frame, kView)) << where << "'s window " << text(frame) << " lies off the view";
            // The layout's box and its panel are the window's own size.
            std::vector<const engine::Node*> rows;
            for (const engine::Node* child : window->getParent()->getChildren()) {
                if (child == window) continue;
                const std::vector<const engine::Node*> under = sized(child);
                rows.insert(rows.end(), under.begin(), under.end());
            }
            if (k == 0) {
                for (const std::string& name : c.beside) {
                    const engine::Node* row = find(ui, name);
                    ASSERT_NE(row, nullptr) << where << " beside " << name;
                    const std::vector<const engine::Node*> more = sized(row);
                    rows.insert(rows.end(), more.begin(), more.end());
                }
            }
            for (const engine::Node* row : rows) {
                EXPECT_TRUE(inside(Driver::worldRect(row), frame))
                    << where << ": " << Driver::pathOf(row) << " " << text(Driver::worldRect(row))
                    << " lies off its window " << text(frame);
            }
            const engine::Node* panel = window->getParent();
            std::vector<const engine::Node*> own;
            for (const engine::Node* child : panel->getChildren()) {
                const Rect r = Driver::worldRect(child);
                if (child != window && child->getName().rfind("Widget_", 0) != 0 &&
                    child->getName() != c.instead && r.size.width > 0.0f && r.size.height > 0.0f)
                    own.push_back(child);
            }
            for (size_t i = 0; i < own.size(); ++i) {
                for (size_t j = i + 1; j < own.size(); ++j) {
                    const Rect a = Driver::worldRect(own[i]);
                    const Rect b = Driver::worldRect(own[j]);
                    EXPECT_FALSE(overlaps(a, b)) << where << ": " << own[i]->getName() << " " << text(a)
                                                 << " overlaps " << own[j]->getName() << " " << text(b);
                }
            }
        }
        ui->removeFromParent();
        driver_.step();
    }
}

TEST_F(ScreenPlacementTest, TheConfirmationWindowStandsClearOfTheNavigatorsWindowThatSpeaksOverIt) {
    // The shop hub's life-limit upgrade opens the confirmation (screen 49) with the navigator (screen 50)
    // speaking over it: both windows' pictures lie on the view, neither over the other.
    auto windowOf = [&](int screen, const std::string& layout) {
        BaseUI* ui = BaseUI::create();
        ui->setData(screen, 0);
        scene_->addChild(ui);
        driver_.step(kOpenPoseFrames);
        Rect found;
        std::vector<const engine::Node*> pending{ui};
        while (!pending.empty()) {
            const engine::Node* node = pending.back();
            pending.pop_back();
            if (node->getName() == "Image_window" && node->getParent() && node->getParent()->getParent() &&
                node->getParent()->getParent()->getName() == layout)
                found = Driver::worldRect(node);
            pending.insert(pending.end(), node->getChildren().begin(), node->getChildren().end());
        }
        ui->removeFromParent();
        driver_.step();
        return found;
    };
    const Rect navigator = windowOf(50, "navi_window");
    for (const std::string& page : {"pop_03_a", "pop_03_b"}) {
        const Rect confirmation = windowOf(49, page);
        ASSERT_GT(confirmation.size.height, 0.0f) << page << " shows no window";
        ASSERT_GT(navigator.size.height, 0.0f) << "the navigator shows no window";
        EXPECT_TRUE(inside(confirmation, kView)) << page << " " << text(confirmation);
        EXPECT_FALSE(overlaps(confirmation, navigator))
            << page << " " << text(confirmation) << " lies under the navigator's window " << text(navigator);
    }
}

}  // namespace
