/*
 * Builds a screen in one pass over the rows of its layout entry, then serves setters that reach
 * the results by row number or by kind and index. setData hands each row to an animation or a
 * layout builder; layout rows resolve their widget paths in collect, and file gives every result
 * its slot. Rows hung on an animation part need that animation built earlier, so row order
 * matters. Button touches return through a shared Self object to onButtonTouch, which picks the
 * stored callbacks by the button's tag.
 */
#include "ui/BaseUI.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "Util/Kob_SoundManager.h"
#include "anime/AnimeManager.h"
#include "anime/AnimeSprite.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "ui/UiManager.h"

namespace {

// One switch shared by all screens. It changes only what collect logs, not how a widget is filed.
bool strictPaths = false;

// Indexed by kind, so the order must follow the kind values; used for log lines only.
constexpr const char* kKindNames[BaseUI::kKindCount] = {"button", "loading bar", "text",  "bitmap-font label",
                                                        "node",   "image",       "slider"};

// The kind a path is filed under: one-name paths keep only the kinds 0 to 3.
int filedKind(int kind, size_t names) {
    const int last = names < 2 ? PartBMFont : PartSlider;
    // An image record with a single name therefore takes an index in the node list, while one with
    // two names stays in the image list. Unknown kinds become nodes too, which keeps the result a
    // valid index for the per-kind arrays in file.
    return kind >= PartButton && kind <= last ? kind : PartNode;
}

// Whether `node` is a widget of the class the kind's slots hold.
bool fitsKind(int kind, engine::Node* node) {
    // slot() later casts with static_cast and no test of its own, so this check at filing time is
    // what makes those casts valid. A new kind needs a case here, or any node would be accepted
    // for it.
    switch (kind) {
        case PartButton:
            return dynamic_cast<engine::ui::Button*>(node) != nullptr;
        case PartLoadingBar:
            return dynamic_cast<engine::ui::LoadingBar*>(node) != nullptr;
        case PartText:
            return dynamic_cast<engine::ui::Text*>(node) != nullptr;
        case PartBMFont:
            return dynamic_cast<engine::ui::TextBMFont*>(node) != nullptr;
        case PartImage:
            return dynamic_cast<engine::ui::ImageView*>(node) != nullptr;
        case PartSlider:
            return dynamic_cast<engine::ui::Slider*>(node) != nullptr;
        default:
            return true;
    }
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "/") + name;
    return text;
}

// "1234567" -> "1,234,567": a comma before every group of three counted from the right.
std::string withThousandsSeparators(const std::string& digits) {
    std::string text;
    const size_t n = digits.size();
    text.reserve(n + n / 3);
    for (size_t i = 0; i < n; ++i) {
        // For "1234567" n is 7, so commas go before i = 1 (6 left) and i = 4 (3 left). The test i
        // > 0 keeps "123456" from starting with a comma.
        if (i > 0 && (n - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// Wait, fade out, fade in, for good.
engine::Action* fadeLoop(float fadeOut, float fadeIn, float delay) {
    auto* once = engine::Sequence::create(engine::DelayTime::create(delay), engine::FadeOut::create(fadeOut),
                                          engine::FadeIn::create(fadeIn), nullptr);
    // The count is the largest unsigned 32-bit value, so the loop is finite on paper but outlasts
    // any screen.
    return engine::Repeat::create(once, 4294967295u);
}

}  // namespace

BaseUI* BaseUI::create() {
    return engine::createAutoreleased<BaseUI>();
}

BaseUI::BaseUI() : self_(std::make_shared<Self>(Self{this})) {
    // -1 means no sound, which onButtonTouch tests before it plays; the zero of a plain
    // value-initialised array would count as a sound id.
    seIds.fill(-1);
}

BaseUI::~BaseUI() {
    // Cut first: touch listeners share ownership of Self and may outlive this node. From here on
    // they find null and return instead of reaching a half-destroyed screen.
    self_->screen = nullptr;
    for (const engine::RefPtr<AnimeSprite>& sprite : animes) {
        // Only rows that got an animation have one to give back; layout rows and unused slots are
        // null.
        if (sprite) AnimeManager::getInstance()->removeSprite(sprite.get());
    }
    removeAllChildren();
    // Emptied here, while all members still exist, because destroying a callback also destroys
    // whatever it captured, and that may run further code.
    for (auto* callbacks : {&touchBeganCallbacks, &touchCancelledCallbacks, &touchEndedCallbacks}) {
        callbacks->fill(Callback());
    }
}

void BaseUI::setStrictPaths(bool strict) {
    strictPaths = strict;
}

bool BaseUI::isStrictPaths() {
    return strictPaths;
}

// --- Building -----------------------------------------------------------------------------------------

void BaseUI::setData(int id, int setTopBox) {
    // A second build would restart the widget counts at 0 and overwrite slots while the nodes of
    // the first build stayed on the screen as children.
    if (built) {
        engine::log("BaseUI: screen %d is built already; screen %d not built over it", screenId, id);
        return;
    }
    built = true;
    screenId = id;
    engine::Director* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const UI_Screen entry = UiManager::getInstance()->getUiInfo(id, setTopBox);

    partCount = entry.partCount;
    animeCount = 0;
    widgetCounts.fill(0);
    // The smaller of the declared count and the rows present, so a count of 5 with 3 states builds
    // 3 rows. partCount itself keeps the declared 5.
    const int rows = std::min<int>(entry.partCount, static_cast<int>(entry.states.size()));
    // The first row's width is the reference for every layout row attached to an animation part;
    // see buildLayoutRow.
    const int rowZeroWidth = entry.states.empty() ? 0 : entry.states.front().width;
    for (int row = 0; row < rows; ++row) {
        const UI_State& state = entry.states[static_cast<size_t>(row)];
        // Skips instead of stopping, so each surplus row gets its own log line. Its widgets are
        // not collected and use up no indexes.
        if (row >= kSlots) {
            engine::log("BaseUI: screen %d row %d: a screen holds %d rows; row skipped", id, row, kSlots);
            continue;
        }
        // A row of any other type builds nothing but still uses up its row number, so the rows
        // after it keep theirs.
        if (state.type == StateAnime) {
            buildAnimeRow(row, state, visible, origin);
        } else if (state.type == StateLayout) {
            buildLayoutRow(row, state, rowZeroWidth, visible, origin);
        }
    }
}

// The parent value selects the placement: -1 is relative to the centre of the visible area, other
// negative values take the entry's position as it is, and 0 or more names the row whose animation
// carries this one. When that attachment fails the sprite goes on the screen instead.
void BaseUI::buildAnimeRow(int row, const UI_State& state, const engine::Size& visible,
                           const engine::Vec2& origin) {
    AnimeSprite* sprite = AnimeManager::getInstance()->createAnime(state.animeId, 1);
    if (!sprite) {
        engine::log("BaseUI: screen %d row %d: animation %d not made", screenId, row, state.animeId);
        return;
    }
    // The slot is the row number, not a running count, so anime(row) and parent references can use
    // row numbers directly. It is filled before placement, and later rows look it up to attach
    // themselves.
    animes[static_cast<size_t>(row)] = sprite;
    const engine::Vec2 at(static_cast<float>(state.x), static_cast<float>(state.y));
    sprite->setPosition(at);
    sprite->setCascadeOpacityEnabled(true);
    // Only touchable rows take their size from the entry; for the others width and height are
    // ignored here.
    if (state.touchable) {
        sprite->setContentSize(
            engine::Size(static_cast<float>(state.width), static_cast<float>(state.height)));
    }
    sprite->setTag(row);
    if (state.parent == -1) {
        // With a visible area of 1280 x 720, an origin of 0, 0 and an entry at 100, -50, the
        // sprite lands at 740, 310.
        sprite->setPosition(at.x + visible.width * 0.5f + origin.x, at.y + visible.height * 0.5f + origin.y);
        addChild(sprite);
    } else if (state.parent < 0 || !attachToPart(row, state.parent, state.partName, sprite)) {
        // Reached for parents below -1 and after a failed attachment. The position is then the
        // entry's own, set above without centring.
        addChild(sprite);
    }
    // Counts animations actually made, so it can be lower than the number of animation rows in the
    // entry.
    ++animeCount;
}

// Places the loaded layout by the same three parent cases as an animation row, then settles its
// touch handling and files its widgets. The tree has to be loaded first because every widget path
// is resolved from its root.
void BaseUI::buildLayoutRow(int row, const UI_State& state, int rowZeroWidth, const engine::Size& visible,
                            const engine::Vec2& origin) {
    engine::Node* root = engine::ui::LayoutLoader::load(state.name);
    root->setCascadeOpacityEnabled(true);
    if (state.parent == -1) {
        root->setPosition(static_cast<float>(state.x) + visible.width * 0.5f + origin.x,
                          static_cast<float>(state.y) + visible.height * 0.5f + origin.y);
        addChild(root);
    } else if (state.parent < 0) {
        root->setPosition(static_cast<float>(state.x), static_cast<float>(state.y));
        addChild(root);
    } else {
        // Here x is subtracted from half the first row's width, unlike in the other two cases. The
        // halving is in integers: a width of 641 and an x of 100 give 320 - 100 = 220.
        root->setPosition(static_cast<float>(rowZeroWidth / 2 - state.x), static_cast<float>(state.y));
        // After a failed attachment the root keeps the position just computed for the part; it is
        // not centred again.
        if (!attachToPart(row, state.parent, state.partName, root)) addChild(root);
    }

    // Applies only to rows that list widgets. The panel is switched off here, and collect does the
    // same for single widgets on longer paths.
    if (!state.touchable && !state.widgets.empty()) {
        if (auto* panel = dynamic_cast<engine::ui::Widget*>(root->getChildByName("Panel_01"))) {
            panel->setTouchEnabled(false);
        } else {
            engine::log("BaseUI: screen %d row %d: \"%s\" has no widget \"Panel_01\" to switch touches off",
                        screenId, row, state.name.c_str());
        }
    }
    // Indexes are handed out in this order, so reordering records or rows in the layout data
    // renumbers the widgets that callers address.
    for (size_t record = 0; record < state.widgets.size(); ++record) {
        collect(row, static_cast<int>(record), state, root);
    }
}

bool BaseUI::attachToPart(int row, int parentRow, const std::string& partName, engine::Node* node) {
    // Null for a row out of range, a layout row, a failed animation or a row not built yet. A
    // parent row must therefore come before the rows it carries.
    AnimeSprite* parent = anime(parentRow);
    if (!parent) {
        engine::log("BaseUI: screen %d row %d: row %d has no animation to carry it; placed on the screen",
                    screenId, row, parentRow);
        return false;
    }
    // Tested before addPartsChild because the callers rely on the false answer to put the node on
    // the screen instead. The player is checked first since the part lookup goes through it.
    if (!parent->getPlayer() || !parent->getPlayer()->getPartSprite(partName)) {
        engine::log(
            "BaseUI: screen %d row %d: the animation of row %d has no part \"%s\"; placed on the screen",
            screenId, row, parentRow, partName.c_str());
        return false;
    }
    parent->addPartsChild(partName, node);
    return true;
}

// Each way out calls file exactly once, with null when the lookup failed. That keeps one missing
// widget from shifting the indexes of the ones after it.
void BaseUI::collect(int row, int record, const UI_State& state, engine::Node* root) {
    const UI_Part& part = state.widgets[static_cast<size_t>(record)];
    const std::vector<std::string>& names = part.path;
    // Settled before the lookup, so a failure uses up an index in the same list the widget would
    // have gone to.
    const int kind = filedKind(part.kind, names.size());
    if (names.empty()) {
        engine::log("BaseUI: screen %d row %d record %d: a widget path without names", screenId, row, record);
        return file(row, record, kind, nullptr);
    }

    // Down through every name but the last; each of those must be there.
    engine::Node* node = root;
    // For a path of three names the loop steps through the first two, and the third is looked up
    // after it. With one name the body does not run and the search starts at the root.
    for (size_t k = 0; k + 1 < names.size(); ++k) {
        node = node->getChildByName(names[k]);
        if (!node) {
            engine::log("BaseUI: screen %d row %d record %d: no \"%s\" on the way to %s", screenId, row,
                        record, names[k].c_str(), joined(names).c_str());
            return file(row, record, kind, nullptr);
        }
    }
    engine::Node* widget = node->getChildByName(names.back());
    if (!widget) {
        // A missing button is reported even with strict paths off. For other kinds the strict
        // switch decides, whereas a gap earlier on the path is logged in either mode.
        if (strictPaths || kind == PartButton) {
            engine::log("BaseUI: screen %d row %d record %d: no %s at %s", screenId, row, record,
                        kKindNames[kind], joined(names).c_str());
        }
        return file(row, record, kind, nullptr);
    }
    // A widget of the wrong class is filed as empty, since the setters would otherwise cast it to
    // a class it does not have.
    if (!fitsKind(kind, widget)) {
        engine::log("BaseUI: screen %d row %d record %d: %s is a %s, not a %s", screenId, row, record,
                    joined(names).c_str(), widget->getDescription().c_str(), kKindNames[kind]);
        return file(row, record, kind, nullptr);
    }
    const bool deep = names.size() >= 2;
    // These four kinds have passed fitsKind as widget classes, which allows the cast to Widget
    // below. Buttons, loading bars and plain nodes keep the touch setting of their layout, and so
    // do widgets named directly under the root.
    const bool touchOff = kind == PartText || kind == PartBMFont || kind == PartImage || kind == PartSlider;
    if (deep && !state.touchable && touchOff)
        static_cast<engine::ui::Widget*>(widget)->setTouchEnabled(false);
    file(row, record, kind, widget);
}

void BaseUI::file(int row, int record, int kind, engine::Node* widget) {
    int& count = widgetCounts[static_cast<size_t>(kind)];
    // A full list drops the widget altogether: it gets no index, no filed record and, for a
    // button, no tag. The count stays at kSlots, which also bounds the callback arrays.
    if (count >= kSlots) {
        engine::log("BaseUI: screen %d row %d record %d: a screen holds %d of each kind; %s dropped",
                    screenId, row, record, kSlots, kKindNames[kind]);
        return;
    }
    const int index = count++;
    // Null is stored as well; the count, not the pointer, tells which slots are in use.
    widgets[static_cast<size_t>(kind)][static_cast<size_t>(index)] = widget;
    filed.push_back(FiledWidget{row, record, kind, index, widget != nullptr});
    // onButtonTouch finds its callbacks through this tag, so other code must not change it. A
    // button listed under two records answers to the later index.
    if (kind == PartButton && widget) widget->setTag(index);
}

// --- Lookup -------------------------------------------------------------------------------------------

AnimeSprite* BaseUI::anime(int row) const {
    // The row methods all look their animation up here, so a bad row number and a row without an
    // animation look the same to them.
    return row >= 0 && row < kSlots ? animes[static_cast<size_t>(row)].get() : nullptr;
}

int BaseUI::getWidgetCount(int kind) const {
    return kind >= 0 && kind < kKindCount ? widgetCounts[static_cast<size_t>(kind)] : 0;
}

engine::Node* BaseUI::getWidget(int kind, int i) const {
    // A kind out of range has a count of 0, so this one test also protects the kind index used
    // below.
    if (i < 0 || i >= getWidgetCount(kind)) return nullptr;
    return widgets[static_cast<size_t>(kind)][static_cast<size_t>(i)].get();
}

template <typename T, typename V, typename Apply>
void BaseUI::forEachListed(int kind, const std::vector<V>& values, Apply apply) {
    // Five texts for three labels set labels 0 to 2 and ignore the rest; two texts leave the third
    // label as it was.
    const size_t n = std::min(values.size(), static_cast<size_t>(getWidgetCount(kind)));
    for (size_t i = 0; i < n; ++i) {
        // An empty slot is passed over but still consumes its entry, so values stay lined up with
        // the widget indexes.
        if (T* widget = slot<T>(kind, static_cast<int>(i))) apply(widget, values[i]);
    }
}

// --- Animation rows -----------------------------------------------------------------------------------

void BaseUI::setAnime(int row, int animeIndex, int loops) {
    if (AnimeSprite* sprite = anime(row)) sprite->setAnime(animeIndex, loops, false);
}

void BaseUI::setAnimeFrame(int row, int animeIndex, int frame) {
    if (AnimeSprite* sprite = anime(row)) {
        sprite->setAnimeFrame(animeIndex, frame);
        // The zero step holds the animation on that frame. The overload without an animation index
        // sets no step.
        sprite->setAnimeStep(0.0f);
    }
}

void BaseUI::setAnimeFrame(int row, int frame) {
    if (AnimeSprite* sprite = anime(row)) sprite->setAnimeFrame(frame);
}

void BaseUI::setAnimeStep(int row, int step) {
    if (AnimeSprite* sprite = anime(row)) sprite->setAnimeStep(static_cast<float>(step));
}

float BaseUI::getAnimeStep(int row) const {
    AnimeSprite* sprite = anime(row);
    // A row without an animation answers 0 as well, the same as a held one; getAnimeSprite tells
    // the two apart.
    return sprite ? sprite->getAnimeStep() : 0.0f;
}

void BaseUI::addAnimeFrame(int row, int frames) {
    if (AnimeSprite* sprite = anime(row)) sprite->addAnimeFrame(frames);
}

void BaseUI::setPartsCell(int row, int entry) {
    if (AnimeSprite* sprite = anime(row)) sprite->setChangeCell(entry);
}

void BaseUI::setIsAnimeVisible(int row, bool visible) {
    if (AnimeSprite* sprite = anime(row)) sprite->setVisible(visible);
}

void BaseUI::setAnimeScale(int row, float scale) {
    if (AnimeSprite* sprite = anime(row)) sprite->setScale(scale);
}

AnimeSprite* BaseUI::getAnimeSprite(int row) const {
    return anime(row);
}

void BaseUI::addAnimeParts(int row, const std::string& partName, engine::Node* node) {
    if (AnimeSprite* sprite = anime(row)) sprite->addPartsChild(partName, node);
}

void BaseUI::setTriggerCallback(int row, int trigger, const Callback& callback) {
    AnimeSprite* sprite = anime(row);
    if (!sprite) return;
    // Stays empty for an empty callback. Wrapping that in the lambda would produce a relay that
    // looks set and throws std::bad_function_call when it runs.
    AnimeSprite::AnimeCallback relay;
    if (callback) relay = [callback](AnimeSprite* source) { callback(source); };
    sprite->setTriggerCallBack(trigger, std::move(relay));
}

void BaseUI::setPlayEndCallback(int row, const Callback& callback) {
    AnimeSprite* sprite = anime(row);
    if (!sprite) return;
    // Left empty for an empty callback, as in setTriggerCallback; this is how the row's play-end
    // callback is cleared.
    AnimeSprite::AnimeCallback relay;
    if (callback) relay = [callback](AnimeSprite* source) { callback(source); };
    sprite->setPlayEndCallBack(std::move(relay));
}

void BaseUI::setAnimeFrameChecker(int row, int frame, int step) {
    setAnimeFrameChecker(row, frame, step, Callback());
}

void BaseUI::setAnimeFrameChecker(int row, int frame, int step, const Callback& callback) {
    // Without an animation nothing is scheduled, so the callback does not run either.
    if (!anime(row)) return;
    // The actions belong to this node and end with it, so they may hold it unretained.
    std::vector<engine::FiniteTimeAction*> actions;
    // Frames are counted at 60 per second: frame 30 waits 0.5 seconds.
    actions.push_back(engine::DelayTime::create(static_cast<float>(frame) / 60.0f));
    actions.push_back(engine::CallFunc::create([this, row, frame, step] {
        AnimeSprite* sprite = anime(row);
        // The row is looked up again because time has passed since scheduling. The cast drops the
        // fraction, so a playback step of 0.5 counts as 0 and already matches a wanted step of 0.
        if (!sprite || static_cast<int>(sprite->getAnimeStep()) == step) return;
        // For frame 30 the row is put on frame 29 and then given the wanted step.
        sprite->setAnimeFrame(frame - 1);
        sprite->setAnimeStep(static_cast<float>(step));
    }));
    if (callback) {
        actions.push_back(engine::CallFunc::create([this, callback] {
            // The callback may drop the last outside reference to the screen; this one keeps the
            // node alive until the callback has returned.
            engine::RefPtr<BaseUI> keep(this);
            callback(this);
        }));
    }
    // Each call starts its own sequence and leaves earlier ones running, so several checks can
    // wait on one screen.
    runAction(engine::Sequence::create(actions));
}

// --- Texts and bitmap-font labels ---------------------------------------------------------------------

void BaseUI::setText(int i, const std::string& text) {
    if (auto* widget = slot<engine::ui::Text>(PartText, i)) widget->setString(text);
}

void BaseUI::setNumericText(int i, const std::string& digits) {
    setText(i, withThousandsSeparators(digits));
}

void BaseUI::setIsTextVisible(int i, bool visible) {
    if (auto* widget = slot<engine::ui::Text>(PartText, i)) widget->setVisible(visible);
}

void BaseUI::setTextColor(int i, const engine::Color4B& color) {
    if (auto* widget = slot<engine::ui::Text>(PartText, i)) widget->setTextColor(color);
}

void BaseUI::setTextOutLineColor(int i, const engine::Color4B& color, int width) {
    if (auto* widget = slot<engine::ui::Text>(PartText, i)) widget->enableOutline(color, width);
}

void BaseUI::setTextColorSet(int i, const engine::Color4B& color, const engine::Color4B& outline, int width) {
    setTextColor(i, color);
    setTextOutLineColor(i, outline, width);
}

void BaseUI::setTextFadeAction(int i, float fadeOut, float fadeIn, float delay) {
    if (auto* widget = slot<engine::ui::Text>(PartText, i))
        widget->runAction(fadeLoop(fadeOut, fadeIn, delay));
}

void BaseUI::setBMFontText(int i, const std::string& text) {
    if (auto* widget = slot<engine::ui::TextBMFont>(PartBMFont, i)) widget->setString(text);
}

void BaseUI::setBMFontNumericText(int i, const std::string& digits) {
    setBMFontText(i, withThousandsSeparators(digits));
}

void BaseUI::setIsBMFontVisble(int i, bool visible) {
    if (auto* widget = slot<engine::ui::TextBMFont>(PartBMFont, i)) widget->setVisible(visible);
}

void BaseUI::setBMFontColor(int i, const engine::Color3B& color) {
    if (auto* widget = slot<engine::ui::TextBMFont>(PartBMFont, i)) widget->setColor(color);
}

void BaseUI::setBMFontGlobalZorder(int i, float z) {
    if (auto* widget = slot<engine::ui::TextBMFont>(PartBMFont, i)) widget->setGlobalZOrder(z);
}

void BaseUI::setBMFontFadeAction(int i, float fadeOut, float fadeIn, float delay) {
    if (auto* widget = slot<engine::ui::TextBMFont>(PartBMFont, i)) {
        widget->runAction(fadeLoop(fadeOut, fadeIn, delay));
    }
}

void BaseUI::setText(const std::vector<std::string>& texts) {
    forEachListed<engine::ui::Text>(
        PartText, texts, [](engine::ui::Text* widget, const std::string& text) { widget->setString(text); });
}

void BaseUI::setIsTextVisible(const std::vector<bool>& visible) {
    forEachListed<engine::ui::Text>(PartText, visible,
                                    [](engine::ui::Text* widget, bool show) { widget->setVisible(show); });
}

void BaseUI::setBMFontText(const std::vector<std::string>& texts) {
    forEachListed<engine::ui::TextBMFont>(
        PartBMFont, texts,
        [](engine::ui::TextBMFont* widget, const std::string& text) { widget->setString(text); });
}

void BaseUI::setBMFontNumericText(const std::vector<std::string>& digits) {
    forEachListed<engine::ui::TextBMFont>(PartBMFont, digits,
                                          [](engine::ui::TextBMFont* widget, const std::string& text) {
                                              // Separators are added per label, so entries beyond
                                              // the label count or for an empty slot are not
                                              // formatted.
                                              widget->setString(withThousandsSeparators(text));
                                          });
}

void BaseUI::setIsBMFontVisble(const std::vector<bool>& visible) {
    forEachListed<engine::ui::TextBMFont>(
        PartBMFont, visible, [](engine::ui::TextBMFont* widget, bool show) { widget->setVisible(show); });
}

void BaseUI::setIsNodeVisible(const std::vector<bool>& visible) {
    forEachListed<engine::Node>(PartNode, visible,
                                [](engine::Node* node, bool show) { node->setVisible(show); });
}

void BaseUI::setIsImageVisible(const std::vector<bool>& visible) {
    forEachListed<engine::ui::ImageView>(
        PartImage, visible, [](engine::ui::ImageView* widget, bool show) { widget->setVisible(show); });
}

// --- Nodes, loading bars, images, sliders --------------------------------------------------------------

void BaseUI::setNode(int i, engine::Node* child) {
    engine::Node* node = slot<engine::Node>(PartNode, i);
    // Both must exist: a null child is ignored just like an empty slot.
    if (!node || !child) return;
    node->setCascadeOpacityEnabled(true);
    node->addChild(child);
}

void BaseUI::removeNode(int i, engine::Node* child) {
    engine::Node* node = slot<engine::Node>(PartNode, i);
    if (node && child) node->removeChild(child, true);
}

void BaseUI::setNodeOpacity(int i, int opacity) {
    // The mask wraps and does not clamp: 255 stays 255, 256 becomes 0 and 300 becomes 44.
    if (engine::Node* node = slot<engine::Node>(PartNode, i))
        node->setOpacity(static_cast<uint8_t>(opacity & 0xff));
}

void BaseUI::setIsNodeVisible(int i, bool visible) {
    if (engine::Node* node = slot<engine::Node>(PartNode, i)) node->setVisible(visible);
}

void BaseUI::setIsScrollEnable(int i, bool enable) {
    // The direction set by the layout is not remembered, so a call with true has nothing to
    // restore.
    if (enable) return;
    // Node slots accept any class, so this needs a checked cast; a node that is not a scroll view
    // is left alone.
    if (auto* view = dynamic_cast<engine::ui::ScrollView*>(slot<engine::Node>(PartNode, i))) {
        view->setDirection(engine::ui::ScrollView::Direction::NONE);
    }
}

void BaseUI::setGaugeNum(int i, float percent) {
    if (auto* bar = slot<engine::ui::LoadingBar>(PartLoadingBar, i)) bar->setPercent(percent);
}

void BaseUI::setIsImageVisible(int i, bool visible) {
    if (auto* image = slot<engine::ui::ImageView>(PartImage, i)) image->setVisible(visible);
}

void BaseUI::setImageFile(int i, const std::string& frameName) {
    if (auto* image = slot<engine::ui::ImageView>(PartImage, i)) {
        image->loadTexture(frameName, engine::ui::Widget::TextureResType::PLIST);
    }
}

void BaseUI::setSliderCallback(int i, const SliderCallback& callback) {
    if (auto* slider = slot<engine::ui::Slider>(PartSlider, i)) slider->addEventListener(callback);
}

void BaseUI::setSliderPercent(int i, int percent) {
    if (auto* slider = slot<engine::ui::Slider>(PartSlider, i)) slider->setPercent(percent);
}

void BaseUI::setSliderParam(int i, int percent, int maxPercent) {
    if (auto* slider = slot<engine::ui::Slider>(PartSlider, i)) {
        slider->setPercent(percent);
        slider->setMaxPercent(maxPercent);
    }
}

void BaseUI::setIsSliderEnable(int i, bool enable) {
    if (auto* slider = slot<engine::ui::Slider>(PartSlider, i)) slider->setEnabled(enable);
}

// --- Buttons ------------------------------------------------------------------------------------------

void BaseUI::setIsButtonTouch(int i, bool touch) {
    if (auto* button = slot<engine::ui::Button>(PartButton, i)) button->setTouchEnabled(touch);
}

void BaseUI::setTouchCallback(int i, const Callback& began, const Callback& cancelled, const Callback& ended,
                              float /*value*/, int soundId) {
    // Button counts end at kSlots, so an index that passes here also fits the callback, sound and
    // pressed arrays.
    if (i < 0 || i >= getWidgetCount(PartButton)) return;
    const auto index = static_cast<size_t>(i);
    touchBeganCallbacks[index] = began;
    touchCancelledCallbacks[index] = cancelled;
    touchEndedCallbacks[index] = ended;
    seIds[index] = soundId;
    // A button bound anew in the middle of a touch starts fresh; with a leftover true its next
    // touch start would be ignored.
    pressed[index] = false;
    auto* button = slot<engine::ui::Button>(PartButton, i);
    if (!button) return;
    // The listener holds the shared Self and not this, because the button may be kept alive
    // elsewhere after the screen is gone.
    std::shared_ptr<Self> self = self_;
    button->addTouchEventListener([self](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        BaseUI* screen = self->screen;
        auto* node = dynamic_cast<engine::Node*>(sender);
        if (!screen || !node) return;
        // A callback may remove the screen from its parent; without this reference the node could
        // be destroyed while onButtonTouch is still running on it.
        engine::RefPtr<BaseUI> keep(screen);
        screen->onButtonTouch(node->getTag(), type);
    });
}

void BaseUI::onButtonTouch(int index, engine::ui::Widget::TouchEventType type) {
    // The index comes from a tag, which any holder of the node could have changed, so it is
    // checked again before it reaches the arrays.
    if (index < 0 || index >= getWidgetCount(PartButton)) return;
    const auto i = static_cast<size_t>(index);
    Callback callback;  // a copy: the callback may bind the button anew
    switch (type) {
        case engine::ui::Widget::TouchEventType::BEGAN:
            // A second start before the end or cancel is dropped, so the began callback runs once
            // per press.
            if (pressed[i]) return;
            pressed[i] = true;
            callback = touchBeganCallbacks[i];
            break;
        case engine::ui::Widget::TouchEventType::MOVED:
            return;
        case engine::ui::Widget::TouchEventType::ENDED:
            engine::log("-- %d se_Id --", seIds[i]);
            // The sound comes before the ended callback and plays even when none is bound. A
            // cancelled touch makes no sound.
            if (seIds[i] != -1) Kob_SoundManager::PlaySound(seIds[i], false);
            // The release is not tested against pressed, so a button bound anew during a touch
            // still runs its new ended callback.
            pressed[i] = false;
            callback = touchEndedCallbacks[i];
            break;
        case engine::ui::Widget::TouchEventType::CANCELED:
            pressed[i] = false;
            callback = touchCancelledCallbacks[i];
            break;
    }
    // Runs after the pressed flag is updated, so a callback that binds the button again does not
    // have its reset overwritten here.
    if (callback) callback(this);
}

// --- Whole screen -------------------------------------------------------------------------------------

void BaseUI::setAllZorder(float z) {
    for (int i = 0; i < getWidgetCount(PartBMFont); ++i) setBMFontGlobalZorder(i, z);
}

void BaseUI::update() {
    for (const engine::RefPtr<AnimeSprite>& sprite : animes) {
        // Layout rows, failed animations and slots past the last row are null, so the loop can
        // cover the whole array without knowing the row count.
        if (sprite) sprite->update();
    }
}
