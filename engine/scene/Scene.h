#pragma once
// The root of a screen's tree: design-sized, with the default camera as its first child, so the first
// layer added at z-order 0 is child 1. Owned by the director's stack (and whoever retains it).
// Main thread only.
#include "engine/scene/Node.h"

namespace engine {

class Camera;

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    Camera* getDefaultCamera() const { return defaultCamera_; }

private:
    Camera* defaultCamera_ = nullptr;
};

}  // namespace engine
