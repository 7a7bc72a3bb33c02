#pragma once
// The help scene, scene id 20 (no screen opens it): the line that help is still to come.
#include "menus/NoticeScene.h"

namespace engine {
class Scene;
}  // namespace engine

class HelpScene : public NoticeScene {
public:
    static constexpr int kSceneId = 20;
    static constexpr const char* kTitle = "ヘルプ";
    static constexpr const char* kLine = "ヘルプ掲載予定";

    static engine::Scene* createScene();
    HelpScene() : NoticeScene("HelpScene", kTitle, kLine) {}
};
