#pragma once
// A picture the engine knows by name and pixel size. Nothing is decoded or uploaded: the size comes
// from the PNG header, or is the stand-in size when the picture cannot be read. Shared by reference
// counting (the texture cache holds one reference). Main thread only.
#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D : public Ref {
public:
    // Pixel size of the stand-in for a missing or unreadable picture.
    static constexpr int kStandInPixels = 64;

    Texture2D() = default;

    // `name` is the key it is known by; `hasImage` is false for a stand-in.
    bool initWithImageInfo(const std::string& name, int pixelsWide, int pixelsHigh, bool hasImage);

    const std::string& getPath() const { return path_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    Size getContentSizeInPixels() const {
        return {static_cast<float>(pixelsWide_), static_cast<float>(pixelsHigh_)};
    }
    // The pixel size over the director's content scale factor.
    Size getContentSize() const;
    // False when this texture stands in for a picture that could not be read.
    bool hasImage() const { return hasImage_; }

    // Sampling filters: recorded only.
    void setAliasTexParameters() { antiAlias_ = false; }
    void setAntiAliasTexParameters() { antiAlias_ = true; }
    bool isAntiAlias() const { return antiAlias_; }

    // 32 bits per pixel.
    size_t getMemoryBytes() const {
        return static_cast<size_t>(pixelsWide_) * static_cast<size_t>(pixelsHigh_) * 4;
    }

private:
    std::string path_;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    bool hasImage_ = false;
    bool antiAlias_ = true;
};

}  // namespace engine
