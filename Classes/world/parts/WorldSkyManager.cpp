/*
 * Fades the sky between two palettes by one step a frame. init puts the clouds and the gradient
 * into the world layer at the dusty end; update then compares the bush rate with level_, sets at
 * most one of rising_ and falling_, and lets that flag move the colours and both alphas before the
 * clouds get theirs. Level, colours and alphas have to move together, as the colours are not
 * computed from the level. The gradient is held by a plain pointer, so update needs the world
 * layer alive, or reset called first.
 */
#include "world/parts/WorldSkyManager.h"

#include <algorithm>

#include "engine/director/Director.h"
#include "engine/scene/LayerColor.h"

namespace {

uint8_t byteOf(float component) {
    return static_cast<uint8_t>(std::clamp(component, 0.0f, 255.0f));
}

}  // namespace

WorldSkyManager* WorldSkyManager::getInstance() {
    static WorldSkyManager* instance = new WorldSkyManager();
    return instance;
}

void WorldSkyManager::reset() {
    cloud1_ = nullptr;
    cloud2_ = nullptr;
    gradient_ = nullptr;
}

bool WorldSkyManager::init(engine::Node* worldLayer) {
    if (worldLayer == nullptr) return false;
    cloud1Alpha_ = 0.0f;
    cloud2Alpha_ = 255.0f;
    cloud1_ = engine::createAutoreleased<WorldSkyCloud>(worldLayer, 1);
    if (cloud1_) cloud1_->setAlpha(0);
    cloud2_ = engine::createAutoreleased<WorldSkyCloud>(worldLayer, 2);
    if (cloud2_) cloud2_->setAlpha(255);
    createSky(worldLayer, kBase);
    rising_ = false;
    falling_ = false;
    level_ = 0.0f;
    frameTime_ = 0.0f;
    return true;
}

void WorldSkyManager::createSky(engine::Node* worldLayer, const skyParam& palette) {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    colors_ = palette;
    gradient_ = engine::LayerGradient::create(
        engine::Color4B(byteOf(palette[0]), byteOf(palette[1]), byteOf(palette[2]), 255),
        engine::Color4B(byteOf(palette[3]), byteOf(palette[4]), byteOf(palette[5]), 255));
    gradient_->setContentSize(engine::Size(visible.width, visible.height + 100.0f));
    gradient_->setPosition(0.0f, 0.0f);
    worldLayer->addChild(gradient_, kGradientZ);
    gradient_->setGlobalZOrder(static_cast<float>(kGradientZ));
}

float WorldSkyManager::numParthUpDown(float x, int from, int to) {
    if (from == to) return x;
    // The span keeps its sign, so one test serves both directions: from 113 to 0 the step is
    // -1.13, the first result 111.87, and rest is -111.87 / -113, about 0.99. Passing the end
    // turns rest negative, which returns the end.
    const float span = static_cast<float>(to - from);
    const float next = x + span / 100.0f;
    // A hundred single-precision steps fall a rounding short of the end; land on it.
    const float rest = (static_cast<float>(to) - next) / span;
    return rest < 1e-4f ? static_cast<float>(to) : next;
}

void WorldSkyManager::goingToSunny(int bushRate) {
    rising_ = static_cast<float>(bushRate) > level_;
    if (rising_) level_ += 1.0f;
}

void WorldSkyManager::goingToRough(int bushRate) {
    falling_ = static_cast<float>(bushRate) < level_;
    if (falling_) level_ -= 1.0f;
}

void WorldSkyManager::colorChangeUpdate() {
    if (rising_) {
        for (size_t i = 0; i < colors_.size(); ++i)
            colors_[i] = numParthUpDown(colors_[i], static_cast<int>(kBase[i]), static_cast<int>(kTarget[i]));
        cloud1Alpha_ = numParthUpDown(cloud1Alpha_, 0, 255);
        cloud2Alpha_ = numParthUpDown(cloud2Alpha_, 255, 0);
    } else if (falling_) {
        for (size_t i = 0; i < colors_.size(); ++i)
            colors_[i] = numParthUpDown(colors_[i], static_cast<int>(kTarget[i]), static_cast<int>(kBase[i]));
        cloud1Alpha_ = numParthUpDown(cloud1Alpha_, 255, 0);
        cloud2Alpha_ = numParthUpDown(cloud2Alpha_, 0, 255);
    }
    if (gradient_) {
        gradient_->setStartColor(engine::Color3B(byteOf(colors_[0]), byteOf(colors_[1]), byteOf(colors_[2])));
        gradient_->setEndColor(engine::Color3B(byteOf(colors_[3]), byteOf(colors_[4]), byteOf(colors_[5])));
    }
}

void WorldSkyManager::update(float dt, int bushRate) {
    frameTime_ = dt;
    goingToSunny(bushRate);
    // This cannot undo a rise made just before: the level moves in whole points, so a rate above
    // level 49 is at least 50 and not below the new level of 50.
    goingToRough(bushRate);
    colorChangeUpdate();
    if (cloud2_) cloud2_->setAlpha(static_cast<int>(cloud2Alpha_));
    if (cloud1_) cloud1_->setAlpha(static_cast<int>(cloud1Alpha_));
}
