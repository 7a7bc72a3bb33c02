#include "RoadRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <thread>
#include "Util/GameApplication.h"
#include "Util/SceneManager.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Driver.h"
#include "net/ServerCommunication.h"
#include "platform/fake/FakePlatform.h"

namespace {

using engine::testing::Driver;

class Road {
public:
    Road(const RoadRunner::Options& options, std::ostream& out) : options_(options), out_(out) {}

    int run(const RoadScript& road) {
        Driver::Options driverOptions;
        driverOptions.frameSize = options_.frameSize;
        driver_ = std::make_unique<Driver>(driverOptions);
        // The desktop has no account SDK; the stand-in device logs in with a token of its own.
        device_ = std::make_unique<platform::FakePlatform>();
        Driver::setFailureHook([this](const std::string& message, const char*, int) { failure_ = message; });
        const bool launched = driver_->launch<GameApplication>() != nullptr;
        int status = launched ? 0 : 1;
        if (!launched) out_ << "road: broken at launch: the application did not launch\n";
        for (const RoadScript::Step& step : launched ? road.getSteps() : std::vector<RoadScript::Step>{}) {
            out_ << "step " << step.line << ": " << step.text << '\n';
            const std::string why = take(step);
            if (!why.empty()) {
                out_ << "road: broken at line " << step.line << " (" << step.text << "): " << why << '\n';
                // What the screen showed when the road broke, to write the next step against.
                if (!options_.dumpDir.empty()) {
                    std::ofstream(std::filesystem::path(options_.dumpDir) / "broken.txt", std::ios::binary)
                        << driver_->dumpScene();
                }
                status = 1;
                break;
            }
        }
        if (status == 0) {
            out_ << "road: ok, " << road.getSteps().size() << " steps, " << scenes_ << " scene changes, "
                 << dumps_ << " dumps\n";
        }
        out_.flush();
        // Requests still under way finish before the engine goes (their answers come on frames).
        waitFor([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; });
        Driver::setFailureHook({});
        driver_.reset();
        device_.reset();
        return status;
    }

private:
    // Empty when the step was taken; else why not.
    std::string take(const RoadScript::Step& step) {
        switch (step.kind) {
            case RoadScript::Kind::WAIT:
                for (long i = 0; i < step.value; ++i) frame();
                return "";
            case RoadScript::Kind::TAP_AT:
                driver_->tap(engine::Vec2(step.x, step.y));
                observe();
                return "";
            case RoadScript::Kind::SCENE: {
                const int id = static_cast<int>(step.value);
                if (!waitFor([id] { return currentId() == id; })) {
                    return "scene " + std::to_string(id) + " did not come; the current scene is " +
                           describe(currentId());
                }
                // The tree of the scene's last settling frame: a scene that goes sooner (the opening) is
                // dumped as it last stood.
                std::string tree = driver_->dumpScene();
                for (int i = 0; i < options_.settleFrames && currentId() == id; ++i) {
                    frame();
                    if (currentId() == id) tree = driver_->dumpScene();
                }
                return dump(id, tree);
            }
            case RoadScript::Kind::TAP:
                return tap(step.path);
        }
        return "unknown step";
    }

    // Each name of the path is the first node below the one before, depth first in child order, whose
    // name or kind is that name, so unnamed nodes between named ones need no place in the path.
    static engine::Node* find(engine::Node* root, const std::string& path) {
        engine::Node* node = root;
        size_t start = 0;
        while (node && start < path.size()) {
            const size_t slash = std::min(path.find('/', start), path.size());
            node = below(node, path.substr(start, slash - start));
            start = slash + 1;
        }
        return node == root ? nullptr : node;
    }
    static engine::Node* below(engine::Node* node, const std::string& name) {
        for (engine::Node* child : node->getChildren()) {
            if (child->getName() == name || child->getDescription() == name) return child;
            if (engine::Node* found = below(child, name)) return found;
        }
        return nullptr;
    }

    std::string tap(const std::string& path) {
        int reachableFor = 0;
        std::string why = "no node at that path";
        const bool ready = waitFor([&] {
            const engine::Node* node = find(driver_->getScene(), path);
            why = node ? driver_->whyUnreachable(node) : "no node at that path";
            reachableFor = why.empty() ? reachableFor + 1 : 0;
            return reachableFor > options_.settleFrames;
        });
        if (!ready) return "no finger could tap " + path + " in time: " + why;
        failure_.clear();
        driver_->tapNode(find(driver_->getScene(), path));
        observe();
        return failure_;
    }

    // Runs frames until `condition` holds, within the bounds of a wait. Frames pause a little so that a
    // wait for the server leaves it the machine.
    bool waitFor(const std::function<bool()>& condition) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(RoadScript::kMaxWaitSeconds);
        for (int i = 0; i < RoadScript::kMaxWaitFrames; ++i) {
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return condition();
    }

    void frame() {
        driver_->step(1);
        observe();
    }

    void observe() {
        const int id = currentId();
        if (id == lastId_) return;
        lastId_ = id;
        ++scenes_;
        out_ << "scene " << describe(id) << '\n';
    }

    std::string dump(int id, const std::string& tree) {
        ++dumps_;
        if (options_.dumpDir.empty()) return "";
        char index[16];
        std::snprintf(index, sizeof index, "%02d", dumps_);
        const std::filesystem::path file =
            std::filesystem::path(options_.dumpDir) / (std::string(index) + "-" + className(id) + ".txt");
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream << tree;
        if (!stream) return "cannot write " + file.string();
        return "";
    }

    static int currentId() { return SceneManager::getInstance()->currentSceneId; }
    static std::string className(int id) {
        const std::string name = SceneManager::getSceneClassName(id);
        return name.empty() ? "none" : name;
    }
    static std::string describe(int id) { return std::to_string(id) + " " + className(id); }

    const RoadRunner::Options& options_;
    std::ostream& out_;
    std::unique_ptr<Driver> driver_;
    std::unique_ptr<platform::FakePlatform> device_;
    std::string failure_;
    int lastId_ = -1;
    int scenes_ = 0;
    int dumps_ = 0;
};

}  // namespace

int RoadRunner::run(const RoadScript& road, const Options& options, std::ostream& out) {
    Road runner(options, out);
    return runner.run(road);
}
