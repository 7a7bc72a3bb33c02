#pragma once
// What a launched game leaves behind, let go before the test's driver goes: the game's server client and
// its transport, and the scenes the scene manager holds, freed while the engine they were made in still
// runs (left to the next test, they were freed inside that test's engine).
#include "Util/SceneManager.h"
#include "engine/scene/Scene.h"
#include "net/ServerApiCalls.h"
#include "net/ServerCommunication.h"

namespace testsupport {

inline void releaseGame() {
    ServerApiCalls::destroyInstance();
    ServerCommunication::destroyInstance();
    SceneManager* scenes = SceneManager::getInstance();
    for (engine::Scene* scene : scenes->sceneStack) scene->release();
    scenes->sceneStack.clear();
    scenes->currentSceneId = 0;
}

}  // namespace testsupport
