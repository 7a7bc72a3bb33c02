#pragma once
// Stand-in for a scene class a later issue builds (docs/PLACEHOLDERS.md): createScene() gives an engine
// scene whose main layer, its second child after the default camera, is an empty T. Main thread only.
#include <string>

#include "engine/scene/Scene.h"
#include "ui/MultiResolutionLayer.h"

template <typename T>
class PlaceholderScene : public MultiResolutionLayer {
public:
    static engine::Scene* createScene() {
        engine::Scene* scene = engine::Scene::create();
        T* layer = engine::createAutoreleased<T>();
        if (!scene || !layer) return nullptr;
        scene->addChild(layer);
        return scene;
    }
    // The placeholder's own class name, as the real scene will report it.
    std::string getDescription() const override { return engine::Node::getDescription(); }
};
