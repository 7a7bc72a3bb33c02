#pragma once
// The prize popup of a completed card: one animal or plant in its opening frame (animation 86) with its
// name, rarity, attribute icon, for an animal the magic it uses, an optional "new" mark, a stamp effect
// that starts 1.1 s in, and a close button (screen 45). It is made invisible: the owner makes it with
// engine::createAutoreleased<BingoCompleteGetLayer>(), calls setData, activates it (setIsActive(true))
// and adds it to its UI layer, which owns it; the close button runs the owner's right callback, which
// closes it. Main thread only.
#include <functional>
#include <string>

#include "ui/ModalLayer.h"

class AnimeSprite;
class BaseUI;

class BingoCompleteGetLayer : public ModalLayer {
public:
    using PopupCallback = std::function<void(BingoCompleteGetLayer* popup)>;

    struct rewardParam {
        int32_t kind = 0;  // 0 animal, 1 plant, anything else: nothing to show
        int32_t variant = 0;
        int32_t id = 0;
        bool isNew = false;
        bool fast = false;
    };

    static constexpr int kAnimalKind = 0;
    static constexpr int kPlantKind = 1;
    static constexpr int kFrameScreen = 45;
    static constexpr int kCloseScreen = 8;
    static constexpr int kFrameRow = 2;
    static constexpr int kBackGroundZ = -1160;
    static constexpr int kFrameAnime = 86;
    static constexpr int kNewMarkAnime = 91;
    static constexpr int kAnimalAnime = 21;
    static constexpr int kPlantAnime = 8;
    static constexpr int kEffectAnime = 79;
    static constexpr int kEffectMotion = 19;
    static constexpr int kFastFrame = 30;
    static constexpr int kFastSpeed = 3;
    static constexpr int kOpenSoundA = 31;
    static constexpr int kOpenSoundB = 32;
    static constexpr int kButtonSound = 56;
    static constexpr int kAttributeIconFirst = 29;
    static constexpr float kEffectDelaySeconds = 1.1f;
    static constexpr float kEffectX = 375.0f;
    static constexpr float kEffectY = 1042.0f;
    static constexpr const char* kMagicFormat = "使用魔法:%s";
    static constexpr const char* kCloseText = "とじる";

    // The frame animation of a kind and variant; -1 for a kind with nothing to show.
    static int frameMotion(int kind, int variant);
    // The motion the prize plays in its project; -1 for a kind with nothing to show.
    static int prizeMotion(int kind, int id);
    // "a" and one more "a" per rarity point (none below 0).
    static std::string rarityText(int rarity);

    BingoCompleteGetLayer() = default;
    ~BingoCompleteGetLayer() override;
    bool init() override;
    std::string getDescription() const override { return "BingoCompleteGetLayer"; }
    void update(float dt) override;

    // Builds the popup for the reward once; either callback may be empty.
    void setData(rewardParam reward, const PopupCallback& left, const PopupCallback& right);
    // Sound 56, the callback with the popup, then the popup fades out and goes.
    void leftCallback(engine::Ref* sender);
    void rightCallback(engine::Ref* sender);

    BaseUI* getFrame() const { return frame; }
    BaseUI* getCloseButton() const { return closeButton; }
    AnimeSprite* getFrameSprite() const { return frameSprite; }
    AnimeSprite* getPrizeSprite() const { return prizeSprite; }
    AnimeSprite* getNewMark() const { return newMark; }
    AnimeSprite* getEffect() const { return effect; }

private:
    void bindClose();

    bool isPressed = false;
    PopupCallback left;
    PopupCallback right;
    BaseUI* frame = nullptr;
    BaseUI* closeButton = nullptr;
    AnimeSprite* frameSprite = nullptr;
    AnimeSprite* newMark = nullptr;
    AnimeSprite* prizeSprite = nullptr;
    AnimeSprite* effect = nullptr;
};
