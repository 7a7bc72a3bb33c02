// The purchase history against the loopback server: the four blank rows under the cover until the reply,
// the rows of "purchase_info" in the server's order with the list texts filled in, the empty history's text,
// and a refused command that leaves the blank rows with the cover gone.
#include "social/HistoryScene.h"

#include "Util/CustomScrollNode.h"
#include "social/support/SocialTestSupport.h"

namespace socialtest {
namespace {

constexpr int kScene = 33;
using Rows = std::vector<std::pair<std::string, std::string>>;

class HistorySceneTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        putLayer<HistoryScene>(kScene);
        login();
    }
    Rows rowTexts(HistoryScene* scene) {
        Rows rows;
        if (!scene->getListScroll()) return rows;
        for (engine::Node* node : driver().findAllByType("BaseUI", scene->getListScroll())) {
            auto* row = static_cast<BaseUI*>(node);
            rows.emplace_back(text(row, 0), text(row, 1));
        }
        return rows;
    }
    void purchases(const std::vector<std::pair<int, std::string>>& list) {
        me([&](loopback::Account& a, loopback::AccountStore&) {
            for (const auto& [n, date] : list) a.purchases.push_back({n, date});
        });
    }
    bool covered(HistoryScene* scene) {
        return scene->getLoadingPlainUi() && scene->getLoadingPlainUi()->isVisible();
    }
};

TEST_F(HistorySceneTest, TheRowsAreThePurchasesInTheServersOrderAfterFourBlankRowsUnderTheCover) {
    purchases({{500, "2016/10/02"}, {120, "2016/09/30"}, {1200, "2016/11/01"}});
    fault("GetPurchaseHistory:delay=400,times=1");
    HistoryScene* scene = open<HistoryScene>(kScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(covered(scene));
    EXPECT_EQ(rowTexts(scene), (Rows{{"ダイヤ0個", "購入日："},
                                     {"ダイヤ0個", "購入日："},
                                     {"ダイヤ0個", "購入日："},
                                     {"ダイヤ0個", "購入日："}}));
    ASSERT_TRUE(waitUntil([&] { return !covered(scene); }));
    driver().step();
    EXPECT_EQ(rowTexts(scene), (Rows{{"ダイヤ500個", "購入日：2016/10/02"},
                                     {"ダイヤ120個", "購入日：2016/09/30"},
                                     {"ダイヤ1200個", "購入日：2016/11/01"}}));
    EXPECT_FALSE(uitest::UiTest::shown(scene->getFrame(), PartText, 0)) << "the empty text is hidden";
    EXPECT_EQ(count("GetPurchaseHistory"), 1);
}

TEST_F(HistorySceneTest, AnEmptyHistoryShowsItsTextAndNoList) {
    HistoryScene* scene = open<HistoryScene>(kScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitUntil([&] { return scene->getRows().empty(); }));
    EXPECT_EQ(scene->getListScroll(), nullptr);
    EXPECT_TRUE(uitest::UiTest::shown(scene->getFrame(), PartText, 0));
    EXPECT_EQ(text(scene->getFrame(), 0), "履歴はありません");
}

TEST_F(HistorySceneTest, ARefusedCommandLeavesTheBlankRowsWithTheCoverGone) {
    purchases({{500, "2016/10/02"}});
    // Answered once the scene runs, so its own watch shows the alert.
    fault("GetPurchaseHistory:result=29,delay=300,times=1");
    HistoryScene* scene = open<HistoryScene>(kScene);
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(waitUntil([&] { return scene->getIsAlertShown(); }));
    driver().step(3);
    EXPECT_FALSE(covered(scene));
    EXPECT_EQ(rowTexts(scene).size(), 4u);
}

}  // namespace
}  // namespace socialtest
