#pragma once
// A node that plays one animation of a registered project. Each part of the project is a child node
// (named after the part, nested as the part tree) that follows the part's animated pose; nodes added
// to a part follow it. Owned by its parent like any node. Main thread only; callbacks run from the
// player's scheduled update, never from inside play() or another call that starts or moves playback.
//
// Time: a play advances fps x dt x step frames per update (step 1 by default, 0 holds, negative plays
// backwards). Every frame the playhead enters raises its user data once, including frames an update
// skips over and the start frame of a play (at the first update after play()); a frame reached by
// setFrameNo() is not raised (setFrameNo() onto the frame a play is about to start on keeps that raise). A
// pass ends when the playhead leaves the last frame (frame 0 when playing backwards); a play of n loops stops
// on that frame after n passes and raises play-end once.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ProjectData.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/Node.h"

namespace ss {

class ResourceManager;

class Player : public engine::Node {
public:
    using UserDataCallback = std::function<void(Player*, const UserData&)>;
    using PlayEndCallback = std::function<void(Player*)>;

    // Most frames a single update advances; a longer jump of time is cut to this.
    static constexpr int kMaxFramesPerUpdate = 100000;

    // A player on `resources`, or on the kit's default resource manager when null.
    static Player* create(ResourceManager* resources = nullptr);

    // Selects the project registered under the key. The same project again changes nothing (parts,
    // their children and the playing animation stay); another one stops playback and rebuilds the
    // parts. A key without a loaded project leaves a player without animations and logs once.
    void setData(const std::string& dataKey);
    const std::string& getDataKey() const { return dataKey_; }

    // Starts "pack/anim" at `startFrameNo` (clamped into the animation) with speed 1, unpaused;
    // loop 0 repeats endlessly, n > 0 plays n passes. An unknown name logs and changes nothing.
    void play(const std::string& animeName, int loop = 0, int startFrameNo = 0);
    // Stops on the current frame without raising play-end.
    void stop();
    void animePause();
    void animeResume();
    bool isPlaying() const { return playing_; }
    bool isAnimePaused() const { return animePaused_; }
    // Name of the animation last started ("" before the first play).
    std::string getPlayAnimeName() const;

    // Moves to a frame of the loaded animation (outside 0..getMaxFrame()-1 ignored); keeps playing
    // or stopped as it was.
    void setFrameNo(int frameNo);
    int getFrameNo() const { return frame_; }
    // Frame count of the loaded animation; 0 when none is loaded.
    int getMaxFrame() const;
    // Loop count of the current play (0 endless); the passes already played still count.
    void setLoop(int loop);
    int getLoop() const { return loop_; }
    void setStep(float step);
    float getStep() const { return step_; }

    // Look of the whole player: tint and alpha cascade to the parts and what hangs on them.
    using engine::Node::setColor;
    void setColor(int r, int g, int b);
    void setAlpha(int alpha);
    int getAlpha() const { return getOpacity(); }
    // Mirrors the part tree left to right (parts keep their own orientation).
    void setFlippedX(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    // The player's draw order across the scene, given to every part node as well.
    void setGlobalZOrder(float z) override;

    // Parts, in project order.
    int getPartCount() const { return static_cast<int>(parts_.size()); }
    int getPartIndex(const std::string& partName) const;
    std::string getPartName(int partIndex) const;
    // The node of a part: by name when partIndex is -1, else by index. Null when there is none.
    engine::Node* getPartSprite(const std::string& partName, int partIndex = -1) const;
    // Hangs a node on the named part; false (and a log line) for an unknown part.
    bool addPartsChild(const std::string& partName, engine::Node* child);
    // Removes every node hung on the named part (its sub-parts stay).
    void removePartsChild(const std::string& partName);

    // Shows the cell (by name, or by decimal index) of the cell map on the part from now on, over the
    // animation's cell keys, until the project changes; empty map and cell give the part back to the
    // animation. False (and a log line) when the part, map or cell is unknown.
    bool setPartCell(const std::string& partName, const std::string& cellMapName,
                     const std::string& cellName);
    // The cell the part shows now (animated or changed); empty for an unknown part or no cell.
    CellRef getPartCell(const std::string& partName) const;

    // Runs for every user-data record of every frame playback enters.
    void setUserDataCallback(UserDataCallback callback) { userDataCallback_ = std::move(callback); }
    // Runs once when a play with a loop count ends.
    void setPlayEndCallback(PlayEndCallback callback) { playEndCallback_ = std::move(callback); }

    void update(float dt) override;
    void onExit() override;
    std::string getDescription() const override { return "ss::Player"; }

protected:
    Player() = default;
    bool initWithResources(ResourceManager* resources);

private:
    struct Part {
        engine::RefPtr<engine::Node> node;
        CellRef changedCell;
        CellRef shownCell;
    };

    void buildParts();
    void clearParts();
    void applyPose();
    // What a callback may do to an update in progress: a new play, another project or leaving the
    // scene ends it at once; moving the playhead (jump, stop, speed, pause) lets the records of the
    // frame being entered finish and ends the advance after them.
    struct Marks {
        unsigned generation;
        unsigned motion;
    };
    void restart() { ++generation_; }
    void hold() { ++motion_; }
    Marks marks() const { return {generation_, motion_}; }
    // Raises the user data of the frame; false when the update must not go on.
    bool enterFrame(Marks marks);
    bool stepForward(Marks marks);
    bool stepBackward(Marks marks);
    // Counts a finished pass; true when it was the play's last (the play has then ended).
    bool endPass();
    void finishPlay();

    ResourceManager* resources_ = nullptr;
    std::string dataKey_;
    std::string missingKeyLogged_;
    std::shared_ptr<const ProjectData> project_;
    const AnimationData* animation_ = nullptr;
    std::vector<Part> parts_;

    int frame_ = 0;
    double fraction_ = 0.0;  // progress towards the next frame, in frames
    int loop_ = 0;
    int passes_ = 0;
    float step_ = 1.0f;
    bool playing_ = false;
    bool animePaused_ = false;
    bool startPending_ = false;
    bool flippedX_ = false;
    unsigned generation_ = 0;
    unsigned motion_ = 0;

    UserDataCallback userDataCallback_;
    PlayEndCallback playEndCallback_;
};

}  // namespace ss
