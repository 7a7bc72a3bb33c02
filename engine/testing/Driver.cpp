#include "engine/testing/Driver.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/director/GLView.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TransitionScene.h"
#include "engine/system/Application.h"

namespace engine::testing {

struct Driver::LogSink {
    std::mutex mutex;
    std::vector<std::string> lines;
};

Driver::Driver() : Driver(Options{}) {}

Driver::Driver(const Options& options)
    : options_(options),
      log_(std::make_shared<LogSink>()),
      clockNanos_(std::make_shared<std::atomic<int64_t>>(0)) {
    Director::getInstance()->reset();
    GLView::setDefaultFrameSize(options_.frameSize);
    std::shared_ptr<LogSink> sink = log_;
    setLogCapture([sink](const std::string& line) {
        std::lock_guard<std::mutex> lock(sink->mutex);
        sink->lines.push_back(line);
    });
    setLogQuiet(options_.quietLog);
    if (options_.virtualClockStartNanos != 0) {
        clockNanos_->store(options_.virtualClockStartNanos);
        std::shared_ptr<std::atomic<int64_t>> clock = clockNanos_;
        Clock::setWallClock([clock] { return clock->load(); });
    }
}

Driver::~Driver() {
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
    app_ = std::move(app);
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
    auto intervalNanos = static_cast<int64_t>(static_cast<double>(options_.frameInterval) * 1e9);
    for (int i = 0; i < frames; ++i) {
        director->mainLoop(options_.frameInterval);
        ++frames_;
        time_ += options_.frameInterval;
        clockNanos_->fetch_add(intervalNanos);
    }
}

bool Driver::runUntil(const std::function<bool()>& condition, int maxFrames,
                      std::chrono::milliseconds maxRealTime) {
    auto deadline = std::chrono::steady_clock::now() + maxRealTime;
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > deadline) return condition();
        step(1);
    }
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

// --- Touches --------------------------------------------------------------------------------------------

namespace {

void queueAndStep(Driver& driver, EventTouch::EventCode phase, const std::vector<TouchPoint>& points) {
    Director::getInstance()->getTouchQueue().queue(phase, points);
    driver.step(1);
}

}  // namespace

void Driver::press(const Vec2& location, int id, float force) {
    queueAndStep(*this, EventTouch::EventCode::BEGAN, {TouchPoint{id, location, force, force}});
}

void Driver::move(const Vec2& location, int id, float force) {
    queueAndStep(*this, EventTouch::EventCode::MOVED, {TouchPoint{id, location, force, force}});
}

void Driver::release(const Vec2& location, int id) {
    queueAndStep(*this, EventTouch::EventCode::ENDED, {TouchPoint{id, location, 0.0f, 0.0f}});
}

void Driver::cancel(int id) {
    TouchQueue& queue = Director::getInstance()->getTouchQueue();
    if (!queue.isDown(id)) {
        log("Driver::cancel: touch %d is not down", id);
        return;
    }
    queueAndStep(*this, EventTouch::EventCode::CANCELLED, {TouchPoint{id, queue.locationOf(id), 0.0f, 0.0f}});
}

void Driver::tap(const Vec2& location, int id) {
    press(location, id);
    release(location, id);
}

void Driver::tapNode(const Node* node, int id) {
    if (!node) return;
    const Size& size = node->getContentSize();
    tap(node->convertToWorldSpace(Vec2(size.width / 2.0f, size.height / 2.0f)), id);
}

void Driver::pressAll(const std::vector<TouchPoint>& points) {
    queueAndStep(*this, EventTouch::EventCode::BEGAN, points);
}
void Driver::moveAll(const std::vector<TouchPoint>& points) {
    queueAndStep(*this, EventTouch::EventCode::MOVED, points);
}
void Driver::releaseAll(const std::vector<TouchPoint>& points) {
    queueAndStep(*this, EventTouch::EventCode::ENDED, points);
}
void Driver::cancelAll(const std::vector<TouchPoint>& points) {
    queueAndStep(*this, EventTouch::EventCode::CANCELLED, points);
}

void Driver::drag(const Vec2& from, const Vec2& to, int steps, int id) {
    press(from, id);
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        float f = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * f, id);
    }
    release(to, id);
}

// --- Finding and reading --------------------------------------------------------------------------------

Scene* Driver::getScene() const {
    Scene* running = Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<TransitionScene*>(running)) return transition->getInScene();
    return running;
}

const Node* Driver::rootOr(const Node* root) const {
    return root ? root : getScene();
}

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
        if (!found && node->getName() == name) found = node;
    });
    return found;
}

Node* Driver::findByPath(const std::string& path, const Node* root) const {
    const Node* node = rootOr(root);
    size_t start = 0;
    while (node && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string segment =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!segment.empty()) node = node->getChildByName(segment);
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Node*>(node == rootOr(root) ? nullptr : node);
}

std::vector<Node*> Driver::findAllByType(const std::string& type, const Node* root) const {
    std::vector<Node*> found;
    visitAll(root, [&](Node* node) {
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

std::string Driver::dumpTree(const Node* root) {
    std::string out;
    std::function<void(const Node*, int)> dump = [&](const Node* node, int depth) {
        char line[512];
        const Vec2& p = node->getPosition();
        const Size& s = node->getContentSize();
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
    return log_->lines;
}

bool Driver::hasLogLine(const std::string& line) const {
    std::lock_guard<std::mutex> lock(log_->mutex);
    return std::find(log_->lines.begin(), log_->lines.end(), line) != log_->lines.end();
}

void Driver::clearLog() {
    std::lock_guard<std::mutex> lock(log_->mutex);
    log_->lines.clear();
}

}  // namespace engine::testing
