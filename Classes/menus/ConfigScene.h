#pragma once
// The settings scene, scene id 21 (no screen opens it): a background, the headline and a music slider
// that sets the music volume while it moves (the stored settings keep what the settings popup stores).
// Made only by createScene and owned by its engine scene; main thread only.
#include <string>

#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
class MenuItemImage;
namespace ui {
class Slider;
}
}  // namespace engine

class ConfigScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 21;
    static constexpr int kFooterTab = 6;
    static constexpr const char* kSheet = "plist/ui_tex_ingame.plist";
    static constexpr const char* kBackground = "texture/otherScene/config/bg_9_option.png";
    static constexpr const char* kBar = "texture/dungeonScene/ui/progress_bg.png";
    static constexpr const char* kKnob = "texture/dungeonScene/ui/progress.png";
    static constexpr const char* kProgress = "texture/dungeonScene/ui/progress_frame.png";
    static constexpr int kBackgroundZ = -600;
    static constexpr int kSliderZ = 5;

    static engine::Scene* createScene();
    ~ConfigScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "ConfigScene"; }

    // Logs and pops the scene.
    void returnCallback();

    engine::ui::Slider* getSlider() const { return slider; }
    engine::MenuItemImage* getReturnButton() const { return returnButton; }

private:
    engine::ui::Slider* slider = nullptr;
    engine::MenuItemImage* returnButton = nullptr;
};
