#pragma once
// The player's progress through the opening tutorial and the one-time first-action guides: the tutorial
// step, whether the tutorial still runs since the last login, the 26 guides' done-flags (the player
// manager fills them from the login reply) and copies of the two master tables that fill the guides,
// "navi_text" (4) and "first_action" (5). Draws nothing; reports progress to the game server. A
// singleton created on first use and never destroyed; main thread only.
#include <array>
#include <string>
#include <vector>

#include "engine/base/Variant.h"

class TutorialManager {
public:
    static constexpr int kFirstActionCount = 26;
    static constexpr int kNaviTable = 4;
    static constexpr int kFirstActionTable = 5;
    // Item ids whose first pick-up has a guide: kItemGuides[item - kFirstGuideItem].
    static constexpr int kFirstGuideItem = 11;
    static constexpr int kItemGuideCount = 28;
    // The floors of this stage whose first win has a guide, kStageClearGuide + floor index.
    static constexpr int kGuideStage = 1;
    static constexpr int kStageClearFloors = 3;
    static constexpr int kStageClearGuide = 20;

    static TutorialManager* getInstance();

    // Step 0, tutorial running, every guide not done, the two tables copied from the loaded master data.
    // Once per login, before the player record refills the step and the flags.
    void init();

    int getStep() const { return step; }
    void setStep(int value) { step = value; }
    // One step on; logs the new step.
    void nextStep();
    bool getIsTutorial() const { return isTutorial; }
    void endTutorial() { isTutorial = false; }

    bool getFirstAction(int id) const { return inRange(id) && firstActions[static_cast<size_t>(id)]; }
    // No server traffic. An id outside 0 to 25 is logged and ignored.
    void setIsFirstAction(int id, bool done);
    // Marks the guide done before reporting it (SetWordTutorial, not waited for), so a failed report
    // leaves it done until the next login.
    void endFirstAction(int id);

    // The guide a picked-up item opens while that guide is not done; -1 for none.
    int checkGetItemFirstAction(int itemId) const;
    // The guide of the first win of floor index 0 to 2 of stage 1 while it is not done; -1 for none.
    int checkStageClearFirstAction(int stage, int floor) const;

    // Columns of navigation row `row`; 0 or "" (logged) past the table's end.
    int getNaviPosition(int row) const { return intOf(naviTable, row, "navi_position"); }
    int getNaviAnime(int row) const { return intOf(naviTable, row, "navi_anime"); }
    int getNaviBackGround(int row) const { return intOf(naviTable, row, "back_ground"); }
    // "text1" to "text4", always four lines.
    std::vector<std::string> getNaviText(int row) const { return textsOf(naviTable, row); }
    // The same columns of the first-action row of guide `id`.
    int getFirstActionNaviPosition(int id) const { return intOf(firstActionTable, id, "navi_position"); }
    int getFirstActionNaviAnime(int id) const { return intOf(firstActionTable, id, "navi_anime"); }
    int getFirstActionNaviBackGround(int id) const { return intOf(firstActionTable, id, "back_ground"); }
    std::vector<std::string> getFirstActionText(int id) const { return textsOf(firstActionTable, id); }

private:
    TutorialManager() = default;
    static bool inRange(int id) { return id >= 0 && id < kFirstActionCount; }
    static int intOf(const engine::VariantList& table, int row, const char* column);
    static std::vector<std::string> textsOf(const engine::VariantList& table, int row);

    int step = 0;
    bool isTutorial = true;
    std::array<bool, kFirstActionCount> firstActions{};
    engine::VariantList naviTable;
    engine::VariantList firstActionTable;
};
