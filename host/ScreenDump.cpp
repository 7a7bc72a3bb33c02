/*
 * Builds one screen without launching the game and prints what became of it. print sets up a view,
 * the managers and a scene, lets the screen run for some frames, then reports on the same live
 * nodes in three parts: the node tree, the widget slots and the check. printNode and the slot loop
 * share rect, so a widget shows the same rectangle in both. The optional picture comes last, while
 * the screen is still in the scene.
 */
#include "ScreenDump.h"

#include "ScreenPicture.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "anime/AnimeManager.h"
#include "engine/base/RefPtr.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"
#include "engine/testing/ScreenCheck.h"
#include "engine/ui/Widget.h"
#include "ui/BaseUI.h"
#include "ui/UiManager.h"
#include "ui/WidgetIndexDump.h"

namespace {

// Run after the screen joins the scene and before anything is printed, so this count decides which
// pose the rectangles show.
constexpr int kOpenPoseFrames = 13;
// Indexed by slot.kind, so the order must follow the kind numbers: kind 2 prints as text.
const char* const kKinds[] = {"button", "loadingbar", "text", "bmfont", "node", "image", "slider"};

std::string rect(const engine::Node* node) {
    const engine::Rect r = engine::testing::Driver::worldRect(node);
    char text[128];
    // %g keeps six significant digits, so 1234.567 prints as 1234.57 and four numbers fit the
    // buffer.
    std::snprintf(text, sizeof text, "(%g, %g)-(%g, %g)", static_cast<double>(r.getMinX()),
                  static_cast<double>(r.getMinY()), static_cast<double>(r.getMaxX()),
                  static_cast<double>(r.getMaxY()));
    return text;
}

void printNode(const engine::Node* node, int depth, std::ostream& out) {
    // Null for a node that is not a widget, which then prints "touch=-" instead of 0 or 1.
    auto* widget = dynamic_cast<const engine::ui::Widget*>(node);
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << node->getDescription() << " \""
        << node->getName() << "\" " << rect(node) << " visible=" << (node->isVisible() ? 1 : 0)
        << " touch=" << (widget ? (widget->isTouchEnabled() ? "1" : "0") : "-") << '\n';
    for (const engine::Node* child : node->getChildren()) printNode(child, depth + 1, out);
}

}  // namespace

int ScreenDump::print(int screenId, std::ostream& out, const std::string& picturePath) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = engine::GLView::create("tarvessa");
    view->setDesignResolutionSize(750.0f, 1334.0f, engine::ResolutionPolicy::NO_BORDER);
    director->setOpenGLView(view);
    WidgetIndexDump::quietly([] {
        AnimeManager::getInstance()->init();
        UiManager::getInstance()->init();
    });
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    director->mainLoop(director->getAnimationInterval());
    engine::RefPtr<BaseUI> ui = BaseUI::create();
    ui->setData(screenId, 0);
    scene->addChild(ui.get());
    for (int i = 0; i < kOpenPoseFrames; ++i) director->mainLoop(director->getAnimationInterval());

    out << "screen " << screenId << "\n";
    printNode(ui.get(), 0, out);
    // Takes the same id and 0 as setData above, because each slot's row and record index into this
    // entry.
    const UI_Screen entry = UiManager::getInstance()->getUiInfo(screenId, 0);
    int missing = 0;
    out << "slots:\n";
    for (const BaseUI::FiledWidget& slot : ui->getFiledWidgets()) {
        const UI_Part& part =
            entry.states[static_cast<size_t>(slot.row)].widgets[static_cast<size_t>(slot.record)];
        std::string path;
        for (const std::string& name : part.path) path += (path.empty() ? "" : "/") + name;
        out << "  " << kKinds[slot.kind] << ' ' << slot.index << " row " << slot.row << ' ' << path << " -> ";
        const engine::Node* widget = ui->getWidget(slot.kind, slot.index);
        if (widget) {
            out << widget->getDescription() << " \"" << widget->getName() << "\" " << rect(widget) << '\n';
        } else {
            out << "unresolved\n";
            std::cerr << "tarvessa: screen " << screenId << " row " << slot.row << ": " << path
                      << " does not resolve\n";
            ++missing;
        }
    }
    // No game code has filled the screen's texts: the words rule has nothing to go by.
    engine::testing::ScreenCheck::Options checkOptions;
    checkOptions.words = false;
    const std::vector<engine::testing::ScreenCheck::Finding> findings =
        engine::testing::ScreenCheck::run(scene, checkOptions);
    out << "check: " << (findings.empty() ? "whole" : std::to_string(findings.size()) + " findings") << '\n';
    for (const engine::testing::ScreenCheck::Finding& finding : findings) {
        out << "  " << finding.text() << '\n';
        std::cerr << "tarvessa: screen " << screenId << ": " << finding.text() << '\n';
    }
    out.flush();
    // A picture that cannot be written adds one, so the result can be non-zero even when every
    // path resolved. It must precede removeFromParent, since writeScene draws the running scene.
    if (!picturePath.empty() && !ScreenPicture::writeScene(picturePath)) ++missing;
    ui->removeFromParent();
    director->reset();
    return missing;
}
