#pragma once
// The help scene, scene id 20 (no screen opens it): a background, the headline and the line that help is
// still to come. Opening it sends no command: a screen that only shows a line has nothing to tell the
// server. Made only by createScene and owned by its engine scene; main thread only.
#include <string>

#include "ui/WorldSceneLayer.h"

namespace engine {
class Label;
class MenuItemImage;
class Scene;
}  // namespace engine

class HelpScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 20;
    static constexpr int kFooterTab = 0;
    static constexpr const char* kBackground = "texture/common/bg/bg_untxt.png";
    static constexpr const char* kTitle = "ヘルプ";
    static constexpr const char* kLine = "ヘルプ掲載予定";
    static constexpr float kLineSize = 48.0f;
    static constexpr int kBackgroundZ = -600;
    static constexpr int kLineZ = -400;

    static engine::Scene* createScene();
    ~HelpScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "HelpScene"; }

    // Logs and pops the scene.
    void returnCallback();

    engine::MenuItemImage* getReturnButton() const { return returnButton; }
    engine::Label* getLine() const { return line; }

private:
    engine::MenuItemImage* returnButton = nullptr;
    engine::Label* line = nullptr;
};
