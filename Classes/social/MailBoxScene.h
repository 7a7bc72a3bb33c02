#pragma once
// The present box (scene 29): the mails the server holds for the player, plain messages and presents
// (items, animals, plants, diamonds, gold). A row opens the mail popup, whose receive button sends the
// open-mail command for the mail it shows; the receive-all button sends it for every present but the
// living ones after a confirmation. The completion dialog comes once the reply has been merged, and the
// box is asked for again after every open. Owned by its scene on the scene manager's stack; main thread
// only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "ui/GridBuilder.h"
#include "ui/WorldSceneLayer.h"

class CustomMenu;
class CustomScrollNode;
class DialogLayer;
class FirstActionLayer;
class MailPopUpLayer;

class MailBoxScene : public WorldSceneLayer {
public:
    enum MailBoxType { ALL = 0 };
    enum PresentType { MESSAGE = 0, ITEM = 1, ANIMAL = 2, PLANT = 3, DIAMOND = 4, GOLD = 5 };

    struct mailParam {
        int32_t id = 0;
        int32_t presentType = MESSAGE;
        std::string title;
        std::string messageLine1;
        std::string messageLine2;
        std::string iconFileName;
        std::vector<std::string> messageLines;
        int32_t presentId = 0;
        int32_t count = 0;
        int32_t time = 0;
        int32_t is_already_read = 0;
        std::string creation_date;
    };

    static constexpr int kFooterTab = 0;
    static constexpr int kTitleRow = 25;
    static constexpr int kFrameScreen = 76;
    static constexpr int kRowScreen = 77;
    static constexpr int kRowButtonScreen = 3;
    static constexpr int kReceiveAllScreen = 80;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kPopUpZ = 50;
    static constexpr int kDialogZ = -500;
    static constexpr float kRowWidth = 612.0f;
    static constexpr int kRowHeight = 206;
    static constexpr float kViewHeight = 718.0f;
    static constexpr int kShownMax = 999;
    static constexpr int kDiamondIcon = 127;
    static constexpr int kMessageIcon = 128;
    static constexpr int kGoldIcon = 168;
    static constexpr int kGuide = 13;
    static constexpr int kButtonSound = 56;
    static constexpr int kReceiveAllTouch = 2;
    static constexpr float kWaitSeconds = 0.5f;

    static engine::Scene* createScene();
    MailBoxScene() = default;
    ~MailBoxScene() override;
    bool init() override;
    std::string getDescription() const override { return "MailBoxScene"; }

    void getMailList(MailBoxType category, int page);
    void waitCatchMailList();
    void refreshMailList();
    // The message cut at its newlines into two or three pieces (what follows a third newline dropped).
    static void splitIndention(const std::string& text, std::vector<std::string>& pieces);
    void addScrollMail(int first, int end);
    std::vector<int> mailIds() const;
    // The detail popup of the entry _selectRow.
    void onTouchItem();
    // Opens the mail of that id, the one the popup shows.
    void sendOpenMail(int32_t mailId);
    void sendOpenMailAll();
    void waitCatchOpenMail();
    void getAllGift();
    void showFirstAction(int guide);
    void update(float dt) override;

    BaseUI* getFrame() const { return frame; }
    BaseUI* getReceiveAllButton() const { return receiveAllUi; }
    CustomScrollNode* getListScroll() const { return listScroll; }
    const std::vector<mailParam>& getMailEntries() const { return mailList; }
    const std::vector<BaseUI*>& getRowButtons() const { return rowButtonList; }
    MailPopUpLayer* getMailPopUp() const { return mailPopUp.get(); }
    DialogLayer* getConfirmDialog() const { return confirmDialog.get(); }
    DialogLayer* getResultDialog() const { return resultDialog.get(); }
    FirstActionLayer* getFirstActionLayer() const { return firstActionLayer.get(); }

private:
    static mailParam readEntry(const engine::VariantMap& entry);
    static std::string iconOf(const mailParam& mail);
    void startWait(void (MailBoxScene::*wait)());
    void bindRowButton(BaseUI* button, int n);
    void bindReceiveAll();
    void showResultDialog(bool all);
    void receive(MailPopUpLayer* popup, int32_t mailId);

    BaseUI* frame = nullptr;
    std::vector<mailParam> mailList;
    std::vector<BaseUI*> rowButtonList;
    int selectRow = 0;
    CustomScrollNode* listScroll = nullptr;
    engine::RefPtr<MailPopUpLayer> mailPopUp;
    engine::RefPtr<DialogLayer> confirmDialog;
    engine::RefPtr<DialogLayer> resultDialog;
    CustomMenu* listMenu = nullptr;
    BaseUI* receiveAllUi = nullptr;
    bool isTouch = false;
    int touchIndex = 0;
    int rowCount = 0;
    int maxPresentCount = 0;
    int mailCount = 0;
    MailBoxType category = ALL;
    int page = 1;
    engine::RefPtr<FirstActionLayer> firstActionLayer;
    // The open on its way was of every present (true) or of one; the failure count when it was sent.
    bool openAll = false;
    int failuresAtOpen = 0;
    // Where the player left the list: a rebuild keeps the scroll offset and the mail last opened in its
    // place.
    ui::ListPlace place;
};
