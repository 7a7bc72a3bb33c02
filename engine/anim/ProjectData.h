#pragma once
// The data model of one animation project as the loader builds it: parts, cell maps and animations
// with their key-framed part tracks and user-data records. Immutable once loaded; shared (read-only)
// by the resource manager and every player showing it. Main thread only.
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Geometry.h"

namespace ss {

// A cell of a cell map; both empty means "no cell".
struct CellRef {
    std::string map;
    std::string cell;

    bool empty() const { return map.empty() && cell.empty(); }
    bool operator==(const CellRef&) const = default;
};

struct Vec2Key {
    int frame = 0;
    float x = 0.0f;
    float y = 0.0f;
};

struct FloatKey {
    int frame = 0;
    float value = 0.0f;
};

struct BoolKey {
    int frame = 0;
    bool value = true;
};

struct CellKey {
    int frame = 0;
    CellRef cell;
};

// Key frames of one part in one animation, each list strictly increasing by frame. Numeric tracks
// interpolate linearly between keys; visibility and cell hold a key until the next one. Every track
// holds its first key before it and its last key after it.
struct PartTracks {
    std::vector<Vec2Key> position;
    std::vector<Vec2Key> scale;
    std::vector<FloatKey> rotation;
    std::vector<FloatKey> opacity;
    std::vector<BoolKey> visible;
    std::vector<CellKey> cell;
};

// What a part shows at one frame, relative to its parent part (or the player for a root part).
struct PartPose {
    engine::Vec2 position;
    engine::Vec2 scale{1.0f, 1.0f};
    float rotation = 0.0f;
    uint8_t opacity = 255;
    bool visible = true;
    CellRef cell;
};

// One user-data key frame. The integer and the text are each optional.
struct UserData {
    int frame = 0;
    bool hasInteger = false;
    int integer = 0;
    bool hasText = false;
    std::string text;
};

struct PartDef {
    std::string name;
    int parent = -1;  // index of an earlier part, or -1 for a part hung on the player
    CellRef cell;     // shown when no cell key or cell change applies
};

struct CellMap {
    std::string name;
    std::vector<std::string> cells;

    // Index of the named cell; a name that is not a cell but a decimal index within the map counts
    // as that index. -1 when neither.
    int find(const std::string& cell) const;
};

struct AnimationData {
    std::string name;  // "pack/anim"
    int frameCount = 1;
    float fps = 30.0f;
    std::vector<std::pair<int, PartTracks>> tracks;  // by part index, ascending; parts without keys absent
    std::vector<UserData> userData;                  // ascending by frame, file order within a frame

    // The pose of part `index` at `frame` (0..frameCount-1); a part without keys shows its rest pose.
    PartPose poseAt(const PartDef& part, int index, int frame) const;
    // The user-data records of one frame, in file order.
    std::span<const UserData> userDataAt(int frame) const;
};

struct ProjectData {
    // The sprite sheet whose frames picture the cells, each named "MAP/CELL"; "" when the project has none.
    std::string cellSheet;
    std::vector<PartDef> parts;
    std::vector<CellMap> cellMaps;
    std::vector<AnimationData> animations;

    const AnimationData* findAnimation(const std::string& name) const;
    const CellMap* findCellMap(const std::string& name) const;
    int findPart(const std::string& name) const;  // -1 when absent
};

}  // namespace ss
