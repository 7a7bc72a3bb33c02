#pragma once
// The continue offer over a lost run (mode 1): what the run gathered, and give up, continue with a
// continue item, or continue for diamonds (the diamond shop on a shortfall); and the same popup as the
// pause menu's gathered-items view (mode 0, one close button). A paid continue resurrects only once the
// server has accepted both of its commands; a refusal leaves the offer up. It claims every touch that
// reaches it. The owner creates it with engine::createAutoreleased<ContinueLayer>(), sets continueMode,
// maxMana and the two callbacks, adds it to a layer (which owns it) and activates it. Main thread only.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/RefPtr.h"
#include "ui/ModalLayer.h"

class AnimeSprite;
class BaseUI;
class DialogLayer;
class FirstActionLayer;
class PopUpLayer;
class ShopDiamondLayer;
class UseItemSelectLayer;

class ContinueLayer : public ModalLayer {
public:
    using Action = std::function<void()>;

    static constexpr int kFrameScreen = 47;
    static constexpr int kFrameRow = 3;
    static constexpr int kOpenFrame = 13;
    static constexpr int kDefeatDecoNode = 0;
    static constexpr int kGatheredDecoNode = 1;
    static constexpr int kListNode = 2;
    static constexpr int kFirstButtonNode = 4;
    static constexpr int kCloseNode = 7;
    static constexpr int kButtonScreen = 48;
    static constexpr int kCloseScreen = 8;
    static constexpr int kIconScreen = 43;
    static constexpr int kIconAnime = 86;
    static constexpr float kIconScale = 0.7f;
    static constexpr float kCellSize = 98.0f;
    static constexpr float kCellSpacing = 15.0f;
    static constexpr float kRowMenuY = 49.0f;
    static constexpr float kListWidth = 566.0f;
    static constexpr float kListHeight = 196.0f;
    static constexpr int kColumns = 5;
    static constexpr int kContentZ = 1;
    static constexpr int kPopupZ = 2;
    static constexpr int kGuideZ = 100;
    static constexpr int kButtonSound = 56;
    static constexpr int kDefeatRow = 30;
    static constexpr int kDefeatEmptyRow = 31;
    static constexpr int kGiveUpRow = 32;
    static constexpr int kGatheredRow = 33;
    static constexpr int kGatheredEmptyRow = 34;
    static constexpr int kDiamondRow = 41;
    static constexpr int kResultRow = 42;
    static constexpr int kShortfallRow = 44;
    static constexpr int kBonusGuide = 24;
    static constexpr int kBonusItem = 1;
    static constexpr int kContinueItemKind = 2;
    static constexpr int kContinueUse = 1;
    static constexpr float kFadeInSeconds = 2.0f;
    static constexpr float kWaitSeconds = 0.5f;
    enum Button { GIVE_UP = 0, ITEM = 1, DIAMOND = 2 };

    ContinueLayer();
    ~ContinueLayer() override;
    bool init() override;
    std::string getDescription() const override { return "ContinueLayer"; }

    // True on an inactive offer: a 2 s fade in, then the menu and its content's fade in. Otherwise as the
    // base: a 0.5 s fade out and removal (false on an inactive offer does nothing).
    void setIsActive(bool on);
    void initMenu();
    // The frame plays its closing part; its end removes the offer.
    void closePop();
    void showEndCheck();
    void showFirstAction(int n);
    void closeFirstAction();
    void waitContinuItemResult();
    void showUseItemSelect();
    void showUseDiamond();
    void showDiamondShop();
    // 1 the item road, any other value the diamond road: sends the road's continue report, then its
    // payment, and once the server has accepted both opens the result popup. Nothing while a paid
    // continue is out.
    void showUseEnd(int kind);
    // The result popup's button: resurrectionCallback.
    void Resurrection();

    // --- Set by the owner ---------------------------------------------------------------------------------
    int continueMode = 0;
    int maxMana = 0;
    Action resurrectionCallback;
    Action giveUpCallback;

    // --- What the owner and the tests read
    // -------------------------------------------------------------------
    int getRecoveryLife() const { return recoveryLife; }
    int getRecoveryMana() const { return recoveryMana; }
    int getRecoveryType() const { return recoveryType; }
    int64_t getNowStone() const { return nowStone; }
    int getNeedStone() const { return needStone; }
    int64_t getNextStone() const { return nextStone; }
    int getUseItemId() const { return useItemId; }
    bool getIsWaitingReply() const { return isWaitingReply; }
    int getOpenings() const { return openings; }
    BaseUI* getMenuUi() const { return menuUi; }
    BaseUI* getGiveUpButton() const { return giveUpButtonUi; }
    BaseUI* getItemButton() const { return itemButtonUi; }
    BaseUI* getDiamondButton() const { return diamondButtonUi; }
    DialogLayer* getEndCheckDialog() const { return endCheckDialog.get(); }
    PopUpLayer* getDiamondPopUp() const { return diamondPopUp.get(); }
    PopUpLayer* getUseEndPopUp() const { return useEndPopUp.get(); }
    ShopDiamondLayer* getDiamondShop() const { return diamondShopLayer.get(); }
    UseItemSelectLayer* getItemSelect() const { return useItemSelectLayer.get(); }
    FirstActionLayer* getFirstActionLayer() const { return firstActionLayer.get(); }
    const std::vector<AnimeSprite*>& getIconSprites() const { return capsuleIconSprites; }
    engine::Layer* getContentLayer() const { return contentLayer; }

private:
    // (kind, rarity): the animal capsules, then the plant capsules, then the treasure boxes.
    static std::vector<std::pair<int, int>> gatheredList();
    void buildGrid(const std::vector<std::pair<int, int>>& gathered);
    BaseUI* makeButton(int index, int screen, const std::string& name, int cell, int node,
                       const Action& action);
    void opened();
    void readRecovery();
    // Until the commands sent since `failedBefore` have their outcome: the next command when one waits and
    // none failed, then the result popup; after a failure the offer again.
    void waitForContinue(uint32_t failedBefore);
    void showResultPopup();
    // Holds the scene's error watch while the paid continue's commands are out; released once.
    void holdWatch(bool on);
    static int64_t heldStones();
    // Diamonds held on the diamond road, the used item's count on the item road.
    int64_t heldForPayment() const;
    // What the payment takes of heldForPayment.
    int paymentSize() const;

    bool isButtonPushed = false;
    std::vector<AnimeSprite*> capsuleIconSprites;
    engine::Layer* contentLayer = nullptr;
    BaseUI* menuUi = nullptr;
    engine::RefPtr<PopUpLayer> diamondPopUp;
    engine::RefPtr<PopUpLayer> useEndPopUp;
    engine::RefPtr<DialogLayer> endCheckDialog;
    engine::RefPtr<ShopDiamondLayer> diamondShopLayer;
    engine::RefPtr<UseItemSelectLayer> useItemSelectLayer;
    BaseUI* giveUpButtonUi = nullptr;
    BaseUI* itemButtonUi = nullptr;
    BaseUI* diamondButtonUi = nullptr;
    int useItemId = 0;
    int64_t nowStone = 0;
    int needStone = 0;
    int64_t nextStone = 0;
    int recoveryLife = 0;
    int recoveryMana = 0;
    int recoveryRow = 0;
    int recoveryId = 0;
    int recoveryType = 0;
    int selectButtonIndex = 0;
    engine::RefPtr<FirstActionLayer> firstActionLayer;
    // A paid continue's commands are out; the buttons wait for their outcome.
    bool isWaitingReply = false;
    // The paid continue's payment, sent once the report has answered without an error.
    std::function<void()> nextCommand;
    bool isDiamondRoad = false;
    // The payment was sent; after its failure the record was read back to learn whether it was taken.
    bool isPaymentOut = false;
    bool isPaymentChecked = false;
    int64_t heldBeforePayment = 0;
    bool isWatchHeld = false;
    // 1 once the frame's open pose was reached (trigger or frame check, whichever came first).
    int openings = 0;
    bool isMenuBuilt = false;
};
