#pragma once
// A small package for the screen builder's tests: a catalogue of three animations (the frame with
// parts "ray_01" and "ray_02", a plain body, a skin with a cell list), layout files written as node
// trees, and screens written into the set-top-box set of the layout store (which start-up never fills),
// cleared again afterwards. All animations run at 60 fps, so one stepped frame advances one frame.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "anime/AnimTestPackage.h"
#include "anime/AnimeManager.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"
#include "support/DriverFailures.h"
#include "support/LogCapture.h"
#include "ui/BaseUI.h"
#include "ui/UiManager.h"

namespace buildertest {

using Strings = std::vector<std::string>;

// Animation ids of the test catalogue.
constexpr int kFrame = 0, kBody = 1;
// Animation indexes of the frame project.
constexpr int kOpen = 0, kIdle = 1, kLoop = 2, kOnce = 3;
constexpr int kOpenFrames = 60, kLoopJumpAt = 15, kLoopJumpTo = 12;

// A layout node: type, name, extra JSON members (",\"position\": [1, 2]"), children.
struct LayoutNode {
    std::string type;
    std::string name;
    std::vector<LayoutNode> children;
    std::string members;
};

inline std::string nodeJson(const LayoutNode& node) {
    std::string text = R"({"type": ")" + node.type + R"(", "name": ")" + node.name + "\"" + node.members;
    if (!node.children.empty()) {
        text += R"(, "children": [)";
        for (size_t i = 0; i < node.children.size(); ++i)
            text += (i ? ", " : "") + nodeJson(node.children[i]);
        text += "]";
    }
    return text + "}";
}

// A layout file whose root holds the given nodes.
inline std::string layoutJson(std::vector<LayoutNode> top) {
    return R"({"version": 1, "root": )" + nodeJson(LayoutNode{"Node", "root", std::move(top), ""}) + "}";
}

inline LayoutNode panel(const std::string& name, std::vector<LayoutNode> children,
                        const std::string& members = "") {
    return LayoutNode{"Panel", name, std::move(children), members};
}
inline LayoutNode leaf(const std::string& type, const std::string& name, const std::string& members = "") {
    return LayoutNode{type, name, {}, members};
}

inline UI_Part part(int kind, Strings path) {
    return UI_Part{kind, std::move(path)};
}

inline UI_State animeRow(int animeId, int parent, int x, int y, const std::string& partName = "") {
    UI_State row;
    row.type = StateAnime;
    row.animeId = animeId;
    row.name = "anime";
    row.parent = parent;
    row.partName = partName;
    row.x = x;
    row.y = y;
    return row;
}

inline UI_State layoutRow(const std::string& file, int parent, int x, int y,
                          std::vector<UI_Part> widgets = {}, bool touchable = true,
                          const std::string& partName = "") {
    UI_State row;
    row.type = StateLayout;
    row.name = file;
    row.reserved = 0;
    row.parent = parent;
    row.partName = partName;
    row.x = x;
    row.y = y;
    row.touchable = touchable;
    row.widgets = std::move(widgets);
    return row;
}

// A driver with a running scene over the test package and its catalogue. Screens go into set-top-box
// entries and are built with the set-top-box flag.
class BuilderTest : public ::testing::Test {
protected:
    explicit BuilderTest(engine::testing::Driver::Options options = {}) : driver_(options) {}

    void SetUp() override {
        package_.write("res/ssbp/frame.ssbp",
                       animtest::projectJson({"ray_01", "ray_02"}, "",
                                             {{"frame/open", kOpenFrames, {{10, 0, "trigger"}}},
                                              {"frame/idle", 20, {}},
                                              {"frame/loop", 20, {{kLoopJumpAt, kLoopJumpTo, "loop"}}},
                                              {"frame/once", 6, {}}}));
        package_.write("res/csv/ssbpAnime/frame.csv",
                       animtest::nameList({"frame/open", "frame/idle", "frame/loop", "frame/once"}));
        package_.write("res/ssbp/body.ssbp", animtest::projectJson({"ray_01"}, "", {{"body/idle", 30, {}}}));
        package_.write("res/csv/ssbpAnime/body.csv", animtest::nameList({"body/idle"}));
        package_.write("res/ssbp/skin.ssbp",
                       animtest::projectJson({"body"}, R"("skin_a": ["body_0", "body_1", "body_2"])",
                                             {{"skin/idle", 30, {}}}));
        package_.write("res/csv/ssbpAnime/skin.csv", animtest::nameList({"skin/idle"}));
        package_.write("res/csv/ssbpCellList/skin.csv",
                       animtest::csv({"parts", "ssce", "cell"},
                                     {{"body", "skin_a", "body_1"}, {"body", "skin_a", "body_2"}}));
        // The cell list's default form applies from list position 3 on, hence two rows before the skin.
        package_.write("csv/ssbpListGlobal.csv", animtest::listCsv({{"frame", "none", 0, 0, "frame.csv"},
                                                                    {"body", "none", 0, 0, "body.csv"},
                                                                    {"body", "none", 0, 0, "body.csv"},
                                                                    {"skin", "skin.csv", 0, 0, "skin.csv"}}));
        {
            LogCapture quiet;
            AnimeManager::getInstance()->init();
        }
        ASSERT_EQ(AnimeManager::getInstance()->getAnimeDataList().size(), 4u);
        scene_ = engine::Scene::create();
        driver_.runScene(scene_);
        driver_.step();
    }

    void TearDown() override {
        for (int id : screens_) UiManager::getInstance()->setUiInfo(id, 1, {});
        BaseUI::setStrictPaths(false);
    }

    void writeLayout(const std::string& path, std::vector<LayoutNode> top) {
        package_.write(path, layoutJson(std::move(top)));
    }

    // Writes the rows as set-top-box screen `id`, builds it and adds it to the scene.
    BaseUI* build(int id, std::vector<UI_State> rows) {
        UiManager::getInstance()->setUiInfo(id, 1, std::move(rows));
        screens_.push_back(id);
        BaseUI* ui = BaseUI::create();
        ui->setData(id, 1);
        scene_->addChild(ui);
        return ui;
    }

    // The skin animation sits at id 3 (after the two body rows).
    static constexpr int kSkinId = 3;

    animtest::TempPackage package_;
    engine::testing::Driver driver_;
    engine::Scene* scene_ = nullptr;
    std::vector<int> screens_;
};

}  // namespace buildertest
