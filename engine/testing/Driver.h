#pragma once
// The headless driver for tests and the host: builds an application, runs its launch callback, steps
// frames of 1/60 s on a virtual clock, injects touches at design coordinates, finds nodes and reads
// what the screen shows. One driver at a time; it resets the engine when created and when destroyed,
// so each test starts clean. Main thread only.
//
// Touches behave like fingers on the device: a touch that begins outside the frame is never delivered,
// and a finger that is down and slides past the frame's edge stays on that edge. The node taps fail the
// running test (through the failure hook) instead of tapping when no finger could reach the node.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/input/TouchQueue.h"

namespace engine {
class Application;
class Node;
class Scene;
}  // namespace engine

namespace engine::testing {

// Where a test step was written. As a default argument it takes the caller's file and line (with gcc and
// clang alike, which std::source_location does not yet do for every library).
struct CallSite {
    CallSite(const char* file = __builtin_FILE(), int line = __builtin_LINE()) : file(file), line(line) {}
    const char* file;
    int line;
};

class Driver {
public:
    struct Options {
        // The view's frame size (pixels) when the application creates no view of its own.
        Size frameSize = {750.0f, 1334.0f};
        // Design resolution set on that view (NO_BORDER) unless the application sets its own; ZERO: none.
        Size designSize = Size::ZERO;
        // Seconds per stepped frame.
        float frameInterval = 1.0f / 60.0f;
        // Wall clock pinned to a virtual one that starts here and advances with the frames (0: the
        // system clock is left alone).
        int64_t virtualClockStartNanos = 1'700'000'000'000'000'000;
        // Keep log lines off stderr (they are still captured).
        bool quietLog = true;
    };

    Driver();
    explicit Driver(const Options& options);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Takes the application, installs a headless view and runs its launch callback; returns its result.
    bool launch(std::unique_ptr<Application> app);
    template <typename App, typename... Args>
    App* launch(Args&&... args) {
        auto app = std::make_unique<App>(std::forward<Args>(args)...);
        App* raw = app.get();
        return launch(std::move(app)) ? raw : nullptr;
    }
    // Without an application: installs the view and runs `scene` as the first scene.
    void runScene(Scene* scene);
    Application* getApplication() const { return app_.get(); }

    // --- Frames -----------------------------------------------------------------------------------
    void step(int frames = 1);
    // Steps until `condition` holds (checked before each frame); false when it still does not hold
    // after maxFrames frames or maxRealTime of real time.
    bool runUntil(const std::function<bool()>& condition, int maxFrames,
                  std::chrono::milliseconds maxRealTime = std::chrono::seconds(20));
    // Seconds of virtual time stepped so far.
    double getTime() const;
    uint64_t getFrames() const;
    void enterBackground();
    void enterForeground();

    // --- Touches (design coordinates) ---------------------------------------------------------------
    // Each queues one phase and steps one frame, so listeners have run when the call returns.
    void press(const Vec2& location, int id = 0, float force = 0.0f);
    void move(const Vec2& location, int id = 0, float force = 0.0f);
    void release(const Vec2& location, int id = 0);
    void cancel(int id = 0);
    // Press and release at the same place (two frames).
    void tap(const Vec2& location, int id = 0);
    // Taps (or presses) at the centre of the node's box in world space, as a finger would: when the node
    // or an ancestor is hidden, the node is not on the running scene, the centre lies outside the frame
    // (or outside a clipping ancestor), or a touch-enabled widget drawn above the node covers the centre,
    // nothing is touched and the failure hook reports the node, its rectangle and the node on top, at the
    // caller's place. Returns whether it touched.
    bool tapNode(const Node* node, int id = 0, CallSite where = {});
    bool pressNode(const Node* node, int id = 0, CallSite where = {});
    // Why a finger at the node's centre would not reach it; empty when it would.
    std::string whyUnreachable(const Node* node) const;
    // Several fingers in one event.
    void pressAll(const std::vector<TouchPoint>& points);
    void moveAll(const std::vector<TouchPoint>& points);
    void releaseAll(const std::vector<TouchPoint>& points);
    void cancelAll(const std::vector<TouchPoint>& points);
    // The drag from `from` to `to` in `steps` moves, one frame each, between a press and a release.
    void drag(const Vec2& from, const Vec2& to, int steps = 4, int id = 0);

    // --- Failures ------------------------------------------------------------------------------------
    // Receives the steps no finger could take. Tests install one that fails the running test; without a
    // hook the message goes to stderr and the program aborts, so no run goes on past a tap that did not
    // happen. The hook outlives drivers (it is process-wide).
    using FailureHook = std::function<void(const std::string& message, const char* file, int line)>;
    static void setFailureHook(FailureHook hook);

    // --- Geometry ---------------------------------------------------------------------------------------
    // The frame (the device's screen) in design coordinates; ZERO before there is a view.
    static Rect getFrameRect();
    // The node's content rectangle in world (design) coordinates: the box around its four corners.
    static Rect worldRect(const Node* node);
    // The centre of that rectangle: where the node taps land.
    static Vec2 centreOf(const Node* node);
    // "Type \"name\"" for every node from the scene's child down to the node, joined by "/".
    static std::string pathOf(const Node* node);

    // --- Finding and reading --------------------------------------------------------------------------
    // The running scene (during a transition: the transition's incoming scene).
    Scene* getScene() const;
    // First node with this name, depth first in child order, from the scene (or `root`).
    Node* findByName(const std::string& name, const Node* root = nullptr) const;
    // "a/b/c": a direct child named a of the root, its direct child b, and so on.
    Node* findByPath(const std::string& path, const Node* root = nullptr) const;
    // Nodes whose getDescription() is `type`, depth first.
    std::vector<Node*> findAllByType(const std::string& type, const Node* root = nullptr) const;
    template <typename T>
    T* findFirst(const Node* root = nullptr) const {
        T* found = nullptr;
        visitAll(root, [&found](Node* node) {
            if (!found) found = dynamic_cast<T*>(node);
        });
        return found;
    }
    // What the node shows as text ("" when none).
    static std::string textOf(const Node* node);
    // One line per node, indented two spaces per level:
    //   Type "name" tag=3 pos=(x,y) size=(w,h) visible=1 opacity=255 [text="..."]
    std::string dumpScene(const Node* root = nullptr) const;
    static std::string dumpTree(const Node* root);

    // --- Log ------------------------------------------------------------------------------------------
    // Every log line since the driver started (it owns the log capture hook; lines from any thread).
    std::vector<std::string> getLogLines() const;
    bool hasLogLine(const std::string& line) const;
    void clearLog();

private:
    void installView();
    void fail(const std::string& message, const CallSite& where) const;
    // Points of a touch phase as the device reports them: outside the frame a began is dropped and the
    // other phases stay on the frame's edge.
    std::vector<TouchPoint> onFrame(EventTouch::EventCode phase, const std::vector<TouchPoint>& points) const;
    void queueAndStep(EventTouch::EventCode phase, const std::vector<TouchPoint>& points);
    void visitAll(const Node* root, const std::function<void(Node*)>& visitor) const;
    const Node* rootOr(const Node* root) const;

    Options options_;
    std::unique_ptr<Application> app_;
    struct LogSink;
    std::shared_ptr<LogSink> log_;
    std::shared_ptr<std::atomic<int64_t>> clockNanos_;
    uint64_t frames_ = 0;
    double time_ = 0.0;
};

}  // namespace engine::testing
