#pragma once
// The encyclopedia's entry, scene id 17: two buttons, animals and plants, each opening the grid of its
// kind (scene 27) after storing the kind in the player record. While it is shown it asks the server for
// the player's animals and plants, so the grids count from fresh data, and it opens first-action guide 9
// once its frame has opened. Made only by createScene and owned by its engine scene; main thread only.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}  // namespace engine
class BaseUI;
class CustomScrollNode;
class FirstActionLayer;

class LibraryScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 17;
    static constexpr int kListSceneId = 27;
    static constexpr int kFooterTab = 6;
    static constexpr int kTitleRow = 8;
    static constexpr int kFrameScreen = 141;
    static constexpr int kHolderScreen = 142;
    static constexpr int kButtonScreen = 27;
    static constexpr int kFrameRow = 3;
    static constexpr int kFrameZ = -600;
    static constexpr float kRowWidth = 750.0f;
    static constexpr float kRowHeight = 108.0f;
    static constexpr float kViewHeight = 648.0f;
    static constexpr int kButtonSound = 56;
    static constexpr int kFirstAction = 9;
    static constexpr int kGuideZ = 100;

    static engine::Scene* createScene();
    ~LibraryScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "LibraryScene"; }

    // Stores the held button's kind and goes to the grid.
    void onTouchItem();
    void showFirstAction(int guide);
    void closeFirstAction();

    BaseUI* getFrame() const { return _frameUi; }
    const std::vector<BaseUI*>& getButtons() const { return _buttonList; }
    FirstActionLayer* getFirstActionLayer() const { return _firstActionLayer.get(); }

private:
    BaseUI* _frameUi = nullptr;
    CustomScrollNode* _listScroll = nullptr;
    std::vector<BaseUI*> _buttonList;
    engine::RefPtr<FirstActionLayer> _firstActionLayer;
    bool _isTouch = false;
    int _touchIndex = 0;
};
