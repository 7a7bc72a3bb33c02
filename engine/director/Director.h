#pragma once
// The director: the scene stack, the frame loop and the engine-wide services (scheduler, action
// manager, event dispatcher, touch queue, view). One per process, reached through getInstance().
// Main thread only.
//
// Scene changes are deferred: run, push, pop, pop-to-root and replace change the stack at once but
// the running scene switches in the frame's scene-change phase, after every callback of the frame, so
// the code that asked finishes on live objects; a scene taken off the stack stays alive until then.
// replaceScene replaces the whole stack (the new scene becomes its only entry); a transition given to
// replaceScene replaces the whole stack with the incoming scene when it ends.
//
// Frame order (mainLoop): main-thread queue, queued touches, scheduler (updates, timers, then the
// action manager), pending scene change, visit, autorelease pool.
#include <cstdint>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/input/TouchQueue.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;

class Director {
public:
    enum class Projection { _2D, _3D, DEFAULT };

    // The frame interval at 60 frames per second (single precision).
    static constexpr float DEFAULT_ANIMATION_INTERVAL = 1.0f / 60.0f;

    static Director* getInstance();

    // --- Scene stack ------------------------------------------------------------------------------
    void runWithScene(Scene* scene);
    // The new scene goes on top; the ones below stay alive, stop running and keep their state.
    void pushScene(Scene* scene);
    // Pops the top scene; popping the only scene does nothing (logged).
    void popScene();
    // Pops every scene above the bottom one.
    void popToRootScene();
    // The whole stack is replaced by `scene` (which may be a transition).
    void replaceScene(Scene* scene);
    // The scene currently running (the outgoing one until the scene-change phase).
    Scene* getRunningScene() const { return runningScene_.get(); }
    // Top of the stack: the scene that runs after the next scene-change phase.
    Scene* getNextScene() const;
    size_t getScenesStackSize() const { return stack_.size(); }
    Scene* getSceneAt(size_t index) const;
    bool isSendCleanupToScene() const { return sendCleanupToScene_; }

    // --- Services ---------------------------------------------------------------------------------
    Scheduler* getScheduler() const { return scheduler_; }
    ActionManager* getActionManager() const { return actionManager_; }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
    TouchQueue& getTouchQueue() { return touchQueue_; }

    // --- View -------------------------------------------------------------------------------------
    GLView* getOpenGLView() const { return view_.get(); }
    void setOpenGLView(GLView* view);
    // The design resolution (the frame size until one is set; the default frame size without a view).
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getContentScaleFactor() const { return contentScaleFactor_; }
    void setContentScaleFactor(float factor) { contentScaleFactor_ = factor; }

    // --- Frame loop -------------------------------------------------------------------------------
    void setAnimationInterval(float interval) { animationInterval_ = interval; }
    float getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool display) { displayStats_ = display; }
    bool isDisplayStats() const { return displayStats_; }
    void setProjection(Projection projection) { projection_ = projection; }
    Projection getProjection() const { return projection_; }
    void setDepthTest(bool on) { depthTest_ = on; }
    bool isDepthTest() const { return depthTest_; }
    // While stopped, mainLoop does nothing at all (the application is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    // One frame of `dt` seconds (see the frame order above).
    void mainLoop(float dt);
    // One frame of the animation interval.
    void mainLoop() { mainLoop(animationInterval_); }
    uint64_t getTotalFrames() const { return totalFrames_; }
    float getDeltaTime() const { return deltaTime_; }
    // Seconds of frame time since the start (sum of the frames' dt).
    double getTotalTime() const { return totalTime_; }

    // Ends the director after the current frame: every scene exits and is released.
    void end() { endRequested_ = true; }
    bool hasEnded() const { return ended_; }

    // Back to the state at start: no scenes, nothing scheduled, no listeners, no queued touches or
    // main-thread tasks, an empty autorelease pool, no view and default settings. Not from inside a
    // frame. Tests call it between cases.
    void reset();

private:
    Director();
    void applySceneChange();
    void purgeScenes();

    Scheduler* scheduler_;
    ActionManager* actionManager_;
    EventDispatcher* eventDispatcher_;
    TouchQueue touchQueue_;
    RefPtr<GLView> view_;

    std::vector<RefPtr<Scene>> stack_;
    // Taken off the stack this frame; alive until the scene-change phase.
    std::vector<RefPtr<Scene>> dropped_;
    RefPtr<Scene> runningScene_;
    bool sendCleanupToScene_ = false;

    float animationInterval_ = DEFAULT_ANIMATION_INTERVAL;
    float contentScaleFactor_ = 1.0f;
    bool displayStats_ = false;
    Projection projection_ = Projection::DEFAULT;
    bool depthTest_ = false;
    bool animating_ = true;
    bool inFrame_ = false;
    bool endRequested_ = false;
    bool ended_ = false;
    uint64_t totalFrames_ = 0;
    float deltaTime_ = 0.0f;
    double totalTime_ = 0.0;
};

}  // namespace engine
