#pragma once
// Timed scene transitions, used with Director::replaceScene. A transition is a scene that shows the
// outgoing and the incoming scene for its duration and then hands over to the incoming one. Both
// scenes keep running during it; touches are off until it ends. Owned by the director's stack.
// Main thread only.
#include "engine/base/RefPtr.h"
#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    bool initWithDuration(float duration, Scene* inScene);

    Scene* getInScene() const { return inScene_.get(); }
    Scene* getOutScene() const { return outScene_.get(); }
    float getDuration() const { return duration_; }
    // Ends the transition: the incoming scene replaces it (at the next scene-change phase).
    void finish();

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit() override;

protected:
    // Starts the transition's own actions once both scenes are in place.
    virtual void startTransition() = 0;
    void hideOutShowIn();

    RefPtr<Scene> inScene_;
    RefPtr<Scene> outScene_;
    float duration_ = 0.0f;
};

// Fades to a colour over half the duration, then from it to the incoming scene.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color = Color3B::BLACK);
    bool initWithDuration(float duration, Scene* scene, const Color3B& color);
    const Color3B& getFadeColor() const { return color_; }
    // The colour layer between the scenes (opacity shows the fade's progress).
    Node* getFadeLayer() const { return fadeLayer_; }

protected:
    void startTransition() override;

private:
    Color3B color_ = Color3B::BLACK;
    Node* fadeLayer_ = nullptr;
};

// The incoming scene slides in from below the screen over the whole duration.
class TransitionMoveInB : public TransitionScene {
public:
    static TransitionMoveInB* create(float duration, Scene* scene);

protected:
    void startTransition() override;
};

}  // namespace engine
