#pragma once
// The purchase history (scene 33): asks the server for the player's purchases when it opens and lists
// them, one row of the number added and the date each, in the server's order. Owned by its scene on the
// scene manager's stack; main thread only.
#include <string>
#include <vector>

#include "ui/WorldSceneLayer.h"

class CustomScrollNode;

class HistoryScene : public WorldSceneLayer {
public:
    struct historyParam {
        int add_num = 0;
        std::string date;
    };

    static constexpr int kFooterTab = 6;
    static constexpr int kTitleRow = 28;
    static constexpr int kFrameScreen = 33;
    static constexpr int kRowScreen = 105;
    static constexpr int kListTextRow = 13;
    static constexpr int kFrameRow = 2;
    static constexpr int kFrameZ = -600;
    static constexpr int kListNode = 2;
    static constexpr int kBlankRows = 4;
    static constexpr float kRowWidth = 612.0f;
    static constexpr int kRowHeight = 132;
    static constexpr float kViewHeight = 874.0f;
    static constexpr const char* kEmptyText = "履歴はありません";

    static engine::Scene* createScene();
    HistoryScene() = default;
    ~HistoryScene() override;
    bool init() override;
    std::string getDescription() const override { return "HistoryScene"; }

    // The rows from the player record's "purchase_info".
    void inputHistoryData();
    void refreshHistoryList();
    void update(float dt) override;

    BaseUI* getFrame() const { return frame; }
    CustomScrollNode* getListScroll() const { return listScroll; }
    const std::vector<historyParam>& getRows() const { return rows; }

private:
    BaseUI* frame = nullptr;
    CustomScrollNode* listScroll = nullptr;
    std::vector<historyParam> rows;
};
