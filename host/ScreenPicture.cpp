/*
 * Draws a node through the renderer and writes the result as a PNG; writeScene only finds the
 * running scene and hands it to writeNode, so both share one failure path.
 */
#include "ScreenPicture.h"

#include <cstdio>

#include "engine/director/Director.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace ScreenPicture {

bool writeNode(const engine::Node* node, const std::string& path) {
    const engine::render::Image image = engine::render::Renderer::renderNode(node);
    // An empty image is refused before writePng is tried; both failures give the same message.
    if (image.empty() || !image.writePng(path)) {
        std::fprintf(stderr, "tarvessa: cannot write the screen's picture %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeScene(const std::string& path) {
    const engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) {
        std::fprintf(stderr, "tarvessa: no scene runs; no picture %s\n", path.c_str());
        return false;
    }
    return writeNode(scene, path);
}

}  // namespace ScreenPicture
