#pragma once
// The guardian customisation, scene id 12: one of the guardian's three units at a time, with its armour
// (the item texts and the guardian model dressed in it) and its three animal slots, arrows between the
// units, and buttons to the animal list (a slot), the armour choice, the avatar customisation and the
// guardian's name edit. At creation it fetches the units, the items and the animals under the loading
// cover and applies the replies once the frame has opened. Made only by createScene and owned by its
// engine scene; main thread only.
#include <array>
#include <string>

#include "engine/base/RefPtr.h"
#include "ui/WorldSceneLayer.h"

namespace engine {
class Scene;
}
class AnimeSprite;
class BaseUI;
class FirstActionLayer;
class InputProfileLayer;

class GuardianCustomizeScene : public WorldSceneLayer {
public:
    static constexpr int kSceneId = 12;
    static constexpr int kFooterTab = 1;
    static constexpr int kTitleRow = 4;
    static constexpr int kUnitCount = 3;
    static constexpr int kSlotCount = 3;
    static constexpr int kArmorType = 11;
    static constexpr int kBackgroundScreen = 28;
    static constexpr int kFrameScreen = 13;
    static constexpr int kNameButtonScreen = 19;
    static constexpr int kAvatarButtonScreen = 30;
    static constexpr int kUnitPanelScreen = 31;
    static constexpr int kModelFrameScreen = 14;
    static constexpr int kArmorTextScreen = 15;
    static constexpr int kArmorButtonScreen = 20;
    static constexpr int kSlotHolderScreen = 17;
    static constexpr int kSlotScreen = 18;
    static constexpr int kArrowScreen = 41;
    static constexpr int kBackgroundZ = -500;
    static constexpr int kFrameZ = -400;
    static constexpr int kFrameRow = 1;
    static constexpr int kModelAnime = 19;
    static constexpr float kModelScale = 0.5f;
    static constexpr int kButtonSound = 56;
    static constexpr int kFirstAction = 5;
    static constexpr int kNamePopupRow = 3;
    static constexpr int kAnimalSelectScene = 14;
    static constexpr int kArmorSelectScene = 13;
    static constexpr int kAvatarScene = 11;
    static constexpr const char* kNameTitle = "巨人の名前";
    static constexpr const char* kArmorButtonText = "アバター変更";
    static constexpr const char* kUnitText = "ユニット%d";
    static constexpr const char* kSlotHint = "タップで動物を選択できます。";
    static constexpr const char* kUnselected = "未選択";
    static constexpr const char* kUnitIcon = "cus/icon_scene_a.png";
    static constexpr const char* kCurrentUnitIcon = "cus/icon_scene_b.png";

    static engine::Scene* createScene();
    ~GuardianCustomizeScene() override;
    bool init() override;
    void update(float dt) override;
    // Redraws the current unit: its panel, armour and slots.
    void refreshScene() override;
    std::string getDescription() const override { return "GuardianCustomizeScene"; }

    // 0 the previous unit, 1 the next; clamped to the units, arrows shown where another unit lies.
    void pushArrow(int direction);
    void showEditName();
    void showFirstAction(int guide);
    void closeFirstAction();

    // --- State read by tests ----------------------------------------------------------------------
    int getUnitNum() const { return _unitNum; }
    bool getIsDispFix() const { return _isDispFix; }
    BaseUI* getFrame() const { return _frameUi; }
    BaseUI* getNameButton() const { return _nameButton; }
    BaseUI* getAvatarButton() const { return _avatarButton; }
    BaseUI* getUnitPanel() const { return _unitPanel; }
    BaseUI* getArmorTexts() const { return _armorTexts; }
    BaseUI* getArmorButton() const { return _armorButton; }
    const std::array<BaseUI*, kSlotCount>& getSlots() const { return _slots; }
    BaseUI* getPreviousArrow() const { return _arrows[0]; }
    BaseUI* getNextArrow() const { return _arrows[1]; }
    AnimeSprite* getModel() const { return _model; }
    InputProfileLayer* getNamePopUp() const { return _namePopUp.get(); }
    FirstActionLayer* getFirstActionLayer() const { return _firstActionLayer.get(); }
    // The armour category of the current unit, as the model and texts show it.
    int getArmorCategoryId() const { return _armorCategoryId; }

private:
    void onDisplayReady();
    void drawUnitPanel();
    void drawArmor();
    // The slot as creation draws it (cost line) or as a refresh does (magic level), for that animal.
    void drawSlot(int slot, int animalId, bool atCreation);
    void rename();

    int _unitNum = 0;
    int _armorCategoryId = 0;
    bool _isDispFix = false;
    bool _isPressed = false;
    // Which of the two set _isPressed (0 name, 1 avatar).
    int _pressedIndex = -1;
    BaseUI* _frameUi = nullptr;
    BaseUI* _nameButton = nullptr;
    BaseUI* _avatarButton = nullptr;
    BaseUI* _unitPanel = nullptr;
    BaseUI* _modelFrame = nullptr;
    BaseUI* _armorTexts = nullptr;
    BaseUI* _armorButton = nullptr;
    BaseUI* _slotHolder = nullptr;
    std::array<BaseUI*, kSlotCount> _slots{};
    std::array<BaseUI*, 2> _arrows{};
    // Registered with the animation manager, which releases it at the scene's end.
    AnimeSprite* _model = nullptr;
    engine::RefPtr<InputProfileLayer> _namePopUp;
    engine::RefPtr<FirstActionLayer> _firstActionLayer;
};
