/*
 * Turns the key lists of an animation into the pose of a part at a whole frame, and answers the
 * lookups by name and by frame. poseAt() sends numeric tracks through sample() and stepped ones
 * through held(); both find their place with keyAtOrBefore(). The binary searches rely on the
 * order the data model promises for keys, tracks and records, and unsorted data would give wrong
 * results without an error. Returned pointers and spans point into the data and must not outlive
 * it.
 */
#include "engine/anim/ProjectData.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ss {

namespace {

// Index of the last key at or before `frame`, or -1 when every key lies after it.
template <typename Key>
int keyAtOrBefore(const std::vector<Key>& keys, int frame) {
    // With keys at 0, 10 and 20, frame 10 stops at the key of 20, so the result is index 1; frame
    // 9 gives 0.
    auto it = std::upper_bound(keys.begin(), keys.end(), frame,
                               [](int f, const Key& key) { return f < key.frame; });
    return static_cast<int>(it - keys.begin()) - 1;
}

// Linear between the surrounding keys; the nearest key outside them.
template <typename Key, typename Value, typename Read, typename Mix>
Value sample(const std::vector<Key>& keys, int frame, Value rest, Read read, Mix mix) {
    if (keys.empty()) return rest;
    int i = keyAtOrBefore(keys, frame);
    if (i < 0) return read(keys.front());
    // An exact hit returns its key unmixed, and the last key has no successor to mix with.
    if (i + 1 >= static_cast<int>(keys.size()) || keys[i].frame == frame) return read(keys[i]);
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    // Here a.frame < frame < b.frame, so the divisor is never 0 and t lies between 0 and 1: keys
    // at 10 and 20 give 0.3 at frame 13.
    float t = static_cast<float>(frame - a.frame) / static_cast<float>(b.frame - a.frame);
    return mix(read(a), read(b), t);
}

// The key in force at `frame`: the last at or before it, else the first.
template <typename Key>
const Key* held(const std::vector<Key>& keys, int frame) {
    if (keys.empty()) return nullptr;
    int i = keyAtOrBefore(keys, frame);
    return &keys[std::max(i, 0)];
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

engine::Vec2 lerpVec(engine::Vec2 a, engine::Vec2 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

engine::Vec2 readVec(const Vec2Key& key) {
    return {key.x, key.y};
}

float readFloat(const FloatKey& key) {
    return key.value;
}

}  // namespace

int CellMap::find(const std::string& name) const {
    auto it = std::find(cells.begin(), cells.end(), name);
    // A cell whose name is itself a number wins over the index reading of that text.
    if (it != cells.end()) return static_cast<int>(it - cells.begin());
    int index = -1;
    const char* end = name.data() + name.size();
    auto [ptr, ec] = std::from_chars(name.data(), end, index);
    // The whole name must be a number: "7a" parses as 7 but stops before the end, and a number too
    // big for int sets ec.
    if (name.empty() || ec != std::errc() || ptr != end || index < 0 ||
        index >= static_cast<int>(cells.size())) {
        return -1;
    }
    return index;
}

PartPose AnimationData::poseAt(const PartDef& part, int index, int frame) const {
    PartPose pose;
    // Set first, so the part's own cell stands when it has no tracks or no cell keys.
    pose.cell = part.cell;
    auto it =
        std::lower_bound(tracks.begin(), tracks.end(), index,
                         [](const std::pair<int, PartTracks>& entry, int i) { return entry.first < i; });
    if (it == tracks.end() || it->first != index) return pose;
    const PartTracks& t = it->second;
    pose.position = sample(t.position, frame, pose.position, readVec, lerpVec);
    pose.scale = sample(t.scale, frame, pose.scale, readVec, lerpVec);
    pose.rotation = sample(t.rotation, frame, pose.rotation, readFloat, lerp);
    float opacity = sample(t.opacity, frame, 255.0f, readFloat, lerp);
    // Rounded before narrowing: 127.5 becomes 128, and the clamp keeps the cast within a byte.
    pose.opacity = static_cast<uint8_t>(std::clamp(std::lround(opacity), 0L, 255L));
    if (const BoolKey* key = held(t.visible, frame)) pose.visible = key->value;
    if (const CellKey* key = held(t.cell, frame)) pose.cell = key->cell;
    return pose;
}

std::span<const UserData> AnimationData::userDataAt(int frame) const {
    auto first = std::lower_bound(userData.begin(), userData.end(), frame,
                                  [](const UserData& record, int f) { return record.frame < f; });
    // A frame without records yields first == last, an empty span.
    auto last = std::upper_bound(first, userData.end(), frame,
                                 [](int f, const UserData& record) { return f < record.frame; });
    return {first, last};
}

const AnimationData* ProjectData::findAnimation(const std::string& name) const {
    for (const AnimationData& animation : animations) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

const CellMap* ProjectData::findCellMap(const std::string& name) const {
    for (const CellMap& map : cellMaps) {
        if (map.name == name) return &map;
    }
    return nullptr;
}

int ProjectData::findPart(const std::string& name) const {
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace ss
