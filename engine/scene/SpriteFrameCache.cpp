/*
 * Keeps sprite frames by name and remembers which names came from which sheet. The three ways to
 * add a sheet share one loader, which resolves the path, parses the list, finds the texture and
 * registers each frame under its name and aliases. Sheets are keyed by full path, so a sheet
 * already recorded is not read twice. Frames are shared by reference count, so one removed here
 * lives on while something else holds it.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/scene/SpriteSheetReader.h"
#include "engine/scene/TextureCache.h"
#include "engine/system/FileUtils.h"
#include "engine/system/PropertyList.h"

namespace engine {

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache instance;
    return &instance;
}

// Gives the same key as loadSheet, which records full paths. A file that cannot be found falls
// back to the name as given, so the lookup simply misses.
std::string SpriteFrameCache::sheetKey(const std::string& plist) const {
    std::string full = FileUtils::getInstance()->fullPathForFilename(plist);
    return full.empty() ? plist : full;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    loadSheet(plist, nullptr, "");
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    loadSheet(plist, nullptr, textureFileName);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    loadSheet(plist, texture, "");
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return loadedSheets_.count(sheetKey(plist)) != 0;
}

void SpriteFrameCache::loadSheet(const std::string& plist, Texture2D* texture,
                                 const std::string& textureFileName) {
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plist);
    if (full.empty()) {
        log("SpriteFrameCache: missing sprite sheet \"%s\"", plist.c_str());
        return;
    }
    // Checked before reading, so a repeated request costs only the path lookup. A texture passed
    // with the repeat has no effect.
    if (loadedSheets_.count(full)) return;
    std::string text = files->getStringFromFile(full);
    Variant root;
    std::string error;
    SpriteSheetReader::Sheet sheet;
    // The tests run in this order because the root may be read as a map only once its type is
    // known. A root of another type sets no message, hence the default text below. Failing here
    // leaves the sheet unrecorded, so a later call tries again.
    if (!PropertyList::read(text, root, error) || root.getType() != Variant::Type::MAP ||
        !SpriteSheetReader::read(root.asVariantMap(), sheet, error)) {
        if (error.empty()) error = "the root is not a dictionary";
        log("SpriteFrameCache: malformed sprite sheet \"%s\": %s", plist.c_str(), error.c_str());
        return;
    }
    if (!texture) {
        // Pictures are named relative to the sheet's folder as it was asked for, so the search paths apply.
        std::string folder = plist.substr(0, plist.rfind('/') + 1);
        // The caller's picture name wins and is used as given, then the sheet's own, then the
        // sheet's name with .png. For "ui/menu.plist" the folder is "ui/" and the last choice is
        // "ui/menu.png". Without a slash, rfind gives npos, and npos + 1 wraps to 0, so the folder
        // is empty.
        std::string picture = !textureFileName.empty()         ? textureFileName
                              : !sheet.textureFileName.empty() ? folder + sheet.textureFileName
                                                               : plist.substr(0, plist.rfind('.')) + ".png";
        texture = TextureCache::getInstance()->addImage(picture);
    }
    if (sheet.skippedFrames > 0) {
        log("SpriteFrameCache: sprite sheet \"%s\": %zu malformed frames skipped", plist.c_str(),
            sheet.skippedFrames);
    }
    // Indexing creates the entry, which marks the sheet as loaded even if it holds no frames.
    std::set<std::string>& names = loadedSheets_[full];
    for (const SpriteSheetReader::Frame& f : sheet.frames) {
        RefPtr<SpriteFrame> frame(new SpriteFrame());
        frame->release();  // the RefPtr holds the only reference
        frame->initWithTextureInPixels(texture, f.rect, f.rotated, f.offset, f.sourceSize);
        addSpriteFrame(frame.get(), f.name);
        names.insert(f.name);
        for (const std::string& alias : f.aliases) {
            // Aliases point to the same frame object, not to copies, so the frame keeps its main
            // name and gains one reference per extra entry.
            addSpriteFrame(frame.get(), alias);
            names.insert(alias);
        }
    }
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Only the first name sticks, so registering a named frame again under an alias does not
    // rename it.
    if (frame->getName().empty()) frame->setName(name);
    // A name already in use is taken over by the new frame, and the map lets go of the old one.
    frames_[name] = frame;
}

// The pointer is borrowed: a caller that keeps it past the removal of the entry must retain the
// frame.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    return found == frames_.end() ? nullptr : found->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    frames_.erase(name);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto sheet = loadedSheets_.find(sheetKey(plist));
    if (sheet == loadedSheets_.end()) return;
    // The sheet's record goes last, because the loop reads its names. Once it is gone, the sheet
    // can be loaded again.
    for (const std::string& name : sheet->second) frames_.erase(name);
    loadedSheets_.erase(sheet);
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // Erasing invalidates the iterator, so the loop continues from the one erase returns.
        it = it->second->getTexture() == texture ? frames_.erase(it) : std::next(it);
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    // A frame shared by aliases is held once per name; it is unused when only those names hold it.
    std::map<const SpriteFrame*, uint32_t> holds;
    // A frame with a name and two aliases is held 3 times here. A reference count of 3 means
    // nobody else has it; a sprite showing it would make the count 4.
    for (const auto& [name, frame] : frames_) ++holds[frame.get()];
    // Names are gathered first and erased afterwards. Erasing inside the loop would lower the
    // count to 2 while the tally stayed at 3, and the other aliases would wrongly look used.
    std::vector<std::string> unused;
    for (const auto& [name, frame] : frames_) {
        if (frame->getReferenceCount() == holds[frame.get()]) unused.push_back(name);
    }
    for (const std::string& name : unused) frames_.erase(name);
}

// Both maps are cleared together; if the sheet records stayed, loadSheet would skip those sheets
// and their frames could not come back.
void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    loadedSheets_.clear();
}

}  // namespace engine
