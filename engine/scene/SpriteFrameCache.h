#pragma once
// The process-wide sprite-frame cache: frames by name, loaded from property-list sprite sheets (their
// picture from the metadata's textureFileName beside the sheet, else the sheet's name with ".png").
// A missing or malformed sheet adds nothing and logs one line. Main thread only.
#include <map>
#include <set>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads every frame of the sheet (a name looked up through the search paths); a sheet already
    // loaded is not read again. A frame name that is already cached is replaced.
    void addSpriteFramesWithFile(const std::string& plist);
    // The same with the picture given instead of the one the sheet names.
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // nullptr when no frame has that name (no log line: callers say what they wanted it for).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    size_t getSpriteFrameCount() const { return frames_.size(); }

    void removeSpriteFrameByName(const std::string& name);
    // The frames the sheet added (those still cached under its names) and its loaded mark.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Frames nobody but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();

private:
    SpriteFrameCache() = default;
    // The key a sheet is remembered under: its resolved path, else the name as given.
    std::string sheetKey(const std::string& plist) const;
    void loadSheet(const std::string& plist, Texture2D* texture, const std::string& textureFileName);

    std::map<std::string, RefPtr<SpriteFrame>> frames_;
    // Sheet key -> the frame names it added.
    std::map<std::string, std::set<std::string>> loadedSheets_;
};

}  // namespace engine
