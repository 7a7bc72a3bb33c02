#include "RoadRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "RoadDigger.h"
#include "ScreenPicture.h"
#include "Util/GameApplication.h"
#include "Util/SceneManager.h"
#include "data/MasterDataManager.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/Random.h"
#include "engine/director/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/system/HttpClient.h"
#include "engine/testing/Driver.h"
#include "engine/testing/ScreenCheck.h"
#include "engine/ui/EditBox.h"
#include "net/ServerCommunication.h"
#include "platform/fake/FakePlatform.h"
#include "ui/DialogLayer.h"

namespace {

using engine::testing::Driver;

constexpr int kServerHoldSeconds = 10;
class Road {
public:
    Road(const RoadRunner::Options& options, std::ostream& out) : options_(options), out_(out) {}

    int run(const RoadScript& road) {
        Driver::Options driverOptions;
        driverOptions.frameSize = options_.frameSize;
        driver_ = std::make_unique<Driver>(driverOptions);
        engine::Random::seedForTests(options_.seed);
        ServerCommunication::setOneAtATime(true);
        // The desktop has no account SDK; the stand-in device logs in with a token of its own.
        device_ = std::make_unique<platform::FakePlatform>();
        // The stand-in store answers every purchase with success a frame later. Its receipts start with a
        // run's own mark, so a later road, or another device against the same accounts, is never refused
        // a receipt the server has taken before (what the mark is shows nowhere in a road's output).
        std::random_device entropy;
        char mark[32];
        std::snprintf(mark, sizeof mark, "road-%08x%08x-", entropy(), entropy());
        device_->purchaseKit().setOrderPrefix(mark);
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
                    if (options_.pictures)
                        ScreenPicture::writeScene(
                            (std::filesystem::path(options_.dumpDir) / "broken.png").string());
                }
                status = 1;
                break;
            }
        }
        if (status == 0 && faultyScreens_ > 0) {
            out_ << "road: the screen check found fault with " << faultyScreens_ << " of " << dumps_
                 << " dumped screens (the screen: lines)\n";
            status = 1;
        }
        if (status == 0) {
            out_ << "road: ok, " << road.getSteps().size() << " steps, " << scenes_ << " scene changes, "
                 << dumps_ << " dumps, ended at scene " << describe(currentId()) << '\n';
        }
        if (!options_.capturePath.empty()) ScreenPicture::writeScene(options_.capturePath);
        out_.flush();
        // Requests still under way finish before the engine goes (their answers come on frames).
        waitFor([] { return ServerCommunication::getInstance()->getDownLoadQueNum() == 0; });
        Driver::setFailureHook({});
        driver_.reset();
        device_.reset();
        engine::Random::resetSources();
        ServerCommunication::setOneAtATime(false);
        return status;
    }

private:
    // Empty when the step was taken; else why not.
    std::string take(const RoadScript::Step& step) {
        switch (step.kind) {
            case RoadScript::Kind::WAIT:
                for (long i = 0; i < step.value; ++i) frame();
                return "";
            case RoadScript::Kind::TAP_AT: {
                // The screen takes no touches while one scene fades into the next.
                int steadyFor = 0;
                if (!waitFor([&] {
                        steadyFor = touchesTaken() ? steadyFor + 1 : 0;
                        return steadyFor > options_.settleFrames;
                    }))
                    return "the screen took no touches in time (a scene change under way)";
                driver_->tap(engine::Vec2(step.x, step.y));
                observe();
                return "";
            }
            case RoadScript::Kind::SCENE: {
                const int id = static_cast<int>(step.value);
                if (!waitFor([id] { return currentId() == id; })) {
                    return "scene " + std::to_string(id) + " did not come; the current scene is " +
                           describe(currentId());
                }
                // The tree of the scene's last settling frame: a scene that goes sooner (the opening) is
                // dumped as it last stood.
                std::string tree = driver_->dumpScene();
                std::vector<engine::testing::ScreenCheck::Finding> findings = checkScreen();
                // Drawn only where it is kept: now, and again once the scene has settled.
                engine::render::Image picture;
                if (options_.pictures) picture = engine::render::Renderer::renderScene();
                for (int i = 0; i < options_.settleFrames && currentId() == id; ++i) {
                    frame();
                    if (currentId() == id) {
                        tree = driver_->dumpScene();
                        findings = checkScreen();
                    }
                }
                if (options_.pictures && currentId() == id) picture = engine::render::Renderer::renderScene();
                return dump(id, tree, findings, picture);
            }
            case RoadScript::Kind::TAP:
                return tap(step.path);
            case RoadScript::Kind::TAP_UNTIL:
                return tapUntil(step.path, static_cast<int>(step.value));
            case RoadScript::Kind::DIG:
                return step.value == 2 ? startRun() : dig(step.value == 1);
            case RoadScript::Kind::TYPE:
            case RoadScript::Kind::ERASE:
            case RoadScript::Kind::RETURN: {
                if (!waitFor([] { return engine::ui::EditBox::getEditingBox() != nullptr; }))
                    return "no text box had its keyboard open";
                engine::ui::EditBox* box = engine::ui::EditBox::getEditingBox();
                if (step.kind == RoadScript::Kind::TYPE) {
                    box->typeText(step.path);
                } else if (step.kind == RoadScript::Kind::ERASE) {
                    for (long i = 0; i < step.value; ++i) box->deleteBackward();
                } else {
                    box->pressReturn();
                }
                observe();
                return "";
            }
        }
        return "unknown step";
    }

    // Each name of the path is a node below the one before whose name or kind is that name, so unnamed
    // nodes between named ones need no place in the path: the first such node, depth first in child
    // order, from which the rest of the path resolves. "name[k]" is the k-th such node (from 0) and only
    // that one, for rows of nodes that share a kind, such as a floor's cells.
    struct Part {
        std::string name;
        int index = -1;  // -1: any
    };
    static engine::Node* find(engine::Node* root, const std::string& path) {
        std::vector<Part> parts;
        for (size_t start = 0; start < path.size();) {
            const size_t slash = std::min(path.find('/', start), path.size());
            Part part{path.substr(start, slash - start)};
            if (const size_t open = part.name.find('['); open != std::string::npos) {
                part.index = std::stoi(part.name.substr(open + 1));
                part.name.erase(open);
            }
            parts.push_back(part);
            start = slash + 1;
        }
        return parts.empty() ? nullptr : resolve(root, parts, 0);
    }
    static engine::Node* resolve(engine::Node* node, const std::vector<Part>& parts, size_t at) {
        std::vector<engine::Node*> matches;
        collect(node, parts[at].name, matches);
        if (parts[at].index >= 0) {
            if (static_cast<size_t>(parts[at].index) >= matches.size()) return nullptr;
            matches = {matches[static_cast<size_t>(parts[at].index)]};
        }
        for (engine::Node* match : matches) {
            if (at + 1 == parts.size()) return match;
            if (engine::Node* found = resolve(match, parts, at + 1)) return found;
        }
        return nullptr;
    }
    static void collect(engine::Node* node, const std::string& name, std::vector<engine::Node*>& matches) {
        for (engine::Node* child : node->getChildren()) {
            if (child->getName() == name || child->getDescription() == name) matches.push_back(child);
            collect(child, name, matches);
        }
    }

    std::string tap(const std::string& path) {
        int reachableFor = 0;
        std::string why = "no node at that path";
        const bool ready = waitFor([&] {
            const engine::Node* node = find(driver_->getScene(), path);
            why = node ? whyUnreachable(node) : "no node at that path";
            reachableFor = why.empty() ? reachableFor + 1 : 0;
            return reachableFor > options_.settleFrames;
        });
        if (!ready) return "no finger could tap " + path + " in time: " + why;
        failure_.clear();
        driver_->tapNode(find(driver_->getScene(), path));
        observe();
        return failure_;
    }

    // Taps a node whenever it has stood reachable for the settling frames, until scene `id` comes: of the
    // paths, the first a finger could reach.
    std::string tapUntil(const std::string& paths, int id) {
        const std::vector<std::string> choices = RoadScript::alternatives(paths);
        int reachableFor = 0;
        int taps = 0;
        size_t chosen = 0;
        std::string why = "no node at that path";
        const bool came = waitFor([&] {
            if (currentId() == id) return true;
            engine::Node* node = nullptr;
            size_t at = 0;
            for (; at < choices.size(); ++at) {
                node = find(driver_->getScene(), choices[at]);
                why = node ? whyUnreachable(node) : "no node at that path";
                if (why.empty()) break;
            }
            // A node must stand reachable for the settling frames, the same one all along.
            reachableFor = why.empty() && (reachableFor == 0 || at == chosen) ? reachableFor + 1 : 0;
            chosen = at;
            if (reachableFor > options_.settleFrames) {
                reachableFor = 0;
                ++taps;
                failure_.clear();
                driver_->tapNode(node);
                if (!failure_.empty()) return true;
            }
            return false;
        });
        if (!failure_.empty()) return failure_;
        if (!came) {
            return "scene " + std::to_string(id) + " did not come after " + std::to_string(taps) +
                   " taps of " + paths + " (the last try: " + (why.empty() ? "tapped" : why) + ")";
        }
        return "";
    }

    // Plays the run as RoadDigger chooses, tapping a choice once it has stood reachable for a few frames.
    std::string dig(bool toWin) {
        constexpr int kSteadyFrames = 10;
        int steadyFor = 0;
        int taps = 0;
        RoadDigger::Choice last;
        RoadDigger digger;
        // One frame of the run: tap the next choice once it has stood reachable; true once decided.
        const std::function<bool()> step = [&] {
            engine::Node* guide = find(driver_->getScene(), "FirstActionLayer/Button_01");
            if (guide && !whyUnreachable(guide).empty()) guide = nullptr;
            const auto* alert = dynamic_cast<const DialogLayer*>(find(driver_->getScene(), "DialogLayer"));
            if (alert && !alert->isVisible()) alert = nullptr;
            const RoadDigger::Choice choice = digger.next(guide, toWin, alert);
            if (choice.turn != RoadDigger::Turn::TAP) {
                steadyFor = 0;
                last = choice;
                return choice.turn != RoadDigger::Turn::WAIT;
            }
            const engine::Vec2 spot = Driver::centreOf(choice.node);
            const bool reachable =
                touchesTaken() && (choice.open ? onScreen(spot) : whyUnreachable(choice.node).empty());
            steadyFor = reachable ? steadyFor + 1 : 0;
            last = choice;
            if (steadyFor < kSteadyFrames) return false;
            steadyFor = 0;
            ++taps;
            out_ << "dig: tap " << choice.what << '\n';
            failure_.clear();
            digger.tapped(choice);
            if (choice.open)
                driver_->tap(spot);
            else
                driver_->tapNode(choice.node);
            return !failure_.empty();
        };
        const bool decided = waitFor(step, &taps);
        const std::string after = " after " + std::to_string(taps) + " taps";
        if (!failure_.empty()) return failure_ + after;
        if (!decided) return "the run was not decided in time" + after + "; the last choice: " + last.what;
        switch (last.turn) {
            case RoadDigger::Turn::WON:
                return toWin ? "" : "the run was won, not lost" + after;
            case RoadDigger::Turn::LOST:
                return toWin ? "the run was lost, not won" + after : "";
            default:
                return last.what + after;
        }
    }

    // Taps the floor to start the run and any guide that comes up, until the run waits for its next tap.
    std::string startRun() {
        int steadyFor = 0;
        int taps = 0;
        RoadDigger digger;
        std::string last = "the run did not load";
        const bool started = waitFor(
            [&] {
                if (RoadDigger::ready()) return true;
                engine::Node* guide = find(driver_->getScene(), "FirstActionLayer/Button_01");
                if (guide && !whyUnreachable(guide).empty()) guide = nullptr;
                const auto* alert =
                    dynamic_cast<const DialogLayer*>(find(driver_->getScene(), "DialogLayer"));
                if (alert && !alert->isVisible()) alert = nullptr;
                const RoadDigger::Choice choice = digger.next(guide, true, alert);
                last = choice.what;
                if (choice.turn == RoadDigger::Turn::ALERT) return true;
                const bool reachable = choice.turn == RoadDigger::Turn::TAP && touchesTaken() &&
                                       whyUnreachable(choice.node).empty();
                steadyFor = reachable ? steadyFor + 1 : 0;
                if (steadyFor < 10) return false;
                steadyFor = 0;
                ++taps;
                out_ << "dig: tap " << choice.what << '\n';
                failure_.clear();
                driver_->tapNode(choice.node);
                return !failure_.empty();
            },
            &taps);
        if (!failure_.empty()) return failure_;
        if (!started) return "the run did not start in time; the last choice: " + last;
        return RoadDigger::ready() ? "" : last;
    }

    static bool touchesTaken() { return engine::Director::getInstance()->getEventDispatcher()->isEnabled(); }

    // Why no finger could tap `node` now, or "": besides what the driver checks, a screen that takes no
    // touches (a scene fading into the next) drops the tap.
    std::string whyUnreachable(const engine::Node* node) const {
        if (!touchesTaken()) return "the screen takes no touches (a scene is changing)";
        return driver_->whyUnreachable(node);
    }

    bool onScreen(const engine::Vec2& point) const {
        return point.x >= 0 && point.y >= 0 && point.x <= options_.frameSize.width &&
               point.y <= options_.frameSize.height;
    }

    // Runs frames until `condition` holds, within the bounds of a wait. With `progress`, the real-time
    // bound runs from its last change instead: a dungeon run that keeps digging is not stuck, however
    // slow the machine (a sanitizer build beside other work) makes its frames.
    bool waitFor(const std::function<bool()>& condition, const int* progress = nullptr) {
        const auto bound = std::chrono::seconds(RoadScript::kMaxWaitSeconds);
        auto deadline = std::chrono::steady_clock::now() + bound;
        int seen = progress ? *progress : 0;
        for (int i = 0; i < RoadScript::kMaxWaitFrames; ++i) {
            if (condition()) return true;
            if (progress && *progress != seen) {
                seen = *progress;
                deadline = std::chrono::steady_clock::now() + bound;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
            frame();
        }
        return condition();
    }

    void frame() {
        holdForServer();
        driver_->step(1);
        observe();
    }

    // While requests are out (the game server's, the account service's, any other) or the master data is
    // read or written on its worker, the game's clock stands still: completions are run as they come (as
    // the next frame would run them first thing) until nothing is left out, so the frames a road runs,
    // and what the game does on timers or once a reply is in, do not depend on how fast the server
    // answers or the disk reads. Bounded: work that never ends only stops holding the frames.
    static bool backgroundWorkOut() {
        return ServerCommunication::getInstance()->getDownLoadQueNum() > 0 ||
               engine::HttpClient::exchangesOut() > 0 || MasterDataManager::getInstance()->isWorkerRunning();
    }
    static void holdForServer() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kServerHoldSeconds);
        while (backgroundWorkOut() && std::chrono::steady_clock::now() < deadline) {
            if (engine::MainThreadQueue::getInstance().drain() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    void observe() {
        const int id = currentId();
        if (id == lastId_) return;
        lastId_ = id;
        ++scenes_;
        out_ << "scene " << describe(id) << '\n';
    }

    std::vector<engine::testing::ScreenCheck::Finding> checkScreen() const {
        return engine::testing::ScreenCheck::run(driver_->getScene());
    }

    // Writes the dump (and its picture, when asked); a screen the check finds fault with fails the road
    // once it has been played out.
    std::string dump(int id, const std::string& tree,
                     const std::vector<engine::testing::ScreenCheck::Finding>& findings,
                     const engine::render::Image& picture) {
        ++dumps_;
        char index[16];
        std::snprintf(index, sizeof index, "%02d", dumps_);
        const std::string name = std::string(index) + "-" + className(id);
        for (const engine::testing::ScreenCheck::Finding& finding : findings)
            out_ << "screen: " << name << ".txt: " << finding.text() << '\n';
        if (!findings.empty()) ++faultyScreens_;
        if (options_.dumpDir.empty()) return "";
        const std::filesystem::path base = std::filesystem::path(options_.dumpDir) / name;
        const std::filesystem::path file = base.string() + ".txt";
        std::ofstream stream(file, std::ios::binary | std::ios::trunc);
        stream << tree;
        if (!stream) return "cannot write " + file.string();
        if (options_.pictures && !picture.writePng(base.string() + ".png"))
            return "cannot write " + base.string() + ".png";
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
    int faultyScreens_ = 0;
};

}  // namespace

int RoadRunner::run(const RoadScript& road, const Options& options, std::ostream& out) {
    Road runner(options, out);
    return runner.run(road);
}
