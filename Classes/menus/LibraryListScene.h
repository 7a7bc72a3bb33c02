#pragma once
// The encyclopedia grid, scene id 27: every animal or every plant of the master data, five to a row, the
// collected ones with their icon and the others with one common picture, the collected / total counter and,
// in the animal grid, the mark of the player's favourite animal, which follows the player record every
// half second (a favourite chosen on a page shows soon after the return). A tap on a collected entry
// opens its page (scene 28). The grid is built once; it sends no command. Made only by createScene and
// owned by its engine scene; main thread only.
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}  // namespace engine
class BaseUI;
class CustomScrollNode;

class LibraryListScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 27;
    static constexpr int kDetailSceneId = 28;
    static constexpr int kFooterTab = 6;
    static constexpr int kAnimalTitleRow = 9;
    static constexpr int kPlantTitleRow = 11;
    static constexpr int kFrameScreen = 63;
    static constexpr int kCellScreen = 22;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kGridNode = 2;
    static constexpr int kFavoriteImage = 3;
    static constexpr int kUnknownIcon = 104;
    static constexpr int kColumns = 5;
    static constexpr float kCellWidth = 116.0f;
    static constexpr float kCellHeight = 126.0f;
    static constexpr float kCellGap = 4.0f;
    static constexpr float kRowY = 63.0f;
    static constexpr float kViewWidth = 612.0f;
    static constexpr float kViewHeight = 794.0f;
    static constexpr float kFavoriteSeconds = 0.5f;
    static constexpr int kButtonSound = 56;

    static engine::Scene* createScene();
    ~LibraryListScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "LibraryListScene"; }

    void reloadList();
    // Moves the favourite mark when the favourite changed, then runs again after half a second.
    void checkFavoriteId();
    void onTouchItem(engine::Ref* item);

    // Entries of the grid: ids 1 to the master table's row count less one.
    int entryCount() const;
    bool isCollected(int id) const;

    int getListType() const { return _listType; }
    int getFavoriteId() const { return _favoriteId; }
    BaseUI* getFrame() const { return _frameUi; }
    CustomScrollNode* getListScroll() const { return _listScroll; }
    // The entry cells in id order (the cell of id k at k - 1).
    const std::vector<engine::RefPtr<BaseUI>>& getCells() const { return _cellList; }

private:
    int _listType = 0;
    int _favoriteId = 0;
    BaseUI* _frameUi = nullptr;
    CustomScrollNode* _listScroll = nullptr;
    std::vector<engine::RefPtr<BaseUI>> _cellList;
    bool _isTouch = false;
};
