#pragma once
// Placeholder of the tutorial manager (docs/PLACEHOLDERS.md): only the 26 first-action guide flags, which
// the player manager fills from the login reply, their end with its report to the server, the rows of
// master table 5 "first_action" that fill a guide, the guide an item's pick-up opens, and the tutorial step
// the title hands over. A singleton created on first use and never destroyed; main thread only.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/MasterDataManager.h"
#include "data/MasterTable.h"
#include "engine/base/Log.h"
#include "net/ServerApiCalls.h"

class TutorialManager {
public:
    static constexpr int kFirstActionCount = 26;
    static constexpr int kFirstActionTable = 5;

    static TutorialManager* getInstance() {
        static TutorialManager* instance = new TutorialManager();
        return instance;
    }
    // Every guide not yet done.
    void init() {
        firstActions.fill(false);
        step = 0;
    }
    // The server's "tutorial_step".
    void setStep(int value) { step = value; }
    int getStep() const { return step; }
    bool getFirstAction(int id) const { return inRange(id) && firstActions[static_cast<size_t>(id)]; }
    // An id outside 0 to 25 is logged and ignored.
    void setIsFirstAction(int id, bool done) {
        if (!inRange(id)) {
            engine::log("-- TutorialManager: no first action %d --", id);
            return;
        }
        firstActions[static_cast<size_t>(id)] = done;
    }
    // Marks the guide done before reporting it, so a failed report leaves it done until the next login.
    void endFirstAction(int id) {
        setIsFirstAction(id, true);
        if (inRange(id)) ServerApiCalls::getInstance()->serverApi_SetWordTutorial(id);
    }
    // Columns of the guide's row of the first-action table; 0 or "" (logged) outside it.
    int getFirstActionNaviAnime(int id) const { return column(id, "navi_anime").asInt(); }
    int getFirstActionNaviPosition(int id) const { return column(id, "navi_position").asInt(); }
    int getFirstActionNaviBackGround(int id) const { return column(id, "back_ground").asInt(); }
    // "text1" to "text4".
    std::vector<std::string> getFirstActionText(int id) const {
        std::vector<std::string> lines;
        for (const char* key : {"text1", "text2", "text3", "text4"})
            lines.push_back(column(id, key).asString());
        return lines;
    }

    // The guide a picked-up item opens while that guide is not done; -1 for none.
    int checkGetItemFirstAction(int itemId) const {
        engine::log("-- checkGetItemFirstAction --:%d", itemId);
        static constexpr std::pair<int, int> kGuides[] = {{11, 2}, {12, 1},  {13, 0},  {14, 7},
                                                          {15, 7}, {31, 16}, {32, 17}, {38, 18}};
        for (const auto& [item, guide] : kGuides)
            if (item == itemId) return getFirstAction(guide) ? -1 : guide;
        return -1;
    }

private:
    TutorialManager() = default;
    static bool inRange(int id) { return id >= 0 && id < kFirstActionCount; }
    static const engine::Variant& column(int id, const char* key) {
        return MasterTable::cell(MasterDataManager::getInstance()->getMasterTable(kFirstActionTable), id, key,
                                 "TutorialManager first action");
    }

    std::array<bool, kFirstActionCount> firstActions{};
    int step = 0;
};
