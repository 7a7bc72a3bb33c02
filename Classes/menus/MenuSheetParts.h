#pragma once
// The pieces the menus' plain sheet scenes (settings, help, credits, animal detail) place by hand around
// the centre of the visible area: pictures, black system-font labels and the picture return button.
// Stateless; what it makes is added to (and owned by) the given layer. Main thread only.
#include <functional>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Label;
class MenuItemImage;
class Node;
class Sprite;
}  // namespace engine
class MultiResolutionLayer;

class MenuSheetParts {
public:
    static constexpr const char* kReturnPicture =
        "texture/otherScene/characterCustomize/character_customize_return.png";
    static constexpr const char* kFont = "arial";
    // The return button's offset from the centre of the visible area and its menu's z.
    static constexpr float kReturnDx = 305.0f;
    static constexpr float kReturnDy = 445.0f;
    static constexpr int kReturnZ = -500;

    // The centre of the visible area plus (dx, dy).
    static engine::Vec2 fromCentre(float dx, float dy);
    // A picture centred on the point, added to `layer` at z; nullptr (nothing added) for an empty name.
    static engine::Sprite* addPicture(MultiResolutionLayer* layer, const std::string& file, engine::Vec2 at,
                                      int z);
    // A sprite of a named frame of the sprite-frame cache; nullptr (logged, nothing added) when the cache
    // has no such frame.
    static engine::Sprite* addFrame(MultiResolutionLayer* layer, const std::string& frame, engine::Vec2 at,
                                    int z);
    // A black label of the system font; anchorX 0 puts its left edge on the point, 0.5 its middle.
    static engine::Label* addLabel(MultiResolutionLayer* layer, const std::string& text, float size,
                                   engine::Vec2 at, int z, float anchorX);
    // An image menu item centred on the point, in a menu of its own at (0, 0) of `layer` at z.
    static engine::MenuItemImage* addImageButton(MultiResolutionLayer* layer, const std::string& normal,
                                                 const std::string& pressed, engine::Vec2 at, int z,
                                                 const std::function<void()>& onTap);
};
