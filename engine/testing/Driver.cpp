/*
 * Steers the engine singletons from test code: it queues touches on the director, runs its main
 * loop one frame at a time, and reads the node tree back. Touch calls pass through the same route:
 * onFrame filters the points, queueAndStep queues them, and step runs the frame and moves the
 * virtual time. The node taps first ask whyUnreachable, which rebuilds the draw order to see
 * whether something covers the target. Director, view defaults, wall clock and log capture are
 * process-wide, so the constructor sets them and the destructor puts them back. A view has to
 * exist before frames or touches mean anything, so launch or runScene comes first.
 */
#include "engine/testing/Driver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/system/Application.h"
#include "engine/ui/Widget.h"

namespace engine::testing {

// Shared by the driver and the capture callback it installs. The mutex guards `lines`, because
// logging may happen on a thread other than the one reading them.
struct Driver::LogSink {
    std::mutex mutex;
    std::vector<std::string> lines;
};

Driver::Driver() : Driver(Options{}) {}

Driver::Driver(const Options& options)
    : options_(options),
      log_(std::make_shared<LogSink>()),
      clockNanos_(std::make_shared<std::atomic<int64_t>>(0)) {
    // Reset comes before the capture is installed, so lines logged while clearing the previous
    // state do not land in this driver's log.
    Director::getInstance()->reset();
    // Has to be set before installView creates a view, which takes its frame size from this
    // default.
    GLView::setDefaultFrameSize(options_.frameSize);
    std::shared_ptr<LogSink> sink = log_;
    // The callback holds its own reference to the sink rather than `this`, so it never reaches
    // into a destroyed driver.
    setLogCapture([sink](const std::string& line) {
        std::lock_guard<std::mutex> lock(sink->mutex);
        sink->lines.push_back(line);
    });
    setLogQuiet(options_.quietLog);
    if (options_.virtualClockStartNanos != 0) {
        clockNanos_->store(options_.virtualClockStartNanos);
        // The clock callback shares ownership of the counter for the same reason; step advances
        // the value it reads.
        std::shared_ptr<std::atomic<int64_t>> clock = clockNanos_;
        Clock::setWallClock([clock] { return clock->load(); });
    }
}

Driver::~Driver() {
    // The first reset runs while the application object still exists, the second picks up whatever
    // its destructor leaves in the director. Clock and log capture are released only afterwards,
    // so teardown still runs on virtual time and its lines still reach the sink.
    Director::getInstance()->reset();
    app_.reset();
    Director::getInstance()->reset();
    if (options_.virtualClockStartNanos != 0) Clock::resetWallClock();
    setLogCapture({});
    setLogQuiet(false);
    GLView::setDefaultFrameSize(GLView::DEFAULT_FRAME_SIZE);
}

void Driver::installView() {
    Director* director = Director::getInstance();
    // A view that is already there is kept as it is, and options_.designSize is then not applied
    // to it.
    if (director->getOpenGLView()) return;
    GLView* view = GLView::create("tarvessa");
    if (options_.designSize != Size::ZERO) {
        view->setDesignResolutionSize(options_.designSize.width, options_.designSize.height,
                                      ResolutionPolicy::NO_BORDER);
    }
    director->setOpenGLView(view);
}

bool Driver::launch(std::unique_ptr<Application> app) {
    if (!app) return false;
    // The driver owns the application from here on, even if its launch returns false; a second
    // launch destroys the previous application.
    app_ = std::move(app);
    // The view goes in before the callback, so launch code that asks the director for a view finds
    // one.
    installView();
    return app_->launch();
}

void Driver::runScene(Scene* scene) {
    installView();
    Director::getInstance()->runWithScene(scene);
}

// --- Frames ---------------------------------------------------------------------------------------------

void Driver::step(int frames) {
    Director* director = Director::getInstance();
    // Converted once and truncated to whole nanoseconds. The default 1/60 as a float gives
    // 16666667 ns, so 60 frames move the wall clock by 1000000020 ns.
    auto intervalNanos = static_cast<int64_t>(static_cast<double>(options_.frameInterval) * 1e9);
    for (int i = 0; i < frames; ++i) {
        // The frame runs before the counters move, so code inside the first frame still sees the
        // starting wall clock. A count of zero or less runs nothing.
        director->mainLoop(options_.frameInterval);
        ++frames_;
        time_ += options_.frameInterval;
        clockNanos_->fetch_add(intervalNanos);
    }
}

bool Driver::runUntil(const std::function<bool()>& condition, int maxFrames,
                      std::chrono::milliseconds maxRealTime) {
    // Measured on steady_clock, which the virtual clock does not touch. The limit is checked
    // between frames only, so a frame that blocks is not interrupted.
    auto deadline = std::chrono::steady_clock::now() + maxRealTime;
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return condition();
        step(1);
    }
    // One last check after the final frame: with maxFrames = 3 the condition is evaluated up to
    // four times, and with 0 exactly once.
    return condition();
}

double Driver::getTime() const {
    return time_;
}

uint64_t Driver::getFrames() const {
    return frames_;
}

void Driver::enterBackground() {
    if (app_) app_->enterBackground();
}

void Driver::enterForeground() {
    if (app_) app_->enterForeground();
}

// --- Failures -------------------------------------------------------------------------------------------

namespace {

Driver::FailureHook& failureHook() {
    // A function-local static is built on first use, so a hook can be installed even during static
    // initialisation of another source file.
    static Driver::FailureHook hook;
    return hook;
}

}  // namespace

void Driver::setFailureHook(FailureHook hook) {
    // Passing an empty function removes the hook and brings back the abort in fail.
    failureHook() = std::move(hook);
}

void Driver::fail(const std::string& message, const CallSite& where) const {
    // With a hook installed this returns normally unless the hook throws, so callers must still
    // stop and report that nothing was touched.
    if (failureHook()) {
        failureHook()(message, where.file, where.line);
        return;
    }
    std::fprintf(stderr, "%s:%d: %s\n", where.file, where.line, message.c_str());
    std::abort();
}

// --- Geometry -------------------------------------------------------------------------------------------

namespace {

std::string rectText(const Rect& r) {
    char text[160];
    std::snprintf(text, sizeof text, "(%g, %g)-(%g, %g)", static_cast<double>(r.getMinX()),
                  static_cast<double>(r.getMinY()), static_cast<double>(r.getMaxX()),
                  static_cast<double>(r.getMaxY()));
    return text;
}

std::string pointText(const Vec2& p) {
    char text[80];
    std::snprintf(text, sizeof text, "(%g, %g)", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

// A node and its rectangle, for failure messages.
std::string describe(const Node* node) {
    return Driver::pathOf(node) + " " + rectText(Driver::worldRect(node));
}

// Draw order as the dispatcher ranks scene-graph touch listeners: negative-z children, the node, the
// other children; a higher global z-order draws above whatever the visit order says.
struct DrawPlace {
    float globalZ;
    size_t visit;
    // Global z decides first and the visit number only breaks ties: {1, 3} is above {0, 90}, and
    // {0, 5} is above {0, 4}.
    bool operator>(const DrawPlace& o) const {
        return globalZ != o.globalZ ? globalZ > o.globalZ : visit > o.visit;
    }
};

// Relies on children being sorted by local z, since the first loop stops at the first non-negative
// one. With children at z -1 and 0, the first gets number 0, the node 1 and the second 2.
// `counter` is shared across calls, so a scene collected later ranks above an earlier one at equal
// global z.
void collectDrawOrder(const Node* node, std::unordered_map<const Node*, DrawPlace>& order, size_t& counter) {
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectDrawOrder(children[i], order, counter);
    order[node] = DrawPlace{node->getGlobalZOrder(), counter++};
    for (; i < children.size(); ++i) collectDrawOrder(children[i], order, counter);
}

// The scenes that take touches: the running one, during a transition both of its scenes.
std::vector<const Node*> touchedScenes() {
    std::vector<const Node*> scenes;
    Scene* running = Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) {
        if (transition->getOutScene()) scenes.push_back(transition->getOutScene());
        if (transition->getInScene()) scenes.push_back(transition->getInScene());
    }
    // A transition is added as well, after its two scenes, so nodes that hang directly on it count
    // as on screen too. With no running scene the list stays empty.
    if (running) scenes.push_back(running);
    return scenes;
}

// The widget that would claim a touch at `point` before anything drawn at or below `place`.
const ui::Widget* widgetAbove(const std::unordered_map<const Node*, DrawPlace>& order, const DrawPlace& place,
                              const Node* target, const Vec2& point) {
    const ui::Widget* top = nullptr;
    DrawPlace topPlace{};
    // The map has no useful order, so the loop looks at each entry and keeps the highest match.
    for (const auto& [node, at] : order) {
        auto* widget = dynamic_cast<const ui::Widget*>(node);
        // Only the target itself is exempt: a touch-enabled child widget drawn over its centre
        // counts as covering it.
        if (!widget || widget == target || !(at > place)) continue;
        // A widget that does not swallow touches lets them through to the target, so it is no
        // obstacle; neither is one whose clipping parent hides it at this point.
        if (!widget->isTouchEnabled() || !widget->isEnabled() || !widget->isSwallowTouches() ||
            !widget->isRunning() || !widget->isVisibleInTree() || !widget->hitTest(point) ||
            !widget->isClippingParentContainsPoint(point)) {
            continue;
        }
        if (!top || at > topPlace) {
            top = widget;
            topPlace = at;
        }
    }
    return top;
}

}  // namespace

Rect Driver::getFrameRect() {
    GLView* view = Director::getInstance()->getOpenGLView();
    if (!view) return Rect::ZERO;
    const Size& frame = view->getFrameSize();
    // Two opposite corners are converted, and min and abs then build the rectangle, so the result
    // does not depend on which way either axis runs.
    const Vec2 a = view->convertFrameToDesign(Vec2(0.0f, frame.height));
    const Vec2 b = view->convertFrameToDesign(Vec2(frame.width, 0.0f));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

Rect Driver::worldRect(const Node* node) {
    if (!node) return Rect::ZERO;
    const Size& size = node->getContentSize();
    const AffineTransform toWorld = node->getNodeToWorldTransform();
    // Rotation and skew make two corners insufficient: a square turned by 45 degrees has opposite
    // corners on one vertical line, which would give a box of zero width.
    const Vec2 corners[] = {toWorld.apply(Vec2(0.0f, 0.0f)), toWorld.apply(Vec2(size.width, 0.0f)),
                            toWorld.apply(Vec2(0.0f, size.height)),
                            toWorld.apply(Vec2(size.width, size.height))};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Vec2 Driver::centreOf(const Node* node) {
    const Rect box = worldRect(node);
    return Vec2(box.getMidX(), box.getMidY());
}

std::string Driver::pathOf(const Node* node) {
    std::vector<const Node*> chain;
    // Stops below the topmost node, so the scene itself is left out of the path.
    for (const Node* n = node; n && n->getParent(); n = n->getParent()) chain.push_back(n);
    // A node without a parent would give an empty path, so it stands for itself; null still gives
    // "".
    if (chain.empty() && node) chain.push_back(node);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->getDescription();
        if (!(*it)->getName().empty()) path += " \"" + (*it)->getName() + "\"";
    }
    return path;
}

// --- Touches --------------------------------------------------------------------------------------------

std::vector<TouchPoint> Driver::onFrame(EventTouch::EventCode phase,
                                        const std::vector<TouchPoint>& points) const {
    const Rect frame = getFrameRect();
    // Without a usable frame there is nothing to compare against, and the points go through
    // unchanged.
    if (frame.size.width <= 0.0f || frame.size.height <= 0.0f) return points;
    std::vector<TouchPoint> delivered;
    for (TouchPoint point : points) {
        if (!frame.containsPoint(point.location)) {
            if (phase == EventTouch::EventCode::BEGAN) {
                log("Driver: a touch at %s lies outside the frame %s and is not delivered",
                    pointText(point.location).c_str(), rectText(frame).c_str());
                continue;
            }
            // The finger is already down, so dropping the point would lose its movement or its
            // end. In a frame (0, 0)-(750, 1334) a move to (800, 100) arrives at (750, 100).
            point.location.x = std::clamp(point.location.x, frame.getMinX(), frame.getMaxX());
            point.location.y = std::clamp(point.location.y, frame.getMinY(), frame.getMaxY());
        }
        delivered.push_back(point);
    }
    return delivered;
}

void Driver::queueAndStep(EventTouch::EventCode phase, const std::vector<TouchPoint>& points) {
    const std::vector<TouchPoint> delivered = onFrame(phase, points);
    // The frame is stepped even when every point was dropped, so a press costs one frame wherever
    // it lands and timing in tests stays predictable.
    if (!delivered.empty()) Director::getInstance()->getTouchQueue().queue(phase, delivered);
    step(1);
}

void Driver::press(const Vec2& location, int id, float force) {
    queueAndStep(EventTouch::EventCode::BEGAN, {TouchPoint{id, location, force, force}});
}

void Driver::move(const Vec2& location, int id, float force) {
    queueAndStep(EventTouch::EventCode::MOVED, {TouchPoint{id, location, force, force}});
}

void Driver::release(const Vec2& location, int id) {
    queueAndStep(EventTouch::EventCode::ENDED, {TouchPoint{id, location, 0.0f, 0.0f}});
}

void Driver::cancel(int id) {
    TouchQueue& queue = Director::getInstance()->getTouchQueue();
    // Returns without stepping a frame. The check also matters for the next step, which takes the
    // touch's location from the queue because the caller gives only an id.
    if (!queue.isDown(id)) {
        log("Driver::cancel: touch %d is not down", id);
        return;
    }
    queueAndStep(EventTouch::EventCode::CANCELLED, {TouchPoint{id, queue.locationOf(id), 0.0f, 0.0f}});
}

void Driver::tap(const Vec2& location, int id) {
    press(location, id);
    release(location, id);
}

// Checks run from the node outwards and the first failure is the answer: hidden, off the running
// scene, outside the frame, clipped, covered. The later ones build on the earlier, as the cover
// check needs the node to be in a collected scene.
std::string Driver::whyUnreachable(const Node* node) const {
    if (!node) return "no node";
    const std::string self = describe(node);
    for (const Node* n = node; n; n = n->getParent()) {
        if (n->isVisible()) continue;
        return self + (n == node ? " is hidden" : " lies under the hidden " + pathOf(n));
    }
    const std::vector<const Node*> scenes = touchedScenes();
    const Node* top = node;
    while (top->getParent()) top = top->getParent();
    // The topmost ancestor must be one of the touched scenes; a node in a detached tree, or in a
    // scene that is not showing, ends here.
    if (!node->isRunning() || std::find(scenes.begin(), scenes.end(), top) == scenes.end()) {
        return self + " is not on the running scene";
    }
    const Vec2 centre = centreOf(node);
    const Rect frame = getFrameRect();
    if (!frame.containsPoint(centre)) {
        return self + ": its centre " + pointText(centre) + " lies outside the frame " + rectText(frame);
    }
    // Starts at the parent, because a node's own clipping does not cut off the node itself.
    for (const Node* n = node->getParent(); n; n = n->getParent()) {
        auto* clip = dynamic_cast<const ui::Widget*>(n);
        if (clip && clip->isClippingChildren() && !clip->hitTest(centre)) {
            return self + ": its centre " + pointText(centre) + " is clipped away by " + describe(clip);
        }
    }
    std::unordered_map<const Node*, DrawPlace> order;
    size_t counter = 0;
    for (const Node* scene : scenes) collectDrawOrder(scene, order, counter);
    // `order.at` finds the node because its topmost ancestor was just shown to be among the scenes
    // collected above.
    if (const ui::Widget* above = widgetAbove(order, order.at(node), node, centre)) {
        return self + ": its centre " + pointText(centre) + " is covered by the touch-enabled " +
               describe(above);
    }
    return "";
}

bool Driver::tapNode(const Node* node, int id, CallSite where) {
    const std::string why = whyUnreachable(node);
    if (!why.empty()) {
        // `where` was filled in at the test's own call, so the message points at the test line and
        // not here.
        fail("tapNode: no finger reaches " + why, where);
        return false;
    }
    // No frame runs between the check and the press, so the centre is the one just checked.
    tap(centreOf(node), id);
    return true;
}

bool Driver::pressNode(const Node* node, int id, CallSite where) {
    const std::string why = whyUnreachable(node);
    if (!why.empty()) {
        fail("pressNode: no finger reaches " + why, where);
        return false;
    }
    press(centreOf(node), id);
    return true;
}

void Driver::pressAll(const std::vector<TouchPoint>& points) {
    // Points are filtered one by one: a finger outside the frame is dropped while the others still
    // go down in the same event.
    queueAndStep(EventTouch::EventCode::BEGAN, points);
}
void Driver::moveAll(const std::vector<TouchPoint>& points) {
    queueAndStep(EventTouch::EventCode::MOVED, points);
}
void Driver::releaseAll(const std::vector<TouchPoint>& points) {
    queueAndStep(EventTouch::EventCode::ENDED, points);
}
void Driver::cancelAll(const std::vector<TouchPoint>& points) {
    // Unlike cancel, this uses the caller's locations and does not ask the queue whether the ids
    // are down.
    queueAndStep(EventTouch::EventCode::CANCELLED, points);
}

void Driver::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    press(from, id);
    // Zero or negative counts become one move, which also keeps the division below valid.
    steps = std::max(steps, 1);
    // Starts at 1 because the press already stands at `from`. From (0, 0) to (100, 0) in 4 steps
    // the moves land at x = 25, 50, 75 and 100, six frames in all with press and release.
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * f, id);
    }
    release(to, id);
}

// --- Finding and reading --------------------------------------------------------------------------------

Scene* Driver::getScene() const {
    Scene* running = Director::getInstance()->getRunningScene();
    // With no running scene the cast yields null and the function returns null.
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) return transition->getInScene();
    return running;
}

const Node* Driver::rootOr(const Node* root) const {
    return root ? root : getScene();
}

// The start node itself is not visited, only what lies below it, parents before their children.
// The visitor runs inside the loop over a child list, so it must not add or remove nodes there.
void Driver::visitAll(const Node* root, const std::function<void(Node*)>& visitor) const {
    const Node* start = rootOr(root);
    if (!start) return;
    std::function<void(const Node*)> walk = [&](const Node* node) {
        for (Node* child : node->getChildren()) {
            visitor(child);
            walk(child);
        }
    };
    walk(start);
}

Node* Driver::findByName(const std::string& name, const Node* root) const {
    Node* found = nullptr;
    visitAll(root, [&](Node* node) {
        // The walk cannot stop early; `!found` is what keeps the first match.
        if (!found && node->getName() == name) found = node;
    });
    return found;
}

Node* Driver::findByPath(const std::string& path, const Node* root) const {
    const Node* node = rootOr(root);
    size_t start = 0;
    // `<=` admits a trailing slash: for "a/" the last round starts at 2, reads an empty segment
    // and ends.
    while (node && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string segment =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // Empty segments are skipped, so "/a//b" means "a/b". Each name settles on one child, with
        // no going back to try a sibling of the same name.
        if (!segment.empty()) node = node->getChildByName(segment);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    // Still standing on the root means the path held no names, which counts as not found.
    return const_cast<Node*>(node == rootOr(root) ? nullptr : node);
}

std::vector<Node*> Driver::findAllByType(const std::string& type, const Node* root) const {
    std::vector<Node*> found;
    visitAll(root, [&](Node* node) {
        // Compares the description exactly, so a subclass that describes itself differently is not
        // matched; findFirst goes by C++ type instead.
        if (node->getDescription() == type) found.push_back(node);
    });
    return found;
}

std::string Driver::textOf(const Node* node) {
    return node ? node->describeText() : std::string();
}

std::string Driver::dumpScene(const Node* root) const {
    const Node* start = rootOr(root);
    return start ? dumpTree(start) : std::string();
}

// The root must not be null; dumpScene checks that before calling.
std::string Driver::dumpTree(const Node* root) {
    std::string out;
    std::function<void(const Node*, int)> dump = [&](const Node* node, int depth) {
        char line[512];
        const Vec2& p = node->getPosition();
        const Size& s = node->getContentSize();
        // `%*s` with an empty string pads to the given width, so depth 2 indents by four spaces.
        // An overlong line is cut to the buffer, while the node's text is appended separately and
        // stays whole.
        std::snprintf(line, sizeof line, "%*s%s \"%s\" tag=%d pos=(%g,%g) size=(%g,%g) visible=%d opacity=%d",
                      depth * 2, "", node->getDescription().c_str(), node->getName().c_str(), node->getTag(),
                      static_cast<double>(p.x), static_cast<double>(p.y), static_cast<double>(s.width),
                      static_cast<double>(s.height), node->isVisible() ? 1 : 0, node->getOpacity());
        out += line;
        std::string text = node->describeText();
        if (!text.empty()) out += " text=\"" + text + "\"";
        out += '\n';
        for (const Node* child : node->getChildren()) dump(child, depth + 1);
    };
    dump(root, 0);
    return out;
}

// --- Log ------------------------------------------------------------------------------------------------

std::vector<std::string> Driver::getLogLines() const {
    std::lock_guard<std::mutex> lock(log_->mutex);
    // The copy is made while the lock is held, so the caller can read it while other threads keep
    // logging.
    return log_->lines;
}

bool Driver::hasLogLine(const std::string& line) const {
    std::lock_guard<std::mutex> lock(log_->mutex);
    // Matches a whole line, not a part of one.
    return std::find(log_->lines.begin(), log_->lines.end(), line) != log_->lines.end();
}

void Driver::clearLog() {
    std::lock_guard<std::mutex> lock(log_->mutex);
    log_->lines.clear();
}

}  // namespace engine::testing
