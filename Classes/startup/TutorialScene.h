#pragma once
// Scene 4, the opening tutorial on the world-map backdrop, in two parts around the player's first dungeon.
// Before it: navigation guides 0 to 2 over the scene animation, then an arrow whose tap starts the first
// dungeon. After it (entered again at step 3 or more): guides 3 to 7 with the name and birthday entry
// between 5 and 6, the finished tutorial reported (SendTutorial 8) and the world loading scene. One guide
// layer is refilled from step to step; the step lives in the tutorial manager. Owned by its scene; main
// thread only.
#include <functional>
#include <string>

#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

class AnimeSprite;
class FirstActionLayer;
class InputProfileLayer;
namespace engine {
class Scene;
namespace ui {
class Widget;
}
}  // namespace engine

class TutorialScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 4;
    static constexpr int kDungeonLoadScene = 23;
    static constexpr int kWorldLoadScene = 24;
    static constexpr float kDungeonFadeSeconds = 0.5f;
    // Animation projects.
    static constexpr int kSceneAnime = 73;
    static constexpr int kAvatarAnime = 54;
    static constexpr int kSkyAnime = 5;
    static constexpr int kArrowAnime = 4;
    static constexpr int kCompanionAnime = 19;
    static constexpr int kSceneAnimeZ = -600;
    // The step at which the arrow leads into the first dungeon and the after-dungeon part begins.
    static constexpr int kDungeonStep = 3;
    static constexpr int kLastAfterStep = 14;
    // The step of the name and birthday entry, the navigation row shown after it, the step that leaves.
    static constexpr int kInputStep = 6;
    static constexpr int kEndStep = 8;
    // The guide of the game-result screen, counted as seen once the player is back here.
    static constexpr int kResultGuide = 19;
    static constexpr int kInputTextRow = 2;
    static constexpr int kInputZ = 150;
    static constexpr float kArrowAreaWidth = 400.0f;
    static constexpr float kArrowAreaHeight = 500.0f;
    static constexpr int kAfterSound1 = 79;
    static constexpr int kAfterSound2 = 80;
    static constexpr int kCompanionSounds[] = {42, 43, 44};

    // The factory of scene id 4: a new scene holding one initialised layer.
    static engine::Scene* createScene();

    TutorialScene() = default;
    ~TutorialScene() override;
    std::string getDescription() const override { return "TutorialScene"; }
    using WorldSceneLayer::init;
    bool init() override;
    // The scene base's duties, the replies merged for the name entry, then the avatar and companion.
    void update(float dt) override;

    // A guide filled from navigation row `row`, unless one is up or closing.
    void showFirstAction(int row);
    // Refills the guide in place.
    void setNaviParam(int row);
    void closeFirstAction();
    void stepTutorial(int step);
    // The name and birthday entry above the guide; a confirmed entry shows navigation row `row`.
    void showInput(int row);

    AnimeSprite* getSceneAnime() const { return sceneAnime; }
    AnimeSprite* getAvatar() const { return avatar; }
    AnimeSprite* getSky() const { return sky; }
    AnimeSprite* getArrow() const { return arrow; }
    AnimeSprite* getCompanion() const { return companion; }
    engine::ui::Widget* getArrowArea() const { return arrowArea; }
    FirstActionLayer* getGuide() const { return guide.get(); }
    InputProfileLayer* getInputPopUp() const { return inputPopUp.get(); }
    int getLastStep() const { return lastStep; }
    bool getIsBusy() const { return isBusy; }

private:
    void beforeDungeon();
    void afterDungeon();
    void onArrowTap();
    // The guide's touch-ended callback.
    void advance();
    // Closes the guide; `then` runs when its frame has closed.
    void closeGuideThen(const std::function<void()>& then);
    AnimeSprite* createAnime(int project);

    AnimeSprite* sceneAnime = nullptr;
    AnimeSprite* avatar = nullptr;
    AnimeSprite* sky = nullptr;
    AnimeSprite* arrow = nullptr;
    AnimeSprite* companion = nullptr;
    // A child of the arrow: the area a finger taps.
    engine::ui::Widget* arrowArea = nullptr;
    engine::RefPtr<InputProfileLayer> inputPopUp;
    engine::RefPtr<FirstActionLayer> guide;
    int lastStep = kDungeonStep;
    int inputRow = kInputStep;
    bool isPressed = false;
    bool isBusy = false;
    // The guide is closing: its close has been counted, further taps on it step nothing on.
    bool isClosing = false;
    bool isLeaving = false;
};
