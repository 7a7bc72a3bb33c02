#pragma once
// Every change of screen goes through here, by scene id (1 to 38): the factory of the scene classes, the
// stack of the scenes shown (mirroring the director's, one retained reference per entry, each tagged with
// its scene id) and the current scene id the whole program reads. A singleton created on first use and
// never destroyed; main thread only (isChanging is a plain re-entrancy flag, not a lock).
#include <functional>
#include <vector>

namespace engine {
class Scene;
}
class MultiResolutionLayer;

class SceneManager {
public:
    static constexpr int kFirstSceneId = 1;
    static constexpr int kLastSceneId = 38;

    enum ChangeMode { REPLACE = 0, POP = 1, POP_TO_ROOT = 2, GO_TO = 3 };
    enum TransitionKind { FADE_BLACK = 0, MOVE_IN_BOTTOM = 1 };

    // Makes the scene of an id; nullptr for an id without one.
    using SceneCreator = std::function<engine::Scene*(int id)>;

    static SceneManager* getInstance();

    // Runs the splash scene (id 1) as the first scene; a stack left from an earlier init is released.
    void init();
    // The factory: a new autoreleased scene for id, or nullptr outside 1 to 38.
    static engine::Scene* switchScene(int id);
    // The class name the factory uses for id ("" outside 1 to 38).
    static const char* getSceneClassName(int id);
    // Tests put scenes of their own behind the ids; an empty function restores switchScene.
    void setSceneCreator(SceneCreator creator);

    // Mode 0 replace, 1 pop, 2 pop to the root, 3 go to. Dropped while another change runs.
    void changeScene(int id, int mode);
    // Releases the whole stack and replaces it by scene id through a timed transition of `kind`.
    void replaceScene(int id, int kind, float seconds);
    // The main layer of the first stacked scene (from the bottom) tagged id, else of the bottom scene;
    // nullptr when the stack is empty.
    MultiResolutionLayer* getScene(int id) const;
    void addLoadCount();

    // Read directly by the rest of the program.
    int currentSceneId = 0;
    std::vector<engine::Scene*> sceneStack;
    int loadCountFloor = 0;
    int loadCount = 0;
    bool isChanging = false;

private:
    SceneManager() = default;
    ~SceneManager();

    engine::Scene* createScene(int id) const;
    // The scene for id tagged with it, or nullptr (logged) when id has none.
    engine::Scene* createTagged(int id, const char* operation) const;
    void replaceAll(int id);
    void goTo(int id);
    void push(engine::Scene* scene);
    void popTop();
    void releaseAll();
    int topTag() const;

    SceneCreator creator_;
};
