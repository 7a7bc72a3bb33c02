#pragma once
// The treasure-get popup of the result screen: an animal or plant capsule opened large, with the
// content's name, rarity marks, attribute icon and, for an animal, the magic it brings to the dungeon, a
// share button and a close button. It closes nothing itself: the two handlers decide. It claims no
// touches of its own beyond its buttons and its background. The owner creates it, calls init and setData,
// activates it and adds it to its scene, which owns it. Main thread only.
#include <functional>
#include <string>

#include "ui/ModalLayer.h"

class AnimeSprite;
class BaseUI;

class GetLayer : public ModalLayer {
public:
    // One capsule as the result screen holds it.
    struct treasureParam {
        // 0 animal capsule, 1 plant capsule, 2 item capsule (treasure box).
        int32_t kind = 0;
        int32_t rare = 0;
        // The animal id, the plant id, or the item type the server reported.
        int32_t type = 0;
        bool isNew = false;
        bool isOpened = false;
    };
    using Handler = std::function<void(GetLayer* popup)>;

    static constexpr int kScreen = 45;
    static constexpr int kButtonScreen = 8;
    static constexpr int kFrameRow = 2;
    static constexpr int kCapsuleNode = 0;
    static constexpr int kLeftNode = 1;
    static constexpr int kRightNode = 2;
    static constexpr int kAnimalDecoNode = 5;
    static constexpr int kBackGroundZ = -1160;
    static constexpr int kCapsuleAnime = 86;
    static constexpr int kAnimalAnime = 21;
    static constexpr int kPlantAnime = 8;
    static constexpr int kNewMarkAnime = 91;
    static constexpr int kOpenedFrame = 30;
    static constexpr int kOpenedSpeed = 3;
    static constexpr int kShareCell = 12;
    static constexpr int kShareColorRow = 3;
    static constexpr int kOutlineWidth = 3;
    static constexpr int kAttributeIconBase = 29;
    static constexpr int kButtonSound = 56;
    static constexpr int kOpenSounds[2] = {31, 32};
    // Rarity marks beyond this many are not drawn (a table value from outside).
    static constexpr int kMaxMarks = 10;
    static constexpr const char* kShareLabel = "つぶやく";
    static constexpr const char* kCloseLabel = "とじる";
    static constexpr const char* kMagicFormat = "使用魔法:%s";

    GetLayer() = default;
    ~GetLayer() override;
    bool init() override;
    std::string getDescription() const override { return "GetLayer"; }

    // Builds the popup for a capsule of kind 0 or 1; the handlers run with the popup.
    void setData(const treasureParam& param, const Handler& left, const Handler& right);
    // The capsule's pending frame jump; the result screen calls it each frame while the popup is open.
    void update(float dt) override;
    // Menu-style handlers: sound 56, the handler, then the fade out.
    void leftCallback(engine::Ref* sender);
    void rightCallback(engine::Ref* sender);

    // "a" once per rarity mark and once more.
    static std::string rarityText(int marks);

    BaseUI* getPopupScreen() const { return popupScreen; }
    BaseUI* getLeftButton() const { return leftButton; }
    BaseUI* getRightButton() const { return rightButton; }
    AnimeSprite* getCapsuleSprite() const { return capsuleSprite; }
    AnimeSprite* getNewMarkSprite() const { return newMarkSprite; }
    AnimeSprite* getContentSprite() const { return contentSprite; }

private:
    BaseUI* makeButton(int node, const std::string& label, bool share);
    void bindButton(BaseUI* button, const Handler* handler, const char* logLine);

    bool isButtonPressed = false;
    Handler leftHandler;
    Handler rightHandler;
    BaseUI* popupScreen = nullptr;
    BaseUI* leftButton = nullptr;
    BaseUI* rightButton = nullptr;
    AnimeSprite* capsuleSprite = nullptr;
    AnimeSprite* newMarkSprite = nullptr;
    AnimeSprite* contentSprite = nullptr;
};
