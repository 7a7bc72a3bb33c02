#pragma once
// The friend list (scene 32): one of the player's three lists (friends, requests sent, requests received)
// chosen by the tab the friends hub stored, as rows with one or two action buttons, the friend count, a
// sort chooser and an order toggle. A row action asks for confirmation, sends its command and the list
// request; the row leaves the list when their reply has been merged (it stays, and takes no second
// command, while they are on their way). The visit action goes to the friend's world. Owned by its scene
// on the scene manager's stack; main thread only.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Variant.h"
#include "social/FriendData.h"
#include "ui/GridBuilder.h"
#include "ui/WorldSceneLayer.h"

class CustomScrollNode;
class DialogLayer;
class ServerApiCalls;
class SortPopUpLayer;

class FriendListScene : public WorldSceneLayer {
public:
    static constexpr int kFooterTab = 5;
    static constexpr int kTitleRowBase = 15;
    static constexpr int kFrameScreen = 97;
    static constexpr int kRowScreen = 98;
    static constexpr int kShortRowScreen = 99;
    static constexpr int kRowButtonScreen = 3;
    static constexpr int kSortButtonScreen = 11;
    static constexpr int kOrderButtonScreen = 24;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kDialogZ = -500;
    static constexpr int kRowHeight = 230;
    static constexpr int kShortRowHeight = 166;
    static constexpr float kRowWidth = 612.0f;
    static constexpr float kViewHeight = 794.0f;
    static constexpr int kSortById = 10;
    static constexpr int kSortByLevel = 3;
    static constexpr int kSortByMagicLevel = 7;
    static constexpr int kSortButtonCell = 14;
    static constexpr int kAscendingCell = 32;
    static constexpr int kDescendingCell = 31;
    static constexpr int kRowButtonCellOffset = 4;
    static constexpr int kOutlineWidth = 3;
    static constexpr int kNoAnimalIcon = 104;
    static constexpr int kButtonSound = 56;
    static constexpr int kWorldLoadScene = 24;
    static constexpr const char* kEmptyText = "選択できるユーザーがいません";
    enum Tab { FRIENDS = 0, SENT = 2, RECEIVED = 3 };

    static engine::Scene* createScene();
    FriendListScene() = default;
    ~FriendListScene() override;
    bool init() override;
    std::string getDescription() const override { return "FriendListScene"; }

    // The rows afresh from the player list of the tab (none for another tab).
    void loadList();
    void setFriendList(const engine::VariantList& rows);
    // Reloads, sorts by the sort id (10 user id, 3 level, 7 magic level, others the server's order),
    // keeps the descending order when set, and rebuilds.
    void changeSort(int sortId);
    void changeSortVector();
    void refreshList();
    // The row's command has been sent: asks for the lists again; the row goes once the replies are merged.
    void deleteFriendDataList(int row);
    void showSort();
    void showRelease();
    void showVisit();
    void showCancel();
    void showDenial();
    void showApproval();
    void update(float dt) override;

    int getListTab() const { return listTab; }
    bool getIsReady() const { return isReady; }
    bool getIsReverse() const { return isReverse; }
    BaseUI* getFrame() const { return frame; }
    BaseUI* getSortButton() const { return sortButtonUi; }
    BaseUI* getOrderButton() const { return orderButtonUi; }
    CustomScrollNode* getListScroll() const { return listScroll; }
    const std::vector<FriendData>& getFriendDataList() const { return friendDataList; }
    const std::vector<BaseUI*>& getRowButtons() const { return rowButtonList; }
    SortPopUpLayer* getSortPopUp() const { return sortPopUpLayer.get(); }
    DialogLayer* getDialog() const { return dialog.get(); }

private:
    using Action = void (FriendListScene::*)();
    struct ActionSpec {
        const char* message;
        int yesCell;
        int noCell;
    };

    void bindSmallButton(BaseUI* button, int index, void (FriendListScene::*tap)());
    void onRowPress(int k);
    void onRowCancel(int k);
    void onRowTap(int k);
    // Copies the selected row's id (and user id) and opens the dialog; false when there is no such row or
    // its command is already on its way.
    bool selectRow(bool visit);
    std::vector<int> rowIds() const;
    void openDialog(const ActionSpec& spec, const std::function<void()>& yes,
                    const std::function<void()>& no);
    void sendRowCommand(bool (ServerApiCalls::*send)(int32_t id));
    void visitWorld();
    // The rows whose command was answered leave the list; with a failure meanwhile they all stay.
    void settleRowCommands(bool failed);

    int touchIndex = 0;
    int listTab = FRIENDS;
    int selectRowIndex = 0;
    int sortIndex = 0;
    int selectId = 0;
    int selectUserId = 0;
    bool isReverse = false;
    bool isTouch = false;
    bool isCancelDialog = false;
    bool isReady = false;
    // The row button holding the touch (-1 for the sort and order buttons).
    int heldRowButton = -1;
    BaseUI* frame = nullptr;
    std::vector<FriendData> friendDataList;
    CustomScrollNode* listScroll = nullptr;
    std::vector<BaseUI*> rowButtonList;
    BaseUI* sortButtonUi = nullptr;
    BaseUI* orderButtonUi = nullptr;
    engine::RefPtr<SortPopUpLayer> sortPopUpLayer;
    std::vector<Action> rowActionList;
    engine::RefPtr<DialogLayer> dialog;
    // Ids of the rows whose command is on its way, and the failure count when the first was sent.
    std::set<int> pendingRowIds;
    int failuresAtSend = 0;
    // Where the player left the list: a rebuild keeps the scroll offset and the row last acted on in its
    // place; a sort or the order toggle starts again from the top.
    ui::ListPlace place;
    bool scrollToTop = false;
};
