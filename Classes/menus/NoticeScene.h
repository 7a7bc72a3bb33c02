#pragma once
// A scene that only shows a line over the common background under its headline, with a picture button
// back: the help and credits scenes. Opening it sends no command: a screen that only shows a line has
// nothing to tell the server. Made by its subclass's createScene and owned by its engine scene; main
// thread only.
#include <string>

#include "ui/WorldSceneLayer.h"

namespace engine {
class Label;
class MenuItemImage;
}  // namespace engine

class NoticeScene : public WorldSceneLayer {
public:
    static constexpr int kFooterTab = 0;
    static constexpr const char* kBackground = "texture/common/bg/bg_untxt.png";
    static constexpr float kLineSize = 48.0f;
    static constexpr int kBackgroundZ = -600;
    static constexpr int kLineZ = -400;

    ~NoticeScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return name; }

    // Logs and pops the scene.
    void returnCallback();

    engine::MenuItemImage* getReturnButton() const { return returnButton; }
    engine::Label* getLine() const { return line; }

protected:
    // name: the class's name, for its logs and description.
    NoticeScene(const char* name, const char* title, const char* text)
        : name(name), title(title), text(text) {}

private:
    const char* name;
    const char* title;
    const char* text;
    engine::MenuItemImage* returnButton = nullptr;
    engine::Label* line = nullptr;
};
