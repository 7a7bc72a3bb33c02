#pragma once
// The scene base of every town-side screen: on top of the tap-effect base, the header and footer bar on a
// UI layer of its own (header buttons wired to the diamond shop and the recovery popups), the common
// frame, the headline with its back and home buttons, the diamond shop, the stamina and mana recovery
// popups, and a refreshScene one second after the scene starts. Owned by its scene; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/RefPtr.h"
#include "ui/ScreenEffectLayer.h"
#include "ui/WorldHeaderFooter.h"

class PopUpLayer;
class ItemChooser;
class ModalLayer;

class WorldSceneLayer : public ScreenEffectLayer {
public:
    static constexpr int kHeadLineScreen = 1;
    static constexpr int kCommonFrameScreen = 6;
    static constexpr int kWorldUiZ = -100;
    static constexpr int kCommonFrameZ = 50;
    static constexpr int kHeadLineZ = -200;
    static constexpr int kTitleTable = 2;
    static constexpr int kHeadLineSound = 57;
    static constexpr float kHeadLineReturnSeconds = 0.5f;
    static constexpr float kRefreshSeconds = 1.0f;
    static constexpr int kItemFooterButton = 3;
    static constexpr int kItemFooterAlert = 11;
    // Recovery kinds (the category of the recovery items that restore them).
    static constexpr int kStamina = 1;
    static constexpr int kMana = 3;
    static constexpr int kRecoveryItemType = 15;
    // Payments of a recovery, also the "type" sent with SendStaminaResult.
    static constexpr int kPaidWithItem = 0;
    static constexpr int kPaidWithDiamonds = 1;

    WorldSceneLayer();
    ~WorldSceneLayer() override;
    std::string getDescription() const override { return "WorldSceneLayer"; }

    using ScreenEffectLayer::init;
    // Builds the world-scene frame for footer tab `tab` (0 none, 1 to 6 the marked button, 7 locked);
    // `flag` plays the bars' entry animations. False only when the tap-effect base fails.
    virtual bool init(int tab, bool flag);
    // The base has nothing to redraw.
    void refreshScene() override {}

    // --- Headline ---------------------------------------------------------------------------------
    // buttonSet 0 back and home, 2 back, 3 home, anything else none. mode 0: back pops the scene, home
    // pops to the root; mode 1: the matching callback (when set), then this layer leaves its parent; any
    // other mode: this layer leaves its parent. Each return runs 0.5 s after the release.
    void createHeadLine(const std::string& title, const std::string& info, int buttonSet, int mode);
    // "title" and "info" of row id of master table 2.
    void createHeadLine(int id, int buttonSet, int mode);
    // The given title with "info" of row id of master table 2.
    void createHeadLine(const std::string& title, int id, int buttonSet, int mode);

    // --- Popups -----------------------------------------------------------------------------------
    void showDiamondShop();
    // The recovery popup of kind 1 (stamina) or 3 (mana).
    void showUsePopUp(int kind);
    // The diamond confirmation, or the shortfall popup when no diamond is held.
    void showDiamondUse(int kind);
    // Opens the result popup with the values of the record, naming what paid for the refill (paidBy: the
    // payment of an earlier try the server held, else the one chosen now); payment is the one chosen now.
    void showUseEnd(int kind, int payment, int paidBy);
    // A recovery once chosen: the payment (UseStone, or UseItem of itemId), then, once it is accepted,
    // SendStaminaResult for the kind, and the result popup once that too is accepted; while a refill of
    // the kind is owed from before (kept in the settings), SendStaminaResult goes first and the payment
    // only if the server holds none for it. Nothing while one is under way.
    void startRecovery(int kind, int payment, int itemId);
    bool isRecoveryUnderWay() const { return recovery != Recovery::None; }

    BaseUI* getHeadLine() const { return headLine; }
    engine::Layer* getWorldUiLayer() const { return worldUiLayer; }
    ModalLayer* getDiamondShop() const { return diamondShop.get(); }
    PopUpLayer* getUsePopUp() const { return usePopUp.get(); }
    ItemChooser* getItemSelectLayer() const { return itemSelectLayer.get(); }
    PopUpLayer* getDiamondUsePopUp() const { return diamondUsePopUp.get(); }
    PopUpLayer* getUseEndPopUp() const { return useEndPopUp.get(); }
    bool getIsHeaderPopUpOpen() const { return isHeaderPopUpOpen; }
    bool getIsRecoveryFull() const { return isRecoveryFull; }
    bool getIsItemSelectOpen() const { return isItemSelectOpen; }
    bool getIsDiamondUseOpen() const { return isDiamondUseOpen; }
    int getHeadLineMode() const { return headLineMode; }

    // Read directly by derived scenes; null when init(tab, flag) did not run.
    std::unique_ptr<WorldHeaderFooter> headerFooter;
    // Set by the owner of a layer that uses return mode 1, before the user can press.
    std::function<void()> headLineBackCallback;
    std::function<void()> headLineHomeCallback;

protected:
    BaseUI* headLine = nullptr;
    int headLineMode = 0;
    engine::Layer* worldUiLayer = nullptr;
    // The popups last opened, held only while they are open (their close clears them), so none dangles.
    engine::RefPtr<ModalLayer> diamondShop;
    engine::RefPtr<PopUpLayer> usePopUp;
    engine::RefPtr<ItemChooser> itemSelectLayer;
    engine::RefPtr<PopUpLayer> diamondUsePopUp;
    engine::RefPtr<PopUpLayer> useEndPopUp;
    bool isDiamondUseOpen = false;
    bool isDiamondUseLocked = false;
    bool isItemSelectOpen = false;
    bool isHeaderPopUpOpen = false;
    bool isHeadLinePressed = false;
    bool isRecoveryFull = false;
    int diamondUsePrice = 1;  // a refill's price in diamonds, as the recovery popups offer it

private:
    enum class Recovery { None, Waiting, Probing, Paying, Refilling };
    static constexpr const char* kRecoveryKey = "recovery";
    void stepRecovery();
    void sendPayment();
    void holdWatch(bool on);
    Recovery recovery = Recovery::None;
    int recoveringKind = 0;
    int recoveryPayment = 0;
    int recoveryItemId = 0;
    int owedPayment = 0;  // what paid for the refill owed from before that this try asks for first
    uint32_t recoveryFailuresBefore = 0;
    size_t recoveryErrorsBefore = 0;
    bool isWatchHeld = false;

    // Opens the recovery popup of a header button, unless a header popup is open.
    void openFromHeader(const std::function<void()>& open);
    void bindHeadLineButton(int button, int row, bool back);
    void headLineReturn(bool back);
    void onUseItem(int kind, int alert);
    void onUseDiamonds(int kind, int alert);
    void onItemChosen(int kind);
    // The first press on the diamond popup closes it; false for every later one.
    bool takeDiamondPopUpPress(engine::Ref* sender);
    void onCloseAll(int payment);
};
