/*
 * Looks an object up by scanning the list in order and hands back its map by value.
 */
#include "engine/tilemap/TMXObjectGroup.h"

namespace engine {

VariantMap TMXObjectGroup::getObject(const std::string& objectName) const {
    for (const Variant& object : objects_) {
        const VariantMap& map = object.asVariantMap();
        if (valueOf(map, "name").asString() == objectName) return map;
    }
    return {};
}

}  // namespace engine
