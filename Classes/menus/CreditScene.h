#pragma once
// The credits scene, scene id 22 (no screen opens it): the line that the staff credits are still to come.
#include "menus/NoticeScene.h"

namespace engine {
class Scene;
}  // namespace engine

class CreditScene : public NoticeScene {
public:
    static constexpr int kSceneId = 22;
    static constexpr const char* kTitle = "クレジット";
    static constexpr const char* kLine = "スタッフクレジット\n　　掲載予定";

    static engine::Scene* createScene();
    CreditScene() : NoticeScene("CreditScene", kTitle, kLine) {}
};
