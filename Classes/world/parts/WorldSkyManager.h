#pragma once
// The world's sky: a vertical colour gradient and two cloud layers behind the world, which turn from a
// dusty palette to a blue day, one cloud fading in as the other fades out, while the bush rate of the
// current block is above the sky's level, and back while it is below. The level moves one point a frame
// and the colours take one hundredth of their span each time it moves. Built into each world map's
// layer by init. A singleton created on first use and never destroyed; main thread only.
#include <array>

#include "engine/base/RefPtr.h"
#include "world/parts/WorldSkyCloud.h"

namespace engine {
class LayerGradient;
}

class WorldSkyManager {
public:
    // One palette: top red, green, blue, bottom red, green, blue.
    using skyParam = std::array<float, 6>;
    static constexpr skyParam kBase = {113, 97, 71, 198, 178, 108};
    static constexpr skyParam kTarget = {0, 114, 236, 255, 255, 255};
    static constexpr int kGradientZ = -1900;

    static WorldSkyManager* getInstance();

    bool init(engine::Node* worldLayer);
    void update(float dt, int bushRate);
    // x moved by a hundredth of the span from `from` towards `to`, never past `to`.
    static float numParthUpDown(float x, int from, int to);

    engine::LayerGradient* getGradient() const { return gradient_; }
    WorldSkyCloud* getCloud(int n) const { return n == 1 ? cloud1_.get() : cloud2_.get(); }
    float getLevel() const { return level_; }
    const skyParam& getColors() const { return colors_; }
    float getCloudAlpha(int n) const { return n == 1 ? cloud1Alpha_ : cloud2Alpha_; }
    bool isRising() const { return rising_; }
    bool isFalling() const { return falling_; }
    // Drops the sky (tests).
    void reset();

private:
    WorldSkyManager() = default;
    void createSky(engine::Node* worldLayer, const skyParam& palette);
    void goingToSunny(int bushRate);
    void goingToRough(int bushRate);
    void colorChangeUpdate();

    engine::RefPtr<WorldSkyCloud> cloud1_;
    engine::RefPtr<WorldSkyCloud> cloud2_;
    engine::LayerGradient* gradient_ = nullptr;
    bool rising_ = false;
    bool falling_ = false;
    float level_ = 0.0f;
    skyParam colors_ = kBase;
    float cloud1Alpha_ = 0.0f;
    float cloud2Alpha_ = 255.0f;
    float frameTime_ = 0.0f;
};
