// The layout files of assets/csb/ against the phone tables: they are what tools/layout_fixtures makes,
// every layout row finds its file, and every widget path of the table reaches a widget of its kind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GeneratorRun.h"
#include "anime/AnimeManager.h"
#include "engine/base/Ref.h"
#include "engine/scene/Node.h"
#include "engine/system/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "support/LogCapture.h"
#include "ui/UiManager.h"

namespace {

using engine::Node;
using engine::Rect;
namespace ui = engine::ui;

std::string where(int screen, int row) {
    return "screen " + std::to_string(screen) + " row " + std::to_string(row) + ": ";
}

std::string joined(const std::vector<std::string>& path) {
    std::string out;
    for (const std::string& name : path) out += (out.empty() ? "" : "/") + name;
    return out;
}

// The node a path reaches from a loaded layout: each name among the direct children of the one before.
Node* walk(Node* layout, const std::vector<std::string>& path) {
    Node* node = layout;
    for (const std::string& name : path) node = node ? node->getChildByName(name) : nullptr;
    return node;
}

// Whether the node is a widget the builder can file under the record's kind (a single name is a node).
bool isOfKind(Node* node, const UI_Part& part) {
    const int kind = part.path.size() == 1 && part.kind > PartBMFont ? PartNode : part.kind;
    switch (kind) {
        case PartButton:
            return dynamic_cast<ui::Button*>(node) != nullptr;
        case PartLoadingBar:
            return dynamic_cast<ui::LoadingBar*>(node) != nullptr;
        case PartText:
            return dynamic_cast<ui::Text*>(node) != nullptr;
        case PartBMFont:
            return dynamic_cast<ui::TextBMFont*>(node) != nullptr;
        case PartImage:
            return dynamic_cast<ui::ImageView*>(node) != nullptr;
        case PartSlider:
            return dynamic_cast<ui::Slider*>(node) != nullptr;
        default:
            return dynamic_cast<ui::Layout*>(node) != nullptr;  // panels, holders and scroll views
    }
}

bool takesTouches(Node* node) {
    return dynamic_cast<ui::Button*>(node) || dynamic_cast<ui::Slider*>(node) ||
           dynamic_cast<ui::ScrollView*>(node);
}

// Layouts whose rows give a box smaller than what they hold: the result pages' capsule grids hang below
// their 120-high strips, and the town detail's panels, whose lower part the footer covers, stand their lists
// above it and the rest over them, above their 312-high boxes (ScreenPlacementTest keeps all on the view).
bool hangsBelowItsStrip(const std::string& file, const Node* child) {
    return (file == "csb/res_03.csb" || file == "csb/res_04.csb") && child->getName() == "ScrollView_01";
}
bool standsAboveItsBox(const std::string& file) {
    return file == "csb/frame_info_01.csb" || file == "csb/frame_info_02.csb";
}

bool overlaps(const Rect& a, const Rect& b) {
    return a.getMinX() < b.getMaxX() && b.getMinX() < a.getMaxX() && a.getMinY() < b.getMaxY() &&
           b.getMinY() < a.getMaxY();
}

class LayoutFixturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        LogCapture quiet;
        UiManager* store = UiManager::getInstance();
        store->init();
        for (int id = 0; id < UiManager::kPhoneScreenCount; ++id) {
            const UI_Screen entry = store->getUiInfo(id, 0);
            for (int r = 0; r < entry.partCount; ++r) {
                if (entry.states[r].type == StateLayout) rows_.push_back({id, r, entry.states[r]});
            }
        }
        engine::FileUtils::getInstance()->setPackageRoot(TARVESSA_ASSETS_DIR);
        // The game registers every animation project at start, and with them the cell sheets whose
        // frames some layouts picture (the pause menu's window).
        LogCapture sheets;
        AnimeManager::getInstance()->init();
    }
    void TearDown() override {
        engine::AutoreleasePool::getInstance().clear();
        engine::FileUtils::getInstance()->resetForTesting();
    }

    struct LayoutRow {
        int screen;
        int row;
        UI_State state;
    };
    std::vector<LayoutRow> rows_;
};

TEST_F(LayoutFixturesTest, CommittedFilesAreWhatTheGeneratorMakes) {
    widget_tests::GeneratorRun generator;
    ASSERT_EQ(generator.run("tools/layout_fixtures/generate.py", "csb"), 0)
        << "python3 tools/layout_fixtures/generate.py failed";
    std::map<std::string, std::string> fresh, committed;
    for (const auto& file : std::filesystem::directory_iterator(generator.dir() / "csb")) {
        fresh[file.path().filename().string()] = widget_tests::readFile(file.path());
    }
    for (const auto& file : std::filesystem::directory_iterator(TARVESSA_ASSETS_DIR "/csb")) {
        committed[file.path().filename().string()] = widget_tests::readFile(file.path());
    }
    ASSERT_EQ(fresh.size(), 161u);
    for (const auto& [name, text] : fresh) {
        auto it = committed.find(name);
        ASSERT_NE(it, committed.end()) << "assets/csb/" << name << " is not committed";
        EXPECT_TRUE(it->second == text) << "assets/csb/" << name << " differs from the generator's output";
    }
    for (const auto& entry : committed) {
        EXPECT_TRUE(fresh.count(entry.first)) << "assets/csb/" << entry.first << " is not generated";
    }
}

TEST_F(LayoutFixturesTest, EveryLayoutRowLoadsItsFileAtTheRowsSize) {
    ASSERT_EQ(rows_.size(), 238u);
    for (const LayoutRow& row : rows_) {
        const std::string at = where(row.screen, row.row) + row.state.name + ": ";
        LogCapture log;
        Node* layout = ui::LayoutLoader::load(row.state.name);
        EXPECT_TRUE(log.lines().empty()) << at << log.lines().front();
        Node* panel = layout->getChildByName("Panel_01");
        ASSERT_NE(dynamic_cast<ui::Layout*>(panel), nullptr) << at << "no panel Panel_01";
        EXPECT_EQ(panel->getContentSize().width, row.state.width) << at;
        EXPECT_EQ(panel->getContentSize().height, row.state.height) << at;
        engine::AutoreleasePool::getInstance().clear();
    }
}

TEST_F(LayoutFixturesTest, EveryWidgetPathReachesAWidgetOfItsKind) {
    int records = 0;
    for (const LayoutRow& row : rows_) {
        if (row.state.widgets.empty()) continue;
        Node* layout = ui::LayoutLoader::load(row.state.name);
        std::map<std::string, Node*> byPath;
        std::map<Node*, std::string> byNode;
        for (const UI_Part& part : row.state.widgets) {
            const std::string path = joined(part.path);
            const std::string at = where(row.screen, row.row) + path + ": ";
            Node* node = walk(layout, part.path);
            ++records;
            ASSERT_NE(node, nullptr) << at << "does not resolve in " << row.state.name;
            EXPECT_TRUE(isOfKind(node, part)) << at << "not a widget of kind " << part.kind;
            // Two paths are two widgets; one path named twice is one widget.
            auto seen = byNode.find(node);
            if (seen != byNode.end()) {
                EXPECT_EQ(seen->second, path) << at << "reaches the same node";
            }
            byNode[node] = path;
            byPath.emplace(path, node);
            EXPECT_EQ(byPath[path], node) << at;
        }
        engine::AutoreleasePool::getInstance().clear();
    }
    EXPECT_EQ(records, 1180);
}

TEST_F(LayoutFixturesTest, OneNameUnderTwoPanelsIsTwoWidgets) {
    Node* layout = ui::LayoutLoader::load("csb/frame_info_bottom_03.csb");
    Node* outer = walk(layout, {"Panel_01", "SysFont_01"});
    Node* inner = walk(layout, {"Panel_01", "Panel_02", "SysFont_01"});
    ASSERT_NE(dynamic_cast<ui::Text*>(outer), nullptr);
    ASSERT_NE(dynamic_cast<ui::Text*>(inner), nullptr);
    EXPECT_NE(outer, inner);
    EXPECT_EQ(inner->getParent(), walk(layout, {"Panel_01", "Panel_02"}));

    Node* info = ui::LayoutLoader::load("csb/pop_info_01.csb");
    std::set<Node*> images;
    for (const char* panel : {"Panel_02", "Panel_03", "Panel_04"}) {
        images.insert(walk(info, {"Panel_01", panel, "Image_01"}));
    }
    images.erase(nullptr);
    EXPECT_EQ(images.size(), 3u) << "one Image_01 under each of the three sub-panels";
}

// Every widget lies inside its parent, layouts fit the 750 x 1334 design, and widgets that take touches
// never cover one another, so a tap on one reaches that one.
TEST_F(LayoutFixturesTest, WidgetsLieInsideTheirParentsAndTouchWidgetsDoNotOverlap) {
    std::set<std::string> files;
    for (const LayoutRow& row : rows_) files.insert(row.state.name);
    ASSERT_EQ(files.size(), 161u);
    for (const std::string& file : files) {
        Node* layout = ui::LayoutLoader::load(file);
        Node* panel = layout->getChildByName("Panel_01");
        ASSERT_NE(panel, nullptr) << file;
        EXPECT_LE(panel->getContentSize().width, 750) << file;
        EXPECT_LE(panel->getContentSize().height, 1334) << file;
        std::vector<Node*> pending = {panel};
        while (!pending.empty()) {
            Node* parent = pending.back();
            pending.pop_back();
            const engine::Size& area = parent->getContentSize();
            std::vector<Node*> touchable;
            for (Node* child : parent->getChildren()) {
                // Texts take the size of whatever the game writes into them; their place is what fits.
                const bool sizedByText =
                    dynamic_cast<ui::Text*>(child) || dynamic_cast<ui::TextBMFont*>(child);
                const Rect box = sizedByText ? Rect(child->getPosition().x, child->getPosition().y, 0, 0)
                                             : child->getBoundingBox();
                const std::string at = file + ": " + parent->getName() + "/" + child->getName() + ": ";
                if (hangsBelowItsStrip(file, child)) {
                    EXPECT_TRUE(box.getMinX() >= 0 && box.getMaxX() <= area.width &&
                                box.getMaxY() <= area.height)
                        << at << "outside its strip's width or above it";
                } else if (parent == panel && standsAboveItsBox(file)) {
                    EXPECT_TRUE(box.getMinX() >= 0 && box.getMinY() >= 0 && box.getMaxX() <= area.width &&
                                box.getMaxY() <= 1334)
                        << at << "outside its panel's width, below it or above the screen";
                } else {
                    EXPECT_TRUE(box.getMinX() >= 0 && box.getMinY() >= 0 && box.getMaxX() <= area.width &&
                                box.getMaxY() <= area.height)
                        << at << "outside its parent";
                }
                if (takesTouches(child)) {
                    for (Node* other : touchable) {
                        EXPECT_FALSE(overlaps(box, other->getBoundingBox()))
                            << at << "covers " << other->getName();
                    }
                    touchable.push_back(child);
                }
                pending.push_back(child);
            }
        }
        engine::AutoreleasePool::getInstance().clear();
    }
}

// A bitmap-font figure is two labels, NAME_a and NAME_b, of one parent: the edge, darker and drawn first,
// and the face over it, at one place within a few points. The layouts that show two values in their _a and
// _b labels (a count and its effect, a value before and after) keep them apart. The item detail's
// (pop_info_01, pop_info_02) are figures: it writes the sell price, or an animal's mana, into both labels.
TEST_F(LayoutFixturesTest, TheLayersOfAFigureStandAtOnePlaceTheEdgeUnderTheFace) {
    const std::set<std::string> twoValues = {"csb/frame_info_bottom_03.csb", "csb/pop_info_02_b.csb"};
    std::set<std::string> files;
    for (const LayoutRow& row : rows_) files.insert(row.state.name);
    int figures = 0;
    for (const std::string& file : files) {
        std::vector<Node*> pending = {ui::LayoutLoader::load(file)};
        while (!pending.empty()) {
            Node* parent = pending.back();
            pending.pop_back();
            const auto& children = parent->getChildren();
            for (size_t i = 0; i < children.size(); ++i) {
                pending.push_back(children[i]);
                auto* edge = dynamic_cast<ui::TextBMFont*>(children[i]);
                const std::string& name = children[i]->getName();
                if (!edge || name.size() < 3 || name.compare(name.size() - 2, 2, "_a") != 0) continue;
                auto* face = dynamic_cast<ui::TextBMFont*>(
                    parent->getChildByName(name.substr(0, name.size() - 1) + "b"));
                if (!face) continue;
                const std::string at = file + ": " + parent->getName() + "/" + name + ": ";
                const engine::Vec2 apart = edge->getPosition() - face->getPosition();
                if (twoValues.count(file)) {
                    EXPECT_TRUE(std::abs(apart.x) > 4 || std::abs(apart.y) > 4)
                        << at << "two values at one place";
                    continue;
                }
                ++figures;
                EXPECT_TRUE(std::abs(apart.x) <= 4 && std::abs(apart.y) <= 4)
                    << at << "stands apart from its face";
                size_t faceAt = 0;
                while (faceAt < children.size() && children[faceAt] != face) ++faceAt;
                EXPECT_LT(i, faceAt) << at << "drawn over its face";
                const engine::Color3B e = edge->getColor(), f = face->getColor();
                EXPECT_LT(e.r + e.g + e.b, f.r + f.g + f.b) << at << "no darker than its face";
            }
        }
        engine::AutoreleasePool::getInstance().clear();
    }
    EXPECT_EQ(figures, 28);
}

}  // namespace
