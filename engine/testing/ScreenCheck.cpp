#include "engine/testing/ScreenCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "engine/anim/Player.h"
#include "engine/scene/ClippingRectangleNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/testing/Driver.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"

namespace engine::testing {

namespace {

std::string rectText(const Rect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "(%g, %g)-(%g, %g)", static_cast<double>(r.getMinX()),
                  static_cast<double>(r.getMinY()), static_cast<double>(r.getMaxX()),
                  static_cast<double>(r.getMaxY()));
    return text;
}

bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n' || c == '\t'; });
}

// `inner` lies within `outer`, give or take `slack` on each edge.
bool within(const Rect& inner, const Rect& outer, float slack) {
    return inner.getMinX() >= outer.getMinX() - slack && inner.getMaxX() <= outer.getMaxX() + slack &&
           inner.getMinY() >= outer.getMinY() - slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

// The boxes share more than `slack` points in both directions.
bool overlaps(const Rect& a, const Rect& b, float slack) {
    const float w = std::min(a.getMaxX(), b.getMaxX()) - std::max(a.getMinX(), b.getMinX());
    const float h = std::min(a.getMaxY(), b.getMaxY()) - std::max(a.getMinY(), b.getMinY());
    return w > slack && h > slack;
}

// Touching or further apart: nothing of the one is drawn over the other.
bool apart(const Rect& a, const Rect& b) {
    return !overlaps(a, b, 0.0f);
}

bool isText(const Node* node) {
    return dynamic_cast<const Label*>(node) || dynamic_cast<const ui::Text*>(node) ||
           dynamic_cast<const ui::TextBMFont*>(node);
}

// Siblings named NAME_a and NAME_b: the two layers of one figure (an edge behind, a face in front) when
// they show one string at one place.
bool layersOfOneFigure(const Node* a, const Node* b) {
    if (a->getParent() != b->getParent()) return false;
    const std::string& x = a->getName();
    const std::string& y = b->getName();
    if (x.size() < 3 || x.size() != y.size()) return false;
    const size_t stem = x.size() - 2;
    if (x.compare(0, stem, y, 0, stem) != 0 || x[stem] != '_') return false;
    return (x.back() == 'a' && y.back() == 'b') || (x.back() == 'b' && y.back() == 'a');
}

// How far apart the centres of a figure's layers may stand (an edge layer is offset a point or two).
constexpr float kLayerReach = 4.0f;

bool hasPicture(const ui::WidgetPicture& picture) {
    return !picture.isEmpty() && !picture.isMissing();
}

// The node hangs on an animation part that shows a cell: the animation draws its picture.
bool onAnimatedCell(const Node* node) {
    for (const Node* n = node; n && n->getParent(); n = n->getParent()) {
        for (const Node* up = n->getParent(); up; up = up->getParent()) {
            auto* player = dynamic_cast<const ss::Player*>(up);
            if (!player) continue;
            if (player->getPartSprite(n->getName()) != n) break;
            return !player->getPartCell(n->getName()).empty();
        }
    }
    return false;
}

// A widget a finger taps: touch-enabled and enabled, and not a panel (panels hold controls; a
// touch-enabled one only keeps touches from what lies under it).
bool isControl(const Node* node) {
    auto* widget = dynamic_cast<const ui::Widget*>(node);
    return widget && widget->isTouchEnabled() && widget->isEnabled() &&
           !dynamic_cast<const ui::Layout*>(node);
}

// The node and its chain are switched on and not transparent.
bool switchedOn(const Node* node) {
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible() || n->getOpacity() == 0 || n->getDisplayedOpacity() == 0) return false;
    }
    return true;
}

// Where a node may be seen: the areas it must lie within (the view, its clipping ancestors or, below a
// scroll view, the range its inner container scrolls through), each with the node that sets it (null:
// the view).
struct Bound {
    Rect area;
    const Node* holder;
    bool scrolled;
};
struct Placement {
    bool parked = false;  // wholly outside the view or a clipping ancestor: not shown
    std::vector<Bound> bounds;
    Rect drawn;  // the part of the view and clipping ancestors it is drawn within now
};

Rect clipRect(const Node* node) {
    if (auto* clip = dynamic_cast<const ClippingRectangleNode*>(node)) {
        const Rect region = clip->getClippingRegion();
        const AffineTransform toWorld = node->getNodeToWorldTransform();
        const Vec2 a = toWorld.apply(region.origin);
        const Vec2 b = toWorld.apply(Vec2(region.getMaxX(), region.getMaxY()));
        return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    }
    return Driver::worldRect(node);
}

bool clips(const Node* node) {
    if (auto* widget = dynamic_cast<const ui::Widget*>(node)) return widget->isClippingChildren();
    if (auto* clip = dynamic_cast<const ClippingRectangleNode*>(node)) return clip->isClippingEnabled();
    return false;
}

Rect intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), y0 = std::max(a.getMinY(), b.getMinY());
    const float x1 = std::min(a.getMaxX(), b.getMaxX()), y1 = std::min(a.getMaxY(), b.getMaxY());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

Placement placementOf(const Node* node, const Rect& box, const Rect& view) {
    Placement at;
    at.drawn = view;
    // Below a scroll view the box that must be in view is the scroll view's own: it moves its content.
    Rect seen = box;
    bool scrolled = false;
    for (const Node* n = node->getParent(); n; n = n->getParent()) {
        if (!clips(n)) continue;
        const Rect area = clipRect(n);
        at.drawn = intersect(at.drawn, area);
        auto* scroll = dynamic_cast<const ui::ScrollView*>(n);
        if (!scroll) {
            if (apart(seen, area)) at.parked = true;
            if (!scrolled) at.bounds.push_back({area, n, false});
            continue;
        }
        if (scrolled) continue;
        scrolled = true;
        // Scrolling brings anything within the inner container into view, along its directions.
        Rect range = area;
        const Rect inner = Driver::worldRect(scroll->getInnerContainer());
        using Direction = ui::ScrollView::Direction;
        const Direction direction = scroll->getDirection();
        if (direction == Direction::VERTICAL || direction == Direction::BOTH) {
            range.origin.y = inner.getMinY();
            range.size.height = inner.size.height;
        }
        if (direction == Direction::HORIZONTAL || direction == Direction::BOTH) {
            range.origin.x = inner.getMinX();
            range.size.width = inner.size.width;
        }
        at.bounds.push_back({range, n, direction != Direction::NONE});
        seen = area;
    }
    if (apart(seen, view)) at.parked = true;
    if (!scrolled) at.bounds.push_back({view, nullptr, false});
    return at;
}

// Draw order: negative-z children, the node, the other children; a higher global z draws above.
void collectDrawOrder(const Node* node, std::vector<const Node*>& order) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectDrawOrder(children[i], order);
    order.push_back(node);
    for (; i < children.size(); ++i) collectDrawOrder(children[i], order);
}

struct Item {
    const Node* node;
    Rect box;
    Placement at;
    std::string text;  // texts only
};

}  // namespace

std::string ScreenCheck::pathOf(const Node* node) {
    std::vector<const Node*> chain;
    for (const Node* n = node; n && n->getParent(); n = n->getParent()) chain.push_back(n);
    if (chain.empty() && node) chain.push_back(node);
    // Named nodes only, as road paths skip unnamed ones; the top node and the node itself by kind when
    // they have no name.
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const bool named = !(*it)->getName().empty();
        if (!named && it != chain.rbegin() && *it != node) continue;
        if (!path.empty()) path += '/';
        path += named ? (*it)->getName() : (*it)->getDescription();
    }
    return path;
}

std::vector<ScreenCheck::Finding> ScreenCheck::run(const Node* root, const Options& options) {
    std::vector<Finding> findings;
    if (!root) return findings;
    const Rect view = options.view.size.width > 0.0f ? options.view : Driver::getFrameRect();
    const float slack = options.tolerance;

    std::vector<const Node*> order;
    collectDrawOrder(root, order);
    std::stable_sort(order.begin(), order.end(), [](const Node* a, const Node* b) {
        return a->getGlobalZOrder() < b->getGlobalZOrder();
    });
    std::unordered_map<const Node*, size_t> place;
    for (size_t i = 0; i < order.size(); ++i) place[order[i]] = i;

    // The topmost modal layer; what is drawn before it lies under it.
    size_t modal = 0;
    for (size_t i = order.size(); i-- > 0;) {
        auto* panel = dynamic_cast<const ui::Layout*>(order[i]);
        if (panel && panel->isTouchEnabled() && switchedOn(panel) &&
            within(view, Driver::worldRect(panel), slack)) {
            modal = i;
            break;
        }
    }
    // Panels that take every touch on them (a popup's background that does not reach over the whole view):
    // what is drawn before one, within it, lies under it and cannot be tapped.
    std::vector<std::pair<size_t, Rect>> blockers;
    for (size_t i = modal; i < order.size(); ++i) {
        auto* panel = dynamic_cast<const ui::Layout*>(order[i]);
        if (panel && !dynamic_cast<const ui::ScrollView*>(panel) && panel->isTouchEnabled() &&
            switchedOn(panel))
            blockers.emplace_back(i, Driver::worldRect(panel));
    }
    const auto under = [&](const Node* node, size_t layer) {
        if (place.at(node) >= layer) return false;
        for (const Node* n = node; n; n = n->getParent()) {
            if (n == order[layer]) return false;
        }
        return true;
    };
    const auto covered = [&](const Node* node) {
        if (under(node, modal)) return true;
        return std::any_of(blockers.begin(), blockers.end(), [&](const std::pair<size_t, Rect>& blocker) {
            return under(node, blocker.first) && within(Driver::worldRect(node), blocker.second, slack);
        });
    };

    std::vector<Item> texts, controls, buttons, pictures, captions;
    for (const Node* node : order) {
        if (!switchedOn(node) || covered(node)) continue;
        const bool text = isText(node) && !isBlank(node->describeText());
        if (isText(node) && !text) {
            // A blank caption slot: only where it stands counts.
            captions.push_back({node, Driver::worldRect(node), {}, {}});
            continue;
        }
        const bool control = isControl(node);
        const bool button = dynamic_cast<const ui::Button*>(node) != nullptr;
        const auto* image = dynamic_cast<const ui::ImageView*>(node);
        const bool picture = (image && hasPicture(image->getPicture())) ||
                             (dynamic_cast<const Sprite*>(node) && node->getContentSize().width > 0.0f);
        if (!text && !control && !button && !picture) continue;
        Item item{node, Driver::worldRect(node), {}, text ? node->describeText() : std::string()};
        item.at = placementOf(node, item.box, view);
        if (item.at.parked) continue;
        if (text) texts.push_back(item);
        if (control) controls.push_back(item);
        if (button) buttons.push_back(item);
        if (picture) pictures.push_back(item);
    }

    const auto outside = [&](const Item& item, const char* rule, const std::string& what) {
        for (const Bound& bound : item.at.bounds) {
            if (within(item.box, bound.area, slack)) continue;
            const std::string where = !bound.holder
                                          ? "the view " + rectText(bound.area)
                                          : (bound.scrolled ? "the scroll range " : "the clipping ") +
                                                rectText(bound.area) + " of " + pathOf(bound.holder);
            findings.push_back(
                {rule, pathOf(item.node), what + " " + rectText(item.box) + " reaches out of " + where});
            return;
        }
    };
    for (const Item& control : controls) outside(control, "reach", "the control");
    for (const Item& text : texts) outside(text, "clip", "the text \"" + text.text + "\"");

    // A text on a button is its label: it must lie on it whole.
    for (const Item& text : texts) {
        const Vec2 centre(text.box.getMidX(), text.box.getMidY());
        const Item* on = nullptr;
        for (const Item& button : buttons) {
            if (!button.box.containsPoint(centre)) continue;
            if (!on ||
                button.box.size.width * button.box.size.height < on->box.size.width * on->box.size.height)
                on = &button;
        }
        if (on && !within(text.box, on->box, slack)) {
            findings.push_back({"label", pathOf(text.node),
                                "the text \"" + text.text + "\" " + rectText(text.box) +
                                    " overhangs its button " + pathOf(on->node) + " " + rectText(on->box)});
        }
    }

    // Texts over texts, where both are drawn now. The layers of one figure showing one string are one
    // figure where they stand together, and that figure shown twice where they stand apart.
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const Item& a = texts[i];
            const Item& b = texts[j];
            if (a.text == b.text && layersOfOneFigure(a.node, b.node)) {
                const float dx = std::abs(a.box.getMidX() - b.box.getMidX());
                const float dy = std::abs(a.box.getMidY() - b.box.getMidY());
                if (dx > kLayerReach || dy > kLayerReach) {
                    findings.push_back({"layers", pathOf(b.node),
                                        "\"" + b.text + "\" " + rectText(b.box) + " and its other layer " +
                                            pathOf(a.node) + " " + rectText(a.box) +
                                            " stand apart: one figure shown twice"});
                }
                continue;
            }
            const Rect da = intersect(a.box, a.at.drawn), db = intersect(b.box, b.at.drawn);
            if (!overlaps(da, db, slack)) continue;
            const bool twice = a.text == b.text && std::abs(a.box.getMidX() - b.box.getMidX()) <= slack &&
                               std::abs(a.box.getMidY() - b.box.getMidY()) <= slack;
            findings.push_back(
                {"overlap", pathOf(b.node),
                 (twice ? "\"" + b.text + "\" " + rectText(b.box) + " is drawn twice, also by "
                        : "the text \"" + b.text + "\" " + rectText(b.box) + " lies over the text \"" +
                              a.text + "\" " + rectText(a.box) + " of ") +
                     pathOf(a.node)});
        }
    }

    // A button that takes a tap shows what it does: a button with a caption slot (a text of its own
    // layout on it) whose caption is blank, and no picture, shows nothing. One with no caption slot is a
    // picture button whose face its animation draws.
    if (!options.words) return findings;
    for (const Item& button : buttons) {
        if (!isControl(button.node)) continue;
        auto* widget = static_cast<const ui::Button*>(button.node);
        if (!isBlank(widget->getTitleText()) || hasPicture(widget->getNormalPicture()) ||
            onAnimatedCell(button.node))
            continue;
        const auto onIt = [&](const Item& other) {
            return button.box.containsPoint(Vec2(other.box.getMidX(), other.box.getMidY()));
        };
        if (std::any_of(texts.begin(), texts.end(), onIt) ||
            std::any_of(pictures.begin(), pictures.end(), onIt))
            continue;
        // Only the button's own layout's caption: a blank text of another layout over it says nothing of it.
        const auto blank = std::find_if(captions.begin(), captions.end(), [&](const Item& caption) {
            return caption.node->getParent() == button.node->getParent() && onIt(caption);
        });
        if (blank == captions.end()) continue;
        findings.push_back({"words", pathOf(button.node),
                            "the button " + rectText(button.box) +
                                " shows no words and no picture (its caption " + pathOf(blank->node) +
                                " is blank)"});
    }
    return findings;
}

}  // namespace engine::testing
