#pragma once
// The encyclopedia page, scene id 28, of one animal or one plant (the kind and id the opener stored in the
// player record): its number, model, name, attribute, rarity marks, holdings and eight lines of text. An
// animal page adds its dungeon magic (level, mana, level text and the heads still needed for the next
// level) and the button that makes it the favourite; a plant page adds its fruits and how often and how
// many it yields. The page is filled once; the favourite is the only command, sent without waiting.
// Made only by createScene and owned by its engine scene; main thread only.
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}  // namespace engine
class AnimeSprite;
class BaseUI;
class CustomScrollNode;

class LibraryDetailScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 28;
    static constexpr int kAnimalFooterTab = 6;
    static constexpr int kTownFooterTab = 7;
    static constexpr int kAnimalTitleRow = 10;
    static constexpr int kPlantTitleRow = 12;
    static constexpr int kLibraryInfoTable = 3;
    static constexpr int kFrameScreen = 64;
    static constexpr int kModelScreen = 14;
    static constexpr int kAnimalInfoScreen = 65;
    static constexpr int kPlantInfoScreen = 66;
    static constexpr int kAnimalDetailScreen = 67;
    static constexpr int kPlantDetailScreen = 68;
    static constexpr int kFavoriteScreen = 69;
    static constexpr int kFruitCellScreen = 22;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kAnimalAnime = 21;
    static constexpr int kPlantAnime = 8;
    static constexpr int kTopMagicLevel = 2;
    static constexpr int kMagicIconBase = 35;
    static constexpr int kAttributeIconBase = 23;
    static constexpr int kLibraryLines = 8;
    static constexpr float kFruitWidth = 98.6f;
    static constexpr float kFruitHeight = 107.1f;
    static constexpr float kFruitScale = 0.85f;
    static constexpr float kFruitGap = 1.0f;
    static constexpr float kFruitRowY = 53.0f;
    static constexpr float kFruitViewWidth = 566.0f;
    static constexpr float kFruitViewHeight = 108.0f;
    static constexpr int kFruitRowHeight = 107;
    static constexpr int kButtonSound = 56;

    static engine::Scene* createScene();
    ~LibraryDetailScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "LibraryDetailScene"; }

    void reload();
    void updateFruit();
    // "text<line>" of row libraryId of library_info; "" (logged) without such a row or column.
    std::string getLibraryInfo(int libraryId, int line) const;
    void pushFavorite();
    void updateFavorite();

    // The next-level line: the heads still to be added and the level they reach; "" at the top level.
    static std::string nextLevelLine(int level, int held, int threshold);
    // "N時間M分に" or "M分に" before the yield sentence.
    static std::string fruitSchedule(int seconds, int fruitKinds, int maxFruit);

    bool isPlantPage() const { return _pageType == 1 || _pageType == 3; }
    int getDetailId() const { return _detailId; }
    int getFavoriteId() const { return _favoriteId; }
    int getLibraryId() const { return _libraryId; }
    BaseUI* getFrame() const { return _frameUi; }
    BaseUI* getInfo() const { return _infoUi; }
    BaseUI* getDetail() const { return _detailUi; }
    BaseUI* getFavoriteButton() const { return _favoriteButton; }
    AnimeSprite* getModel() const { return _model; }
    CustomScrollNode* getFruitScroll() const { return _fruitScroll; }

private:
    void fillAnimal(int id, std::string& name, int& rarity, float& scale, int& attribute, std::string& count);
    void fillPlant(int id, std::string& name, int& rarity, float& scale, int& attribute, std::string& count);

    int _pageType = 0;
    int _detailId = 0;
    int _libraryId = 0;
    int _favoriteId = 0;
    bool _isTouch = false;
    engine::VariantList _libraryInfoList;
    BaseUI* _frameUi = nullptr;
    BaseUI* _infoUi = nullptr;
    BaseUI* _detailUi = nullptr;
    BaseUI* _favoriteButton = nullptr;
    AnimeSprite* _model = nullptr;
    CustomScrollNode* _fruitScroll = nullptr;
};
