#pragma once
// The process-wide picture cache: one Texture2D per picture, keyed by its resolved path (or by the
// name asked for when the picture is missing). A missing or unreadable picture gives a stand-in of
// Texture2D::kStandInPixels square and one log line, never nullptr. Main thread only.
#include <map>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/scene/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();

    // The texture of the picture `path` (looked up through the search paths), loaded on first use.
    Texture2D* addImage(const std::string& path);
    // A cached texture by the name it was added with or its key; nullptr when not cached.
    Texture2D* getTextureForKey(const std::string& key) const;
    // The key `path` is cached under (its resolved path, or `path` itself when it does not resolve).
    std::string keyFor(const std::string& path) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    // Drops every texture nobody but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return textures_.size(); }

    // One line per texture in key order, "\"<key>\" rc=<references> <w> x <h> => <KB> KB", then
    // "TextureCache: <n> textures, <KB> KB (<MB> MB)". Lines end with "\n".
    std::string getCachedTextureInfo() const;

private:
    TextureCache() = default;

    std::map<std::string, RefPtr<Texture2D>> textures_;
};

}  // namespace engine
