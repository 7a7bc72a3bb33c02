/*
 * Hands out one shared texture per picture, reading only the PNG header to learn its size. A
 * request is resolved to a full path, looked up under that key, and on a miss a texture is built
 * and stored. The map's RefPtr keeps a texture alive, so the raw pointers handed out last only
 * while the cache or another holder keeps a reference.
 */
#include "engine/scene/TextureCache.h"

#include <cstdio>
#include <limits>

#include "engine/base/Log.h"
#include "engine/scene/PngHeader.h"
#include "engine/system/FileUtils.h"

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache instance;
    return &instance;
}

std::string TextureCache::keyFor(const std::string& path) const {
    std::string full = path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
    return full.empty() ? path : full;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    std::string full = path.empty() ? std::string() : FileUtils::getInstance()->fullPathForFilename(path);
    std::string key = full.empty() ? path : full;
    auto found = textures_.find(key);
    if (found != textures_.end()) return found->second.get();

    bool resolved = !full.empty();
    std::optional<PngHeader::Info> header = resolved ? PngHeader::readFile(key) : std::nullopt;
    constexpr uint32_t kIntMax = static_cast<uint32_t>(std::numeric_limits<int>::max());
    // Dimensions above the int range would not survive the casts below, so such a header counts as
    // unreadable.
    bool usable = header && header->width <= kIntMax && header->height <= kIntMax;
    int wide = usable ? static_cast<int>(header->width) : Texture2D::kStandInPixels;
    int high = usable ? static_cast<int>(header->height) : Texture2D::kStandInPixels;
    if (!usable) {
        log("TextureCache: %s picture \"%s\"; using a %dx%d stand-in", resolved ? "unreadable" : "missing",
            path.c_str(), wide, high);
    }
    RefPtr<Texture2D> texture(new Texture2D());
    texture->release();  // the RefPtr holds the only reference
    texture->initWithImageInfo(key, wide, high, usable);
    // Taken before the move, which empties `texture`.
    Texture2D* raw = texture.get();
    textures_.emplace(key, std::move(texture));
    return raw;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto found = textures_.find(key);
    // The exact key is tried first, which spares the file lookup when the caller already has the
    // resolved path.
    if (found == textures_.end()) found = textures_.find(keyFor(key));
    return found == textures_.end() ? nullptr : found->second.get();
}

// Finds the entry by pointer, since a texture may be asked for under several names. Dropping the
// cache's reference destroys the texture if nobody else holds one.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.get() == texture) {
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    if (textures_.erase(key) == 0) textures_.erase(keyFor(key));
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference. erase returns the next entry, so the loop
        // must not advance past it again.
        it = it->second->getReferenceCount() == 1 ? textures_.erase(it) : std::next(it);
    }
}

void TextureCache::removeAllTextures() {
    textures_.clear();
}

std::string TextureCache::getCachedTextureInfo() const {
    std::string out;
    size_t totalBytes = 0;
    char line[128];
    for (const auto& [key, texture] : textures_) {
        size_t bytes = texture->getMemoryBytes();
        totalBytes += bytes;
        std::snprintf(line, sizeof line, " rc=%u %d x %d => %zu KB\n", texture->getReferenceCount(),
                      texture->getPixelsWide(), texture->getPixelsHigh(), bytes / 1024);
        // The key is joined outside the fixed buffer, so a long path is not cut.
        out += "\"" + key + "\"" + line;
    }
    std::snprintf(line, sizeof line, "TextureCache: %zu textures, %zu KB (%.2f MB)\n", textures_.size(),
                  totalBytes / 1024, static_cast<double>(totalBytes) / (1024.0 * 1024.0));
    out += line;
    return out;
}

}  // namespace engine
