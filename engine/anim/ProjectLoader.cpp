/*
 * Checks a JSON text against the project format and copies it into a ProjectData. parse() limits
 * the size, builds a RapidJSON document and hands it to a Reader, which walks from the root down
 * to single keys. Each step passes on a path such as "animations[0].keys", so a refusal can name
 * the offending member. The first broken rule throws Refused, which parse() turns into null plus a
 * reason, so a half-filled project is never returned. Cell maps must be read before parts, and
 * parts before animations, because later sections refer to earlier ones.
 */
#include "engine/anim/ProjectLoader.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace ss {

namespace {

using Value = rapidjson::Value;

// Carries the reason from any depth of reading to the one catch in parse().
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Never returns, so callers can use a pointer or iterator straight after checking it, with no else
// branch.
[[noreturn]] void refuse(const std::string& where, const std::string& why) {
    throw Refused(where + ": " + why);
}

// An empty path marks the root, so "version" is reported without a leading dot; "parts[2]" and
// "name" give "parts[2].name".
std::string member(const std::string& where, const char* name) {
    return where.empty() ? name : where + "." + name;
}

std::string element(const std::string& where, size_t i) {
    return where + "[" + std::to_string(i) + "]";
}

const Value& requireObject(const Value& v, const std::string& where) {
    if (!v.IsObject()) refuse(where, "expected an object");
    return v;
}

// The limit is checked before any element is read, so an oversized list costs no copying.
const Value& requireArray(const Value& v, const std::string& where, size_t limit) {
    if (!v.IsArray()) refuse(where, "expected an array");
    if (v.Size() > limit) refuse(where, "more than " + std::to_string(limit) + " entries");
    return v;
}

// Null means absent, which optional members accept and require() refuses. A member holding a JSON
// null is found, and then fails its type check.
const Value* find(const Value& object, const char* name) {
    auto it = object.FindMember(name);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

const Value& require(const Value& object, const char* name, const std::string& where) {
    const Value* v = find(object, name);
    if (!v) refuse(member(where, name), "missing");
    return *v;
}

// Lengths count UTF-8 bytes, not characters. The string is built from pointer and length, so a NUL
// inside it does not cut it short.
std::string readName(const Value& v, const std::string& where) {
    if (!v.IsString()) refuse(where, "expected a string");
    if (v.GetStringLength() == 0) refuse(where, "empty name");
    if (v.GetStringLength() > ProjectLoader::kMaxNameLength) refuse(where, "name too long");
    return {v.GetString(), v.GetStringLength()};
}

int readInt(const Value& v, const std::string& where, int low, int high) {
    // Refuses 3.0 as well as values beyond 32 bits, so GetInt() can't lose anything.
    if (!v.IsInt()) refuse(where, "expected an integer");
    int n = v.GetInt();
    if (n < low || n > high)
        refuse(where, std::to_string(n) + " outside " + std::to_string(low) + ".." + std::to_string(high));
    return n;
}

float readNumber(const Value& v, const std::string& where, double low, double high) {
    if (!v.IsNumber()) refuse(where, "expected a number");
    // GetDouble() also converts integers, so 30 and 30.0 read alike. The range is tested in
    // double, before the narrowing to float.
    double d = v.GetDouble();
    if (!std::isfinite(d) || d < low || d > high) refuse(where, "number outside its range");
    return static_cast<float>(d);
}

bool readBool(const Value& v, const std::string& where) {
    if (!v.IsBool()) refuse(where, "expected true or false");
    return v.GetBool();
}

// Object members with distinct names, in file order.
template <typename Each>
void forEachMember(const Value& object, const std::string& where, size_t limit, Each each) {
    requireObject(object, where);
    if (object.MemberCount() > limit) refuse(where, "more than " + std::to_string(limit) + " members");
    // RapidJSON keeps repeated members, so duplicates have to be caught here.
    std::set<std::string> seen;
    for (auto it = object.MemberBegin(); it != object.MemberEnd(); ++it) {
        std::string name = readName(it->name, where);
        if (!seen.insert(name).second) refuse(member(where, name.c_str()), "duplicate name");
        each(name, it->value, member(where, name.c_str()));
    }
}

// Builds one project in a single pass: read() fills `project` step by step, and the result is
// complete only if read() returns without throwing.
class Reader {
public:
    ProjectData project;

    void read(const Value& root) {
        requireObject(root, "project");
        // Low and high are the same, so exactly one version passes. It is tested first, so a file
        // of another version is refused for that and not for some later difference.
        readInt(require(root, "version", ""), "version", ProjectLoader::kVersion, ProjectLoader::kVersion);
        // Without this member the map list stays empty, and a cell reference further on is
        // refused.
        if (const Value* maps = find(root, "cellMaps")) readCellMaps(*maps);
        if (const Value* sheet = find(root, "cellSheet")) project.cellSheet = readName(*sheet, "cellSheet");
        readParts(require(root, "parts", ""));
        readAnimations(require(root, "animations", ""));
    }

private:
    // Part name to index in project.parts; catches duplicate names and turns the part names under
    // "keys" into track indices.
    std::unordered_map<std::string, int> partIndex_;

    void readCellMaps(const Value& maps) {
        forEachMember(maps, "cellMaps", ProjectLoader::kMaxCellMaps,
                      [&](const std::string& name, const Value& cells, const std::string& where) {
                          CellMap map;
                          map.name = name;
                          requireArray(cells, where, ProjectLoader::kMaxCellsPerMap);
                          // Cell names are unique per map only; two maps may hold the same cell
                          // name.
                          std::set<std::string> seen;
                          for (rapidjson::SizeType i = 0; i < cells.Size(); ++i) {
                              std::string cell = readName(cells[i], element(where, i));
                              if (!seen.insert(cell).second) refuse(element(where, i), "duplicate cell");
                              map.cells.push_back(std::move(cell));
                          }
                          project.cellMaps.push_back(std::move(map));
                      });
    }

    // Both names must match exactly. The decimal index that CellMap::find() takes is not accepted
    // here, so a loaded reference names an existing cell.
    CellRef readCell(const Value& v, const std::string& where) {
        requireObject(v, where);
        // Braced initialisers run left to right, so a bad map name is reported before a bad cell
        // name.
        CellRef ref{readName(require(v, "map", where), member(where, "map")),
                    readName(require(v, "cell", where), member(where, "cell"))};
        const CellMap* map = project.findCellMap(ref.map);
        if (!map) refuse(member(where, "map"), "no cell map \"" + ref.map + "\"");
        if (std::find(map->cells.begin(), map->cells.end(), ref.cell) == map->cells.end()) {
            refuse(member(where, "cell"), "no cell \"" + ref.cell + "\" in \"" + ref.map + "\"");
        }
        return ref;
    }

    // Part i may name a parent from -1 to i - 1: part 0 gets the range -1..-1 and has to hang on
    // the player, while part 3 may also use 0, 1 or 2.
    void readParts(const Value& parts) {
        requireArray(parts, "parts", ProjectLoader::kMaxParts);
        for (rapidjson::SizeType i = 0; i < parts.Size(); ++i) {
            std::string where = element("parts", i);
            const Value& v = requireObject(parts[i], where);
            PartDef part;
            part.name = readName(require(v, "name", where), member(where, "name"));
            if (partIndex_.count(part.name))
                refuse(member(where, "name"), "duplicate part \"" + part.name + "\"");
            // A parent comes before its children, so the parts form a tree.
            part.parent =
                readInt(require(v, "parent", where), member(where, "parent"), -1, static_cast<int>(i) - 1);
            if (const Value* cell = find(v, "cell")) part.cell = readCell(*cell, member(where, "cell"));
            partIndex_.emplace(part.name, static_cast<int>(i));
            project.parts.push_back(std::move(part));
        }
    }

    void readAnimations(const Value& animations) {
        requireArray(animations, "animations", ProjectLoader::kMaxAnimations);
        std::set<std::string> names;
        for (rapidjson::SizeType i = 0; i < animations.Size(); ++i) {
            std::string where = element("animations", i);
            AnimationData animation = readAnimation(animations[i], where);
            // findAnimation() returns the first match, so a second animation of the same name
            // could never be reached.
            if (!names.insert(animation.name).second) {
                refuse(member(where, "name"), "duplicate animation \"" + animation.name + "\"");
            }
            project.animations.push_back(std::move(animation));
        }
    }

    AnimationData readAnimation(const Value& v, const std::string& where) {
        requireObject(v, where);
        AnimationData a;
        a.name = readName(require(v, "name", where), member(where, "name"));
        a.frameCount = readInt(require(v, "frameCount", where), member(where, "frameCount"), 1,
                               ProjectLoader::kMaxFrameCount);
        a.fps = readNumber(require(v, "fps", where), member(where, "fps"), 0.0, ProjectLoader::kMaxFps);
        // The range above admits 0, and a tiny positive double can become 0 when narrowed to
        // float; both are refused here.
        if (a.fps <= 0.0f) refuse(member(where, "fps"), "must be above 0");
        if (const Value* keys = find(v, "keys")) {
            forEachMember(*keys, member(where, "keys"), ProjectLoader::kMaxParts,
                          [&](const std::string& part, const Value& tracks, const std::string& at) {
                              // Member names are distinct and map to distinct indices, so a part
                              // gets at most one entry in a.tracks.
                              auto it = partIndex_.find(part);
                              if (it == partIndex_.end()) refuse(at, "no part \"" + part + "\"");
                              a.tracks.emplace_back(it->second, readTracks(tracks, at, a.frameCount));
                          });
            // The file may list parts in any order, but poseAt() searches this list by index and
            // needs it ascending.
            std::sort(a.tracks.begin(), a.tracks.end(),
                      [](const auto& x, const auto& y) { return x.first < y.first; });
        }
        if (const Value* records = find(v, "userData")) readUserData(*records, member(where, "userData"), a);
        return a;
    }

    // Walks one key list: each key an object with an increasing "frame" inside the animation.
    template <typename Key, typename Fill>
    std::vector<Key> readKeys(const Value& tracks, const char* name, const std::string& where, int frameCount,
                              Fill fill) {
        std::vector<Key> keys;
        const Value* list = find(tracks, name);
        // A missing list is an empty track, which leaves the part at its rest value.
        if (!list) return keys;
        std::string at = member(where, name);
        // Frames strictly increase within 0..frameCount - 1, so a valid list can't hold more than
        // frameCount keys.
        requireArray(*list, at, static_cast<size_t>(frameCount));
        for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
            std::string keyAt = element(at, i);
            const Value& k = requireObject((*list)[i], keyAt);
            Key key;
            key.frame = readInt(require(k, "frame", keyAt), member(keyAt, "frame"), 0, frameCount - 1);
            // After keys at 4 and 9, another at 9 is refused like one at 7: equal frames would
            // give one frame two values, and a step back would break the binary searches over the
            // keys.
            if (!keys.empty() && key.frame <= keys.back().frame)
                refuse(member(keyAt, "frame"), "frames must increase");
            // The frame is already checked; fill adds only the members special to this track.
            fill(k, keyAt, key);
            keys.push_back(std::move(key));
        }
        return keys;
    }

    PartTracks readTracks(const Value& v, const std::string& where, int frames) {
        requireObject(v, where);
        const double c = ProjectLoader::kMaxCoordinate;
        // Position and scale share this reader and its limits, so a scale may be negative.
        auto xy = [c](const Value& k, const std::string& at, Vec2Key& key) {
            key.x = readNumber(require(k, "x", at), member(at, "x"), -c, c);
            key.y = readNumber(require(k, "y", at), member(at, "y"), -c, c);
        };
        PartTracks t;
        t.position = readKeys<Vec2Key>(v, "position", where, frames, xy);
        t.scale = readKeys<Vec2Key>(v, "scale", where, frames, xy);
        t.rotation = readKeys<FloatKey>(
            v, "rotation", where, frames, [c](const Value& k, const std::string& at, FloatKey& key) {
                key.value = readNumber(require(k, "angle", at), member(at, "angle"), -c, c);
            });
        t.opacity = readKeys<FloatKey>(
            v, "opacity", where, frames, [](const Value& k, const std::string& at, FloatKey& key) {
                key.value = readNumber(require(k, "value", at), member(at, "value"), 0.0, 255.0);
            });
        t.visible = readKeys<BoolKey>(v, "visible", where, frames,
                                      [](const Value& k, const std::string& at, BoolKey& key) {
                                          key.value = readBool(require(k, "value", at), member(at, "value"));
                                      });
        t.cell = readKeys<CellKey>(
            v, "cell", where, frames,
            [this](const Value& k, const std::string& at, CellKey& key) { key.cell = readCell(k, at); });
        return t;
    }

    void readUserData(const Value& records, const std::string& where, AnimationData& a) {
        requireArray(records, where, ProjectLoader::kMaxUserDataPerAnimation);
        for (rapidjson::SizeType i = 0; i < records.Size(); ++i) {
            std::string at = element(where, i);
            const Value& r = requireObject(records[i], at);
            UserData record;
            record.frame = readInt(require(r, "frame", at), member(at, "frame"), 0, a.frameCount - 1);
            if (const Value* integer = find(r, "integer")) {
                if (!integer->IsInt()) refuse(member(at, "integer"), "expected a 32-bit integer");
                // The flags keep a stored 0 or an empty text apart from an absent member.
                record.hasInteger = true;
                record.integer = integer->GetInt();
            }
            if (const Value* text = find(r, "text")) {
                if (!text->IsString()) refuse(member(at, "text"), "expected a string");
                if (text->GetStringLength() > ProjectLoader::kMaxNameLength)
                    refuse(member(at, "text"), "text too long");
                record.hasText = true;
                record.text.assign(text->GetString(), text->GetStringLength());
            }
            a.userData.push_back(std::move(record));
        }
        // Records need not come sorted by frame. The stable sort keeps file order within a frame:
        // frames 5, 2, 5 become 2, the first 5, the second 5.
        std::stable_sort(a.userData.begin(), a.userData.end(),
                         [](const UserData& x, const UserData& y) { return x.frame < y.frame; });
    }
};

}  // namespace

std::shared_ptr<const ProjectData> ProjectLoader::parse(std::string_view text, std::string* error) {
    // The caller may pass a null error; on success *error is left untouched.
    auto fail = [error](std::string why) -> std::shared_ptr<const ProjectData> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (text.size() > kMaxBytes) return fail("file larger than " + std::to_string(kMaxBytes) + " bytes");
    // Encoding is validated while parsing, so the strings the Reader copies are well-formed UTF-8.
    rapidjson::Document doc;
    // Iterative parsing keeps deep nesting off the stack.
    doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag>(text.data(),
                                                                                      text.size());
    if (doc.HasParseError()) {
        return fail(std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) +
                    " at offset " + std::to_string(doc.GetErrorOffset()) + ")");
    }
    // Only Refused is caught; another exception, such as a failed allocation, passes on to the
    // caller.
    try {
        Reader reader;
        reader.read(doc);
        // The Reader copied the strings it kept, so nothing in the project points into doc or
        // text.
        return std::make_shared<const ProjectData>(std::move(reader.project));
    } catch (const Refused& refused) {
        return fail(refused.what());
    }
}

}  // namespace ss
