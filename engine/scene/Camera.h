#pragma once
// The scene's default camera: the first child of every scene, looking at the whole design area with a
// 2D projection. Nothing is rendered, so it only holds its place in the tree. Owned by its scene.
// Main thread only.
#include "engine/scene/Node.h"

namespace engine {

class Camera : public Node {
public:
    static Camera* create();
    bool init() override;
};

}  // namespace engine
