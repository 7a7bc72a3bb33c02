// Building a screen: placement of every row kind on phone and 3:4 views, the widget numbering, the touch
// switches of untouchable rows, the guarded faults and the hand-back of row animations.
#include "ui/BaseUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anime/AnimeSprite.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/builder/BuilderPackage.h"

using namespace buildertest;

namespace {

// The row must hold an animation: getAnimeSprite gives null for layout rows, and the result is
// dereferenced here without a check.
engine::Node* partNode(BaseUI* ui, int row, const std::string& part) {
    return ui->getAnimeSprite(row)->getPlayer()->getPartSprite(part);
}

// A missing widget becomes the text "(none)", so gaps in the numbering can be compared like
// ordinary names and a null never reaches getName.
std::string nameOf(const engine::Node* node) {
    return node ? node->getName() : "(none)";
}

// The ASSERT leaves only this helper when the node is null, which protects the two reads below it;
// the calling test goes on with its next line.
void expectAt(const engine::Node* node, float x, float y) {
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->getPositionX(), x, 1e-3);
    EXPECT_NEAR(node->getPositionY(), y, 1e-3);
}

// The builder's own log lines, in order.
Strings builderLines(const LogCapture& log) {
    Strings lines;
    for (const std::string& line : log.lines()) {
        // rfind with start position 0 can match only at the very beginning, so this is a prefix
        // test. Lines logged by other code are dropped, which lets the tests compare the whole
        // list for equality.
        if (line.rfind("BaseUI:", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// Adds one small layout, a panel with a single button, for the tests that care about rows and not
// about the widgets inside them.
class BaseUIBuildTest : public BuilderTest {
protected:
    void SetUp() override {
        BuilderTest::SetUp();
        writeLayout("csb/plain.csb", {panel("Panel_01", {leaf("Button", "Button_01")})});
    }
};

// Builds the same seven rows under three views. Only the rows measured from the centre may move
// with the view; absolute rows and rows carried by another row must come out the same each time.
TEST_F(BaseUIBuildTest, RowsArePlacedByTheirParentRuleOnPhoneAndThreeByFourViews) {
    struct View {
        const char* name;
        engine::Size frame;
        engine::Size design;
        engine::Vec2 centre;  // where the visible area's centre lies in the screen node
    };
    // The centres follow from the no-border scale, the larger of the two frame to design ratios.
    // In the last view that is max(1536/750, 2048/1334) = 2.048, so 2048/2.048 = 1000 units of
    // height are visible. They start at (1334 - 1000)/2 = 167, and 167 + 500 gives the centre 667.
    const View views[] = {
        {"phone 750 x 1334", {750, 1334}, {750, 1334}, {375, 667}},
        {"3:4 screen fitted to 750 x 1000", {1536, 2048}, {750, 1000}, {375, 500}},
        // No-border crop of the 750 x 1334 design: visible 750 x 1000 from origin (0, 167).
        {"3:4 screen showing 750 x 1334 cropped", {1536, 2048}, {750, 1334}, {375, 667}},
    };
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    int id = 0;
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        // The view is set before the build because the rows are placed while the screen is built.
        view->setFrameSize(v.frame.width, v.frame.height);
        view->setDesignResolutionSize(v.design.width, v.design.height, engine::ResolutionPolicy::NO_BORDER);

        // The number after the animation or layout is the parent rule: -1 measures from the
        // visible centre, -2 takes the position as it stands, and 0 or more names the row whose
        // animation part carries this one.
        std::vector<UI_State> rows = {
            animeRow(kFrame, -1, 10, 20),            // 0: off the centre
            animeRow(kBody, -2, 30, 40),             // 1: absolute
            animeRow(kBody, 0, 5, 6, "ray_02"),      // 2: on row 0's part, at its own offset
            layoutRow("csb/plain.csb", -1, -5, 7),   // 3: off the centre
            layoutRow("csb/plain.csb", -2, 11, 12),  // 4: absolute
            layoutRow("csb/plain.csb", 0, 375, 9, {}, true, "ray_01"),   // 5: on the part's origin
            layoutRow("csb/plain.csb", 0, 100, -3, {}, true, "ray_01"),  // 6
        };
        // The odd width tells whole-number halving from a real one: 375.5 would shift rows 5 and 6
        // by half a unit, far beyond the tolerance of expectAt.
        rows[0].width = 751;  // halved toward zero: 375
        BaseUI* ui = build(id++, rows);

        ASSERT_EQ(ui->getChildrenCount(), 4u) << "rows 0, 1, 3 and 4 hang on the screen";
        // The children stand in row order, but row 2 hangs on a part of row 0, so index 2 here is
        // row 3 and index 3 is row 4.
        const auto& top = ui->getChildren();
        EXPECT_EQ(top[0], ui->getAnimeSprite(0));
        expectAt(top[0], v.centre.x + 10, v.centre.y + 20);
        EXPECT_EQ(top[1], ui->getAnimeSprite(1));
        expectAt(top[1], 30, 40);
        // In the phone view this is 375 - 5 = 370 and 667 + 7 = 674.
        expectAt(top[2], v.centre.x - 5, v.centre.y + 7);
        expectAt(top[3], 11, 12);

        AnimeSprite* onPart = ui->getAnimeSprite(2);
        EXPECT_EQ(onPart->getParent(), partNode(ui, 0, "ray_02"));
        // An animation carried by a part keeps its own offset; the carrier's width plays no role,
        // unlike for the layouts below.
        expectAt(onPart, 5, 6);
        const auto& carried = partNode(ui, 0, "ray_01")->getChildren();
        ASSERT_EQ(carried.size(), 2u);
        // A carried layout lies at half the carrier's width minus its own x, with y unchanged: 375
        // - 375 = 0 for row 5 and 375 - 100 = 275 for row 6.
        expectAt(carried[0], 0, 9);
        expectAt(carried[1], 275, -3);
        // The screen comes off before the next pass changes the view, so no two of these screens
        // hang in the tree together.
        ui->removeFromParent();
    }
}

// The layout in row 0 shifts the animations to rows 1 and 2, so a tag that counted animations
// instead of rows would show up as 0 and 1.
TEST_F(BaseUIBuildTest, AnimationRowsAreTaggedByRowCascadeAndTakeTheirSizeOnlyWhenTouchable) {
    UI_State sized = animeRow(kBody, -2, 0, 0);
    sized.touchable = true;
    sized.width = 240;
    sized.height = 72;
    // The copy keeps the 240 x 72 size and differs in the touch flag alone, so any difference in
    // content size must come from that flag.
    UI_State unsized = sized;
    unsized.touchable = false;
    BaseUI* ui = build(1, {layoutRow("csb/plain.csb", -2, 0, 0), sized, unsized});

    // Every row counts as a part, whatever its type, while the animation count leaves the layout
    // row out.
    EXPECT_EQ(ui->getPartCount(), 3);
    EXPECT_EQ(ui->getAnimeCount(), 2);
    EXPECT_EQ(ui->getAnimeSprite(0), nullptr) << "a layout row has no animation";
    for (int row : {1, 2}) {
        AnimeSprite* sprite = ui->getAnimeSprite(row);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getTag(), row);
        EXPECT_TRUE(sprite->isCascadeOpacityEnabled());
        EXPECT_EQ(sprite->getNoPause(), 1) << "screens keep animating while play is paused";
    }
    EXPECT_EQ(ui->getAnimeSprite(1)->getContentSize(), engine::Size(240, 72));
    // A newly created sprite gives the size to expect, which shows that the row's 240 x 72 was
    // ignored without fixing the default in numbers.
    EXPECT_EQ(ui->getAnimeSprite(2)->getContentSize(), AnimeSprite::create()->getContentSize());
    EXPECT_FALSE(ui->isCascadeOpacityEnabled()) << "the screen node itself passes no opacity on";
    EXPECT_TRUE(ui->getChildren().front()->isCascadeOpacityEnabled()) << "a layout root does";
}

// Callers address widgets by kind and index, so a widget missing from a layout must still use up
// its number; otherwise the widgets of its kind after it would move down by one.
TEST_F(BaseUIBuildTest, WidgetsAreNumberedPerKindAcrossRowsAndMissingOnesKeepTheirIndex) {
    // SysFont_02 is left out on purpose, while the widget list below asks for it.
    writeLayout("csb/three_buttons.csb",
                {panel("Panel_01",
                       {leaf("Button", "Button_01"), leaf("Button", "Button_02"), leaf("Button", "Button_03"),
                        leaf("Text", "SysFont_01"), leaf("Text", "SysFont_03"), leaf("ImageView", "Image_01"),
                        leaf("Slider", "Slider_01")})});
    // One row files eleven records: three buttons, three texts, one picture, one slider and three
    // nodes. The nodes are the picture and slider paths with a single name and the unknown kind 9.
    const std::vector<UI_Part> widgets = {
        part(PartText, {"Panel_01", "SysFont_01"}),
        part(PartButton, {"Panel_01", "Button_01"}),
        part(PartText, {"Panel_01", "SysFont_02"}),  // not in the layout
        part(PartButton, {"Panel_01", "Button_02"}),
        part(PartText, {"Panel_01", "SysFont_03"}),
        part(PartButton, {"Panel_01", "Button_03"}),
        part(PartImage, {"Panel_01"}),   // one name: filed as a node
        part(PartSlider, {"Panel_01"}),  // likewise
        part(PartImage, {"Panel_01", "Image_01"}),
        part(PartSlider, {"Panel_01", "Slider_01"}),
        part(9, {"Panel_01", "Image_01"}),  // an unknown kind: a node
    };
    // The same layout and list are used twice so that the numbering has to run on from row 1 into
    // row 2. The animation in row 0 makes the row numbers differ from the count of layouts.
    BaseUI* ui = build(2, {animeRow(kFrame, -2, 0, 0), layoutRow("csb/three_buttons.csb", -2, 0, 0, widgets),
                           layoutRow("csb/three_buttons.csb", -2, 0, 0, widgets)});

    EXPECT_EQ(ui->getWidgetCount(PartButton), 6);
    // Two of these six texts are missing, one in each row, and still count.
    EXPECT_EQ(ui->getWidgetCount(PartText), 6);
    EXPECT_EQ(ui->getWidgetCount(PartNode), 6);
    EXPECT_EQ(ui->getWidgetCount(PartImage), 2);
    EXPECT_EQ(ui->getWidgetCount(PartSlider), 2);
    EXPECT_EQ(ui->getWidgetCount(PartLoadingBar), 0);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE("button " + std::to_string(i));
        engine::Node* button = ui->getWidget(PartButton, i);
        ASSERT_NE(button, nullptr);
        // The tag equals the index within the kind over the whole screen, so the second row's
        // buttons carry 3, 4 and 5.
        EXPECT_EQ(button->getTag(), i);
        // Each row brings three buttons, so the name repeats every three: index 4 gives 4 % 3 + 1
        // = 2, which is Button_02 of the second row.
        EXPECT_EQ(button->getName(), "Button_0" + std::to_string(i % 3 + 1));
    }
    EXPECT_NE(ui->getWidget(PartButton, 0)->getParent(), ui->getWidget(PartButton, 3)->getParent())
        << "the second row is a tree of its own";
    // Indices 1 and 4 are the places of SysFont_02 in the two rows.
    const std::vector<std::string> texts = {"SysFont_01", "(none)", "SysFont_03",
                                            "SysFont_01", "(none)", "SysFont_03"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(nameOf(ui->getWidget(PartText, i)), texts[i]) << "text " << i;
    EXPECT_EQ(nameOf(ui->getWidget(PartNode, 0)), "Panel_01");
    // Node 2 is the record of kind 9; nodes 0 and 1 are the one-name picture and slider paths,
    // which both end at Panel_01.
    EXPECT_EQ(nameOf(ui->getWidget(PartNode, 2)), "Image_01");
    // Slider 1 belongs to the second layout row, since each row files just one.
    EXPECT_NE(dynamic_cast<engine::ui::Slider*>(ui->getWidget(PartSlider, 1)), nullptr);

    // The missing text's index does nothing and disturbs no neighbour.
    ui->setText({"a", "b", "c", "d", "e", "f"});
    // Text 1 is the missing one, so this call has nothing to write to.
    ui->setText(1, "changed");
    // The cast and the call are unchecked, so this may be used only for texts that were found: not
    // for 1 or 4.
    const auto textOf = [ui](int i) {
        return static_cast<engine::ui::Text*>(ui->getWidget(PartText, i))->getString();
    };
    EXPECT_EQ(textOf(0), "a");
    EXPECT_EQ(textOf(2), "c");
    EXPECT_EQ(textOf(5), "f");

    const std::vector<BaseUI::FiledWidget>& filed = ui->getFiledWidgets();
    // Two rows of eleven records make 22, and missing widgets are filed too. The ASSERT guards the
    // direct indexing below.
    ASSERT_EQ(filed.size(), 22u);
    // Entry 2 is the missing SysFont_02: third record of row 1 and second text of the screen,
    // hence record 2 and index 1.
    EXPECT_EQ(filed[2].row, 1);
    EXPECT_EQ(filed[2].record, 2);
    EXPECT_EQ(filed[2].kind, PartText);
    EXPECT_EQ(filed[2].index, 1);
    EXPECT_FALSE(filed[2].found);
    // Entry 13 is the same record in the second layout row: 13 - 11 = 2, and the three texts of
    // the first row put its text index at 3 + 1 = 4.
    EXPECT_EQ(filed[13].row, 2);
    EXPECT_EQ(filed[13].kind, PartText);
    EXPECT_EQ(filed[13].index, 4);
}

// Switching a row off reaches Panel_01 and the texts, bitmap labels, pictures and sliders whose
// path has at least two names. Buttons, nodes and one-name paths keep their setting.
TEST_F(BaseUIBuildTest, UntouchableRowsSwitchOffThePanelAndTheirDeeperLabelsPicturesAndSliders) {
    // The text starts with a comma so that it can follow members already written. Turning touches
    // on in the layout matters: a widget that starts switched off could not show whether the build
    // did it.
    const std::string members = R"(, "touchEnabled": true)";
    writeLayout("csb/touchy.csb",
                {panel("Panel_01",
                       {leaf("Text", "SysFont_01", members), leaf("TextBMFont", "BMFont_01", members),
                        leaf("ImageView", "Image_01", members), leaf("Slider", "Slider_01", members),
                        leaf("Button", "Button_01"), panel("Widget_01", {}, members)},
                       members),
                 leaf("Text", "SysFont_top", members)});
    const std::vector<UI_Part> widgets = {
        part(PartText, {"Panel_01", "SysFont_01"}),
        part(PartBMFont, {"Panel_01", "BMFont_01"}),
        part(PartImage, {"Panel_01", "Image_01"}),
        part(PartSlider, {"Panel_01", "Slider_01"}),
        part(PartButton, {"Panel_01", "Button_01"}),
        part(PartNode, {"Panel_01", "Widget_01"}),
        part(PartText, {"SysFont_top"}),
    };
    // Three cases side by side: untouchable with widgets, touchable with the same widgets, and
    // untouchable with an empty widget list.
    BaseUI* ui = build(3, {layoutRow("csb/touchy.csb", -2, 0, 0, widgets, false),
                           layoutRow("csb/touchy.csb", -2, 0, 0, widgets, true),
                           layoutRow("csb/touchy.csb", -2, 0, 0, {}, false)});

    const auto touchable = [](engine::Node* node) {
        return static_cast<engine::ui::Widget*>(node)->isTouchEnabled();
    };
    // Row number and child index agree here only because all three rows hang directly on the
    // screen.
    const auto panelOf = [ui](int row) {
        return ui->getChildren()[static_cast<size_t>(row)]->getChildByName("Panel_01");
    };
    EXPECT_FALSE(touchable(panelOf(0)));
    for (int kind : {PartText, PartBMFont, PartImage, PartSlider}) {
        EXPECT_FALSE(touchable(ui->getWidget(kind, 0))) << "kind " << kind << " of the untouchable row";
        // The first widget of a kind in the second row has index 1, except for texts: each row
        // files two of them, so there it is index 2.
        EXPECT_TRUE(touchable(ui->getWidget(kind, kind == PartText ? 2 : 1)))
            << "kind " << kind << " of the touchable row";
    }
    EXPECT_TRUE(touchable(ui->getWidget(PartButton, 0))) << "buttons keep their touches";
    EXPECT_TRUE(touchable(ui->getWidget(PartNode, 0))) << "nodes keep theirs";
    // Text 1 is SysFont_top of the untouchable row, which lies beside the panel and is reached by
    // a single name.
    EXPECT_TRUE(touchable(ui->getWidget(PartText, 1))) << "a one-name path changes nothing";
    EXPECT_TRUE(touchable(panelOf(1)));
    EXPECT_TRUE(touchable(panelOf(2))) << "an untouchable row without widgets leaves its panel alone";
}

// One screen gathers the faulty records and rows. Each fault must cost no more than its own widget
// or place: later widgets keep their index and later rows are still built.
TEST_F(BaseUIBuildTest, FaultsTheTablesNeverHaveAreLoggedAndSkippedWithTheNumberingKept) {
    writeLayout("csb/gappy.csb",
                {panel("Panel_01", {leaf("Button", "Button_02"), leaf("Text", "SysFont_01"),
                                    leaf("ImageView", "Image_01"), leaf("Text", "SysFont_02")})});
    writeLayout("csb/no_panel.csb", {leaf("Text", "SysFont_01")});
    // The capture has to exist before the build, since the lines to be compared are logged during
    // it.
    LogCapture log;
    BaseUI* ui = build(
        4, {
               layoutRow("csb/gappy.csb", -2, 0, 0,
                         {part(PartButton, {"Panel_01", "Button_01"}),  // missing button
                          part(PartButton, {"Panel_01", "Button_02"}),
                          part(PartText, {"Panel_01", "Panel_09", "SysFont_01"}),  // missing inner panel
                          part(PartText, {"Panel_01", "Image_01"}),                // not a text
                          part(PartText, {}),                                      // no names
                          part(PartText, {"Panel_01", "SysFont_02"})}),
               layoutRow("csb/no_panel.csb", -2, 0, 0, {part(PartText, {"SysFont_01"})},
                         false),  // no "Panel_01"
               layoutRow("csb/gappy.csb", 0, 0, 0, {part(PartButton, {"Panel_01", "Button_02"})}, true,
                         "ray_01"),
               animeRow(kBody, 5, 0, 0, "ray_01"),  // a later row as carrier
               animeRow(kBody, -2, 0, 0), animeRow(kBody, 4, 0, 0, "no_such_part"),
               UI_State{.type = 7},  // a row type that makes nothing
           });

    EXPECT_EQ(ui->getWidgetCount(PartButton), 3);
    EXPECT_EQ(ui->getWidget(PartButton, 0), nullptr);
    EXPECT_EQ(ui->getWidget(PartButton, 1)->getTag(), 1);
    EXPECT_EQ(ui->getWidget(PartButton, 2)->getTag(), 2);
    // Four texts come from row 0, three of them unresolved, and one from row 1; so SysFont_02 has
    // index 3 and row 1's text index 4.
    EXPECT_EQ(ui->getWidgetCount(PartText), 5);
    EXPECT_EQ(nameOf(ui->getWidget(PartText, 3)), "SysFont_02");
    EXPECT_EQ(nameOf(ui->getWidget(PartText, 4)), "SysFont_01");
    // Rows 3, 4 and 5 are animations, and two of them lost their carrier without being dropped.
    EXPECT_EQ(ui->getAnimeCount(), 3);
    EXPECT_EQ(ui->getAnimeSprite(6), nullptr);
    // Row 6 makes nothing but still counts as a part.
    EXPECT_EQ(ui->getPartCount(), 7);
    // Rows whose carrier is missing hang on the screen itself, so their widgets still work.
    EXPECT_EQ(ui->getWidget(PartButton, 2)->getParent()->getParent()->getParent(), ui);
    // Row 5 is an animation as well, but rows are made in order, so it did not exist yet when row
    // 3 looked for it.
    EXPECT_EQ(ui->getAnimeSprite(3)->getParent(), ui);
    EXPECT_EQ(ui->getAnimeSprite(5)->getParent(), ui);
    ui->setTouchCallback(0, nullptr, nullptr, nullptr, 0, 56);  // the missing button: nothing to bind
    ui->setIsButtonTouch(0, false);

    // The lines come in row order and, within a row, in record order. Row 6 and the two calls on
    // the missing button just above add none, as the comparison covers the log up to this point.
    const std::vector<std::string> expected = {
        "BaseUI: screen 4 row 0 record 0: no button at Panel_01/Button_01",
        "BaseUI: screen 4 row 0 record 2: no \"Panel_09\" on the way to Panel_01/Panel_09/SysFont_01",
        "BaseUI: screen 4 row 0 record 3: Panel_01/Image_01 is a ImageView, not a text",
        "BaseUI: screen 4 row 0 record 4: a widget path without names",
        "BaseUI: screen 4 row 1: \"csb/no_panel.csb\" has no widget \"Panel_01\" to switch touches off",
        "BaseUI: screen 4 row 2: row 0 has no animation to carry it; placed on the screen",
        "BaseUI: screen 4 row 3: row 5 has no animation to carry it; placed on the screen",
        "BaseUI: screen 4 row 5: the animation of row 4 has no part \"no_such_part\"; placed on the screen",
    };
    EXPECT_EQ(builderLines(log), expected);
}

// Offers one more than the limit of both kinds, 33 texts and 33 rows, so index 31 must be the last
// that works and index 32 the first that is dropped.
TEST_F(BaseUIBuildTest, AScreenHoldsThirtyTwoRowsAndThirtyTwoWidgetsOfAKind) {
    std::vector<LayoutNode> labels;
    std::vector<UI_Part> paths;
    for (int i = 0; i < 33; ++i) {
        labels.push_back(leaf("Text", "SysFont_" + std::to_string(i)));
        paths.push_back(part(PartText, {"Panel_01", "SysFont_" + std::to_string(i)}));
    }
    writeLayout("csb/many.csb", {panel("Panel_01", labels)});
    std::vector<UI_State> rows = {layoutRow("csb/many.csb", -2, 0, 0, paths)};
    // The row number doubles as the x position, which lets a sprite's position prove which row it
    // was made from.
    for (int row = 1; row < 33; ++row) rows.push_back(animeRow(kBody, -2, row, 0));

    LogCapture log;
    BaseUI* ui = build(5, rows);

    EXPECT_EQ(ui->getWidgetCount(PartText), 32);
    EXPECT_EQ(nameOf(ui->getWidget(PartText, 31)), "SysFont_31");
    // Of the 32 rows kept, row 0 is the layout, which leaves 31 animations.
    EXPECT_EQ(ui->getAnimeCount(), 31) << "rows 1 to 31";
    EXPECT_EQ(ui->getAnimeSprite(31)->getPositionX(), 31);
    // Index 32 has no text behind it, so the call must pass without effect.
    ui->setText(32, "beyond");
    EXPECT_EQ(log.count("BaseUI: screen 5 row 0 record 32: a screen holds 32 of each kind; text dropped"), 1);
    EXPECT_EQ(log.count("BaseUI: screen 5 row 32: a screen holds 32 rows; row skipped"), 1);
}

// Builds the same rows twice, first without strict paths and then with them, so the flag alone
// accounts for the two extra lines.
TEST_F(BaseUIBuildTest, StrictModeLogsEveryPathThatDoesNotResolve) {
    writeLayout("csb/half.csb", {panel("Panel_01", {leaf("Text", "SysFont_01")})});
    const std::vector<UI_State> rows = {
        layoutRow("csb/half.csb", -2, 0, 0,
                  {part(PartText, {"Panel_01", "SysFont_01"}), part(PartText, {"Panel_01", "SysFont_02"}),
                   part(PartNode, {"Panel_02"})})};
    {
        // The block ends this capture before the second one begins, which keeps the two builds'
        // lines apart.
        LogCapture log;
        build(6, rows);
        EXPECT_EQ(builderLines(log), Strings{}) << "a missing last child is an ordinary empty slot";
    }
    // The flag is static and so holds for the class, not for one screen. It must be set before the
    // build, because that is when paths are resolved and reported.
    BaseUI::setStrictPaths(true);
    LogCapture log;
    build(7, rows);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(builderLines(log), (Strings{"BaseUI: screen 7 row 0 record 1: no text at Panel_01/SysFont_02",
                                          "BaseUI: screen 7 row 0 record 2: no node at Panel_02"}));
}

TEST_F(BaseUIBuildTest, EmptyEntriesAndSecondBuildsMakeNothing) {
    BaseUI* empty = BaseUI::create();
    // The highest index below the screen count is in range but has no rows, so the build ends with
    // nothing made.
    empty->setData(UiManager::kSetTopBoxScreenCount - 1, 1);
    EXPECT_EQ(empty->getPartCount(), 0);
    EXPECT_EQ(empty->getChildrenCount(), 0u);

    BaseUI* ui = build(8, {animeRow(kBody, -2, 0, 0)});
    LogCapture log;
    // A screen is built once. The second call leaves the single sprite and child as they were and
    // only logs.
    ui->setData(8, 1);
    EXPECT_EQ(ui->getAnimeCount(), 1);
    EXPECT_EQ(ui->getChildrenCount(), 1u);
    EXPECT_TRUE(log.contains("BaseUI: screen 8 is built already"));
}

// A row animation is held by the catalogue and by its parent node. Both must let go when the
// screen is destroyed, or sprites would pile up with each screen opened.
TEST_F(BaseUIBuildTest, DestructionGivesTheRowAnimationsBackToTheCatalogue) {
    AnimeManager* catalogue = AnimeManager::getInstance();
    // The catalogue is shared, so the test compares against its size at the start instead of
    // assuming it is empty.
    const size_t before = catalogue->getSpriteList().size();
    // Declared outside the block so that it outlives the screen and its reference count can still
    // be read.
    engine::RefPtr<AnimeSprite> kept;
    {
        engine::RefPtr<BaseUI> ui =
            build(9, {animeRow(kFrame, -2, 0, 0), layoutRow("csb/plain.csb", -2, 0, 0),
                      animeRow(kBody, 0, 0, 0, "ray_01")});
        // Only the two animation rows enter the catalogue; the layout row between them adds
        // nothing.
        EXPECT_EQ(catalogue->getSpriteList().size(), before + 2);
        // Row 2 is the stricter choice, since it hangs on a part of row 0 and not on the screen
        // itself.
        kept = ui->getAnimeSprite(2);
        ui->removeFromParent();
        driver_.step();  // drains the pool: only `ui` holds the screen now
    }
    EXPECT_EQ(catalogue->getSpriteList().size(), before);
    // The one reference left is the test's own.
    EXPECT_EQ(kept->getReferenceCount(), 1u) << "neither the catalogue nor a part holds it any more";
}

}  // namespace
