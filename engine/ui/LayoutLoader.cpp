/*
 * Turns a layout file into a node tree. The load path finds the file and checks its size,
 * loadFromString parses the text into descriptions, and build makes the nodes from them, calling
 * itself for children. A maker function per node type sets what is special to that type, then
 * build applies the members all types share. Failures on the way to build end in emptyNode, so
 * callers get a node they can use.
 */
#include "engine/ui/LayoutLoader.h"

#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"
#include "engine/system/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutParser.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"

namespace engine::ui {

namespace {

using Type = LayoutNodeType;
using Res = Widget::TextureResType;

Res resOf(const LayoutNodeDesc& d) {
    return d.pictureSource == LayoutPictureSource::FRAME ? Res::PLIST : Res::LOCAL;
}

Node* makeNode(const LayoutNodeDesc&) {
    return Node::create();
}

Node* makePanel(const LayoutNodeDesc&) {
    return Layout::create();
}

Node* makeButton(const LayoutNodeDesc& d) {
    Button* button = Button::create();
    button->loadTextures(d.normal, d.pressed, d.disabled, resOf(d));
    button->setTitleText(d.text);
    button->setTitleFontName(d.fontName);
    button->setTitleFontSize(d.fontSize);
    // The title colour has no alpha, so the alpha of textColor is dropped.
    button->setTitleColor(Color3B(d.textColor.r, d.textColor.g, d.textColor.b));
    return button;
}

Node* makeText(const LayoutNodeDesc& d) {
    Text* text = Text::create(d.text, d.fontName, d.fontSize);
    text->setTextColor(d.textColor);
    if (d.outlineSize > 0) text->enableOutline(d.outlineColor, d.outlineSize);
    return text;
}

Node* makeBitmapText(const LayoutNodeDesc& d) {
    TextBMFont* text = TextBMFont::create(d.text, d.fontName);
    // Bitmap text takes its tint from color, whereas plain text and button titles use textColor.
    text->setColor(d.color);
    return text;
}

Node* makeImage(const LayoutNodeDesc& d) {
    ImageView* image = ImageView::create();
    image->loadTexture(d.picture, resOf(d));
    return image;
}

Node* makeLoadingBar(const LayoutNodeDesc& d) {
    LoadingBar* bar = LoadingBar::create();
    bar->loadTexture(d.picture, resOf(d));
    bar->setPercent(d.percent);
    bar->setDirection(d.fillFromRight ? LoadingBar::Direction::RIGHT : LoadingBar::Direction::LEFT);
    return bar;
}

Node* makeSlider(const LayoutNodeDesc& d) {
    Slider* slider = Slider::create();
    slider->loadBarTexture(d.bar, resOf(d));
    slider->loadProgressBarTexture(d.progressBar, resOf(d));
    // A description names one ball picture, so the other two names are passed empty.
    slider->loadSlidBallTextures(d.ball, "", "", resOf(d));
    // The maximum goes in first, so that the position is set against its final range.
    slider->setMaxPercent(d.maxPercent);
    slider->setPercent(d.sliderPercent);
    return slider;
}

Node* makeScrollView(const LayoutNodeDesc& d) {
    using Dir = LayoutNodeDesc::Direction;
    ScrollView* view = ScrollView::create();
    // The description has its own direction enum, so values are matched by name and neither enum
    // depends on the other's order.
    switch (d.direction) {
        case Dir::NONE:
            view->setDirection(ScrollView::Direction::NONE);
            break;
        case Dir::VERTICAL:
            view->setDirection(ScrollView::Direction::VERTICAL);
            break;
        case Dir::HORIZONTAL:
            view->setDirection(ScrollView::Direction::HORIZONTAL);
            break;
        case Dir::BOTH:
            view->setDirection(ScrollView::Direction::BOTH);
            break;
    }
    view->setBounceEnabled(d.bounce);
    view->setScrollBarEnabled(d.scrollBar);
    view->setClippingEnabled(d.clipping);
    return view;
}

// Indexed by LayoutNodeType.
Node* (*const kMakers[])(const LayoutNodeDesc&) = {
    makeNode,  makePanel,      makeButton, makeText,       makeBitmapText,
    makeImage, makeLoadingBar, makeSlider, makeScrollView,
};

// Text gets its size from its font and content, so build ignores a size given for these two types.
bool sizesItself(Type type) {
    return type == Type::TEXT || type == Type::TEXT_BMFONT;
}

Node* emptyNode(const std::string& name, const std::string& reason) {
    log("layout: cannot load %s: %s", name.c_str(), reason.c_str());
    return Node::create();
}

}  // namespace

Node* LayoutLoader::build(const LayoutNodeDesc& d) {
    // The type is the index into kMakers: BUTTON is 2 and picks makeButton. A new type needs its
    // maker at the same position in the table, as there is no range check here.
    Node* node = kMakers[static_cast<size_t>(d.type)](d);
    node->setName(d.name);
    node->setTag(d.tag);
    node->setAnchorPoint(d.anchor);
    node->setPosition(d.position);
    node->setVisible(d.visible);
    node->setLocalZOrder(d.zOrder);
    auto* widget = dynamic_cast<Widget*>(node);
    if (d.hasSize && !sizesItself(d.type)) {
        // Turned off before the size is set, so that the described size holds instead of the
        // picture's.
        if (widget) widget->ignoreContentAdaptWithSize(false);
        node->setContentSize(d.size);
    }
    if (auto* view = dynamic_cast<ScrollView*>(node)) {
        // Without an inner size of its own, the inner container gets the view's size: a 300 by 400
        // view gets a 300 by 400 container.
        view->setInnerContainerSize(d.hasInnerSize ? d.innerSize : d.size);
    }
    if (widget) {
        // Runs after the maker, so the description overrides a widget's own default: a button,
        // touch-enabled from its init, stops taking touches if touchEnabled is false. Plain nodes
        // have neither setting.
        widget->setTouchEnabled(d.touchEnabled);
        widget->setEnabled(d.enabled);
    }
    for (const LayoutNodeDesc& child : d.children) {
        // Each child arrives with its whole subtree built, so recursion goes as deep as the layout
        // is nested.
        node->addChild(build(child), child.zOrder);
    }
    return node;
}

Node* LayoutLoader::loadFromString(std::string_view json, const std::string& name) {
    std::string error;
    std::optional<LayoutNodeDesc> desc = LayoutParser::parse(json, &error);
    if (!desc) return emptyNode(name, error);
    return build(*desc);
}

Node* LayoutLoader::load(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    // Checked first so a missing file is reported once, here, and not by the reader as well.
    std::string fullPath = files->fullPathForFilename(path);
    if (fullPath.empty()) return emptyNode(path, "file not found");
    std::error_code ec;
    // This overload reports failure through ec instead of throwing. The size is checked before
    // reading, so an oversized file is never loaded into memory; exactly kMaxFileBytes still
    // passes.
    uintmax_t bytes = std::filesystem::file_size(fullPath, ec);
    if (ec) return emptyNode(path, "not a readable file");
    if (bytes > LayoutParser::kMaxFileBytes) return emptyNode(path, "larger than 1 MiB");
    // The temporary string outlives the call, which is long enough for the view: the finished tree
    // is built before loadFromString returns.
    return loadFromString(files->getStringFromFile(fullPath), path);
}

}  // namespace engine::ui
