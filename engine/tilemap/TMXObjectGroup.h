#pragma once
// A named object group of a tile map. Each object is a VariantMap with "name", "type" (strings), "id"
// (integer), "x", "y", "width", "height" (floats, map pixels) and its custom properties (strings).
// "y" counts upward from the map's bottom edge and is a rectangle's bottom edge; the geometry keys are
// the loader's even when a custom property shares their name. Owned by its map (retain to keep it
// longer); main thread once the map is built.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Variant.h"

namespace engine {

class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup() = default;

    const std::string& getGroupName() const { return groupName_; }
    void setGroupName(const std::string& name) { groupName_ = name; }

    // The objects in file order.
    const VariantList& getObjects() const { return objects_; }
    VariantList& getObjects() { return objects_; }
    void setObjects(VariantList objects) { objects_ = std::move(objects); }
    // The first object whose "name" is `objectName`; an empty map when none.
    VariantMap getObject(const std::string& objectName) const;

    const VariantMap& getProperties() const { return properties_; }
    void setProperties(VariantMap properties) { properties_ = std::move(properties); }
    // Variant::Null when absent.
    const Variant& getProperty(const std::string& name) const { return valueOf(properties_, name); }

    const Vec2& getPositionOffset() const { return positionOffset_; }
    void setPositionOffset(const Vec2& offset) { positionOffset_ = offset; }

private:
    std::string groupName_;
    VariantList objects_;
    VariantMap properties_;
    Vec2 positionOffset_;
};

}  // namespace engine
