#pragma once
// Checks that what a player sees of a running scene is whole, from its scene tree:
//   reach    every enabled control a finger could tap lies inside the view and inside every clipping
//            ancestor, or inside the scroll range of an ancestor scroll view (its inner container, along
//            the directions it scrolls);
//   clip     every shown text lies inside the view and its clipping ancestors in the same way;
//   label    a text whose centre lies on a button lies inside that button;
//   overlap  no two shown texts overlap ("drawn twice" when both show one string at one place), but for
//            the two layers of one figure: siblings NAME_a and NAME_b showing one string within a few
//            points of one place (an edge layer behind a face layer) are one figure;
//   layers   such a pair standing further apart is one figure shown twice;
//   words    every button that takes a tap and has a caption slot (a text of its layout on it) shows words (a
//            title or a text on it) or a picture (its own, an image on it, or the cell of the animation
//            part it hangs on); a button with no caption slot is a picture button its animation draws.
//
// What is shown: a node whose own and ancestors' visibility is on and none of whose chain has opacity 0,
// whose box is not wholly outside the view or a clipping ancestor (a page or panel parked off screen),
// and that is not drawn under a modal layer: a touch-enabled panel over the whole view drawn above it
// (a popup's background) hides, for this check, everything drawn before it; one over part of the view
// hides what is drawn before it within it (a finger cannot reach it, and a text of the popup over it
// is no label of it).
//
// Text extents are the text nodes' content sizes. Edges may overhang by `tolerance` points. A finding
// names the node by its path as road scripts name nodes: the names of the named nodes from the scene's
// child down, the first and the last by kind when unnamed ("MenuScene/ray_01/menu_01/Panel_01/Button_03").
// Main thread only.
#include <string>
#include <vector>

#include "engine/base/Geometry.h"

namespace engine {
class Node;
}

namespace engine::testing {

class ScreenCheck {
public:
    struct Options {
        // The visible area in design coordinates; ZERO: the view's frame (Driver::getFrameRect).
        Rect view = Rect::ZERO;
        // Points an edge may overhang before it counts.
        float tolerance = 2.0f;
        // Check the words rule (off where no game code has filled the texts yet).
        bool words = true;
    };
    struct Finding {
        std::string rule;    // reach, clip, label, overlap, layers, words
        std::string path;    // the node at fault
        std::string detail;  // what is wrong, with the rectangles involved
        std::string text() const { return rule + " " + path + ": " + detail; }
    };

    // Findings for the tree under `root` (normally the running scene), in draw order.
    static std::vector<Finding> run(const Node* root, const Options& options);
    static std::vector<Finding> run(const Node* root) { return run(root, Options()); }
    // The node's path as findings name it.
    static std::string pathOf(const Node* node);
};

}  // namespace engine::testing
