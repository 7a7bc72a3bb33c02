#pragma once
// Scene 31, the inventory of one town: the plant page shows the plants placed on one of the town's seven
// blocks (paged with two arrows and seven block buttons), the animal page the kinds of animals in the town
// with their numbers, each against the town's limits. A filled cell opens the detail popup, from where the
// player opens the encyclopedia or releases the plant or a number of the animals; a release waits for the
// server's answer, merges it, fetches the world again and redraws the list. Over a visited world the
// scene is read-only: nothing is released. Made only by createScene and owned by its engine scene; main
// thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "ui/ModalLayer.h"
#include "ui/WorldSceneLayer.h"

class AnimeSprite;
class BaseUI;
class CustomScrollNode;
class DialogLayer;
class FirstActionLayer;
class ItemPopLayer;
class SelectNumPopLayer;

namespace engine {
class Scene;
}

// One entry of the list: the plant or animal id, the number in the town (1 for a plant) and a plant's
// slot in its block.
struct townObjParam {
    int id = 0;
    int count = 0;
    int position = 0;
};

class TownDetailScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 31;
    static constexpr int kFooterTab = 2;
    static constexpr int kFrameScreen = 91;
    static constexpr int kPlantPanelScreen = 92;
    static constexpr int kAnimalPanelScreen = 93;
    static constexpr int kToggleScreen = 30;
    static constexpr int kArrowScreen = 8;
    static constexpr int kCellScreen = 22;
    static constexpr int kBlockAnime = 72;
    static constexpr int kWindowRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kButtonSound = 56;
    static constexpr int kGuide = 8;
    static constexpr int kBlocks = 7;
    static constexpr int kCentreBlock = 3;
    static constexpr int kPlantPage = 0;
    static constexpr int kAnimalPage = 1;
    static constexpr int kEmptyIcon = 47;
    static constexpr int kLibraryScene = 28;
    // Refusals of a release the server gives: too many animals asked for, no such plant at that place.
    static constexpr int kAnimalRefused = 50;
    static constexpr int kPlantRefused = 80;

    enum WaitState { kIdle, kWaitRelease, kWaitWorld, kWaitRefetch };

    TownDetailScene() = default;
    ~TownDetailScene() override;
    // The engine scene with the detail layer; without the layer when its set-up fails.
    static engine::Scene* createScene();
    bool init() override;
    // The release's own refusals are claimed before the base's server-error watch runs.
    void update(float dt) override;
    std::string getDescription() const override { return "TownDetailScene"; }

    void refreshDetail();
    void changeDetail();
    // 1 the next block, 0 the previous one, wrapping over 0..6.
    void nextBlock(int forward);
    void setBlock(int b);
    void refreshBlock();
    void refreshList();
    void showFirstAction(int guideId);
    void selectItem(engine::Ref* sender);
    void showSelectNum();
    void dumpAnimal();
    void showSell();
    void dumpPlant();
    void showError();

    int getTownIndex() const { return townIndex; }
    int getPage() const { return page; }
    int getBlock() const { return block; }
    int getWaitState() const { return waitState; }
    bool getIsReadOnly() const { return readOnly; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getPanel() const { return panel; }
    BaseUI* getToggle() const { return toggle; }
    BaseUI* getArrow(int k) const { return arrows[static_cast<size_t>(k)]; }
    AnimeSprite* getBlockPicture() const { return blockPicture.get(); }
    const std::vector<BaseUI*>& getCellScreens() const { return cellScreens; }
    const std::vector<townObjParam>& getEntries() const { return entries; }
    ItemPopLayer* getDetailPopup() const { return detailPopup.get(); }
    DialogLayer* getCompletionDialog() const { return completionDialog.get(); }
    DialogLayer* getConfirmationDialog() const { return confirmationDialog.get(); }
    DialogLayer* getErrorDialog() const { return errorDialog.get(); }
    SelectNumPopLayer* getChooser() const { return chooser.get(); }

private:
    std::string townTitle() const;
    int listNode() const { return page == kAnimalPage ? 1 : 3; }
    void takeListOut();
    void openLibrary(int kind);
    void closeDetailPopup();
    void startWait();
    void checkRelease();
    void mergeWorld();
    void showPlantEnd();
    DialogLayer* popupDialog(int row, const std::string& name, bool allButtons,
                             const std::vector<ModalLayer::Callback>& callbacks);

    int selectedEntry = 0;
    int townIndex = 0;
    int page = 0;
    int block = 0;
    int pressedArrow = 0;
    bool pressed = false;
    bool readOnly = false;
    int waitState = kIdle;
    int releasedPlant = 0;
    int releasedCount = 0;
    BaseUI* frame = nullptr;
    BaseUI* panel = nullptr;
    BaseUI* toggle = nullptr;
    std::array<BaseUI*, 2> arrows{};
    CustomScrollNode* list = nullptr;
    // Taken out of its panel on every page change and reused, so it is held here.
    engine::RefPtr<AnimeSprite> blockPicture;
    std::vector<BaseUI*> cellScreens;
    std::vector<townObjParam> entries;
    engine::RefPtr<ItemPopLayer> detailPopup;
    engine::RefPtr<DialogLayer> completionDialog;
    engine::RefPtr<DialogLayer> confirmationDialog;
    engine::RefPtr<DialogLayer> errorDialog;
    engine::RefPtr<SelectNumPopLayer> chooser;
    engine::RefPtr<FirstActionLayer> firstActionLayer;
};
