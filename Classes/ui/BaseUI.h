#pragma once
// The screen builder: one engine node built from a screen id of the layout store into animation rows and
// UI-editor layouts, whose widgets are then reached by kind and index (animation rows by row number). The
// owner creates it, calls setData once and adds it to its tree; it owns its rows as children and gives its
// row animations back to the animation catalogue when it is destroyed. Main thread only.
//
// Indexes: a widget's index is its position in its kind's list, counted over the whole screen in row
// order and, within a row, in widget-path order. A widget that cannot be found still uses up its index;
// every operation on an empty slot, an index past its kind's count or a row without an animation does
// nothing (getters answer 0 or null).
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"
#include "engine/ui/Slider.h"
#include "ui/UI_Part.h"

class AnimeSprite;
struct UI_Screen;
struct UI_State;

class BaseUI : public engine::Node {
public:
    // Touch callbacks receive the screen node; trigger and play-end callbacks the animated sprite; the
    // frame checker's callback the screen node.
    using Callback = std::function<void(engine::Ref* sender)>;
    using SliderCallback = engine::ui::Slider::EventCallback;

    // Rows per screen and widgets per kind.
    static constexpr int kSlots = 32;
    static constexpr int kKindCount = PartSlider + 1;

    // Where one filed slot came from: row `row`, widget path `record` of that row's list.
    struct FiledWidget {
        int row = 0;
        int record = 0;
        int kind = PartNode;  // the kind it was filed under
        int index = 0;
        bool found = false;
    };

    static BaseUI* create();
    BaseUI();
    ~BaseUI() override;
    std::string getDescription() const override { return "BaseUI"; }

    // Builds the screen of that id from the phone set (setTopBox 0) or the set-top-box set. Once per node.
    void setData(int screenId, int setTopBox);

    // When on, every widget path that does not resolve is logged with its screen, row and record (paths
    // whose last child is missing are otherwise an ordinary empty slot). Off by default.
    static void setStrictPaths(bool strict);
    static bool isStrictPaths();

    // --- Animation rows -------------------------------------------------------------------------------
    // Animation `anime` with `loops` passes (0 endlessly), not flipped.
    void setAnime(int row, int anime, int loops);
    // Animation `anime` held on `frame`.
    void setAnimeFrame(int row, int anime, int frame);
    // Jumps the current animation to `frame`.
    void setAnimeFrame(int row, int frame);
    // 0 holds, 1 plays at normal speed.
    void setAnimeStep(int row, int step);
    float getAnimeStep(int row) const;
    void addAnimeFrame(int row, int frames);
    // Applies cell-swap entry `entry` of the row's project.
    void setPartsCell(int row, int entry);
    void setIsAnimeVisible(int row, bool visible);
    void setAnimeScale(int row, float scale);
    AnimeSprite* getAnimeSprite(int row) const;
    void addAnimeParts(int row, const std::string& partName, engine::Node* node);
    void setTriggerCallback(int row, int trigger, const Callback& callback);
    // An empty callback clears the row's play-end callback.
    void setPlayEndCallback(int row, const Callback& callback);
    // After frame / 60 s, holds the row on frame - 1 with playback step `step` unless its step already
    // is `step`; the second form then runs the callback whatever the check did.
    void setAnimeFrameChecker(int row, int frame, int step);
    void setAnimeFrameChecker(int row, int frame, int step, const Callback& callback);

    // --- Texts (system font) and bitmap-font labels ----------------------------------------------------
    void setText(int i, const std::string& text);
    // Digits with a comma before every group of three counted from the right.
    void setNumericText(int i, const std::string& digits);
    void setIsTextVisible(int i, bool visible);
    void setTextColor(int i, const engine::Color4B& color);
    void setTextOutLineColor(int i, const engine::Color4B& color, int width);
    void setTextColorSet(int i, const engine::Color4B& color, const engine::Color4B& outline, int width);
    // Delay, fade-out, fade-in, repeated for good.
    void setTextFadeAction(int i, float fadeOut, float fadeIn, float delay);
    void setBMFontText(int i, const std::string& text);
    void setBMFontNumericText(int i, const std::string& digits);
    void setIsBMFontVisble(int i, bool visible);
    void setBMFontColor(int i, const engine::Color3B& color);
    void setBMFontGlobalZorder(int i, float z);
    void setBMFontFadeAction(int i, float fadeOut, float fadeIn, float delay);

    // List forms: entry k goes to widget k while k is below both the list's length and the kind's count.
    void setText(const std::vector<std::string>& texts);
    void setIsTextVisible(const std::vector<bool>& visible);
    void setBMFontText(const std::vector<std::string>& texts);
    void setBMFontNumericText(const std::vector<std::string>& digits);
    void setIsBMFontVisble(const std::vector<bool>& visible);
    void setIsNodeVisible(const std::vector<bool>& visible);
    void setIsImageVisible(const std::vector<bool>& visible);

    // --- Nodes, loading bars, images, sliders ------------------------------------------------------------
    // Adds `child` to node i, whose opacity then cascades to it.
    void setNode(int i, engine::Node* child);
    void removeNode(int i, engine::Node* child);
    // The value's low 8 bits.
    void setNodeOpacity(int i, int opacity);
    void setIsNodeVisible(int i, bool visible);
    // Node i as a scroll view: false stops its scrolling for good; true changes nothing.
    void setIsScrollEnable(int i, bool enable);
    void setGaugeNum(int i, float percent);
    void setIsImageVisible(int i, bool visible);
    // A picture of the sprite-frame cache.
    void setImageFile(int i, const std::string& frameName);
    void setSliderCallback(int i, const SliderCallback& callback);
    void setSliderPercent(int i, int percent);
    void setSliderParam(int i, int percent, int maxPercent);
    void setIsSliderEnable(int i, bool enable);

    // --- Buttons ---------------------------------------------------------------------------------------
    void setIsButtonTouch(int i, bool touch);
    // Binds button i: `began` on a touch's start (once until it ends or is cancelled), `cancelled` on a
    // cancel, `ended` on the release after effect `soundId` (-1: none). `value` has no effect.
    void setTouchCallback(int i, const Callback& began, const Callback& cancelled, const Callback& ended,
                          float value, int soundId);

    // --- Whole screen ------------------------------------------------------------------------------------
    // Global z-order of every bitmap-font label.
    void setAllZorder(float z);
    // Applies the frame jump each animation row's "loop" user data left pending; owners call it per frame.
    using engine::Node::update;
    void update();

    // --- What was built --------------------------------------------------------------------------------
    int getPartCount() const { return partCount; }
    int getAnimeCount() const { return animeCount; }
    // Slots filed under a kind (found or not).
    int getWidgetCount(int kind) const;
    // The widget in slot i of a kind, or nullptr.
    engine::Node* getWidget(int kind, int i) const;
    // Every filed slot in filing order.
    const std::vector<FiledWidget>& getFiledWidgets() const { return filed; }

private:
    // Touch listeners reach the screen through this, so a listener outliving the screen calls nothing.
    struct Self {
        BaseUI* screen;
    };

    void buildAnimeRow(int row, const UI_State& state, const engine::Size& visible,
                       const engine::Vec2& origin);
    void buildLayoutRow(int row, const UI_State& state, int rowZeroWidth, const engine::Size& visible,
                        const engine::Vec2& origin);
    // Attaches `node` to part `partName` of row parentRow's animation; false (and a log line) when that
    // row has no animation or the animation no such part.
    bool attachToPart(int row, int parentRow, const std::string& partName, engine::Node* node);
    void collect(int row, int record, const UI_State& state, engine::Node* root);
    void file(int row, int record, int kind, engine::Node* widget);
    void onButtonTouch(int index, engine::ui::Widget::TouchEventType type);

    AnimeSprite* anime(int row) const;
    template <typename T>
    T* slot(int kind, int i) const {
        return static_cast<T*>(getWidget(kind, i));
    }
    template <typename T, typename V, typename Apply>
    void forEachListed(int kind, const std::vector<V>& values, Apply apply);

    int screenId = -1;
    bool built = false;
    std::array<Callback, kSlots> touchBeganCallbacks;
    std::array<Callback, kSlots> touchCancelledCallbacks;
    std::array<Callback, kSlots> touchEndedCallbacks;
    std::array<engine::RefPtr<AnimeSprite>, kSlots> animes;
    // The seven widget lists by kind (buttons, loading bars, texts, bitmap-font labels, nodes, images,
    // sliders), each slot holding a widget of its kind's class or nothing, and their counts.
    std::array<std::array<engine::RefPtr<engine::Node>, kSlots>, kKindCount> widgets;
    std::array<int, kKindCount> widgetCounts{};
    int partCount = 0;
    int animeCount = 0;
    std::array<int, kSlots> seIds;
    std::array<bool, kSlots> pressed{};
    std::vector<FiledWidget> filed;
    std::shared_ptr<Self> self_;
};
