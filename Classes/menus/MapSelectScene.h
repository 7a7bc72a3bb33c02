#pragma once
// A stand-in map choice screen that no scene id and no screen leads to: a black-to-orange gradient, its
// name in the middle and the header and footer bar over it; it takes every touch and does nothing with
// it. Owned by its engine scene; main thread only.
#include <memory>
#include <string>

#include "engine/base/RefPtr.h"
#include "ui/MultiResolutionLayer.h"

namespace engine {
class Label;
class Scene;
}  // namespace engine
class WorldHeaderFooter;

class MapSelectScene : public MultiResolutionLayer {
public:
    static constexpr const char* kTitle = "MapSelectScene Scene";
    static constexpr const char* kFont = "fonts/Marker Felt.ttf";
    static constexpr float kTitleSize = 48.0f;

    static engine::Scene* createScene();
    ~MapSelectScene() override;
    bool init() override;
    void update(float dt) override;
    std::string getDescription() const override { return "MapSelectScene"; }

    engine::Label* getTitle() const { return title; }
    WorldHeaderFooter* getHeaderFooter() const { return headerFooter.get(); }

private:
    engine::Label* title = nullptr;
    std::unique_ptr<WorldHeaderFooter> headerFooter;
};
