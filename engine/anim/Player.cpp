/*
 * Plays an animation of a loaded project by posing a tree of nodes, one node per project part.
 * setData() builds the tree, play() picks an animation, and update() turns elapsed time into whole
 * frames, walking them one at a time so that user data on frames passed over is still delivered.
 * applyPose() writes the state at frame_ to the nodes. Callbacks can call into the player in the
 * middle of that walk, so update() takes marks first, and the walk gives up when generation_ or
 * motion_ no longer match them.
 */
#include "engine/anim/Player.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/anim/ResourceManager.h"
#include "engine/base/Log.h"

namespace ss {

namespace {

uint8_t clampByte(int value) {
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

}  // namespace

Player* Player::create(ResourceManager* resources) {
    Player* player = new (std::nothrow) Player();
    if (player && player->initWithResources(resources)) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

bool Player::initWithResources(ResourceManager* resources) {
    if (!Node::init()) return false;
    resources_ = resources ? resources : ResourceManager::getInstance();
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    scheduleUpdate();
    return true;
}

// --- Project -------------------------------------------------------------------------------------

void Player::setData(const std::string& dataKey) {
    std::shared_ptr<const ProjectData> project = resources_->getProject(dataKey);
    if (!project && missingKeyLogged_ != dataKey) {
        engine::log("ss::Player: no project loaded under \"%s\"", dataKey.c_str());
        missingKeyLogged_ = dataKey;
    }
    dataKey_ = dataKey;
    // The same project object leaves parts and playback untouched. A null project never matches,
    // so an unknown key empties the player.
    if (project && project == project_) return;
    restart();
    playing_ = false;
    startPending_ = false;
    animation_ = nullptr;
    frame_ = 0;
    fraction_ = 0.0;
    // clearParts() reads the parents from project_, so it must run before the new project is put
    // in.
    clearParts();
    project_ = std::move(project);
    buildParts();
    applyPose();
}

// parts_[i] belongs to project_->parts[i]; the other methods rely on the shared index.
void Player::buildParts() {
    if (!project_) return;
    parts_.reserve(project_->parts.size());
    for (size_t i = 0; i < project_->parts.size(); ++i) {
        const PartDef& def = project_->parts[i];
        engine::Node* node = engine::Node::create();
        node->setName(def.name);
        node->setCascadeOpacityEnabled(true);
        node->setCascadeColorEnabled(true);
        node->setGlobalZOrder(getGlobalZOrder());
        // Parents precede their children (the loader guarantees it), so the parent node exists.
        engine::Node* parent =
            def.parent < 0 ? static_cast<engine::Node*>(this) : parts_[def.parent].node.get();
        parent->addChild(node, static_cast<int>(i));
        parts_.push_back(Part{node, {}, def.cell});
    }
}

// Only parts without a parent are detached here, and the rest hang below them. The getParent()
// check leaves alone a node that has been moved elsewhere.
void Player::clearParts() {
    for (size_t i = 0; i < parts_.size(); ++i) {
        if (project_->parts[i].parent < 0 && parts_[i].node->getParent() == this)
            removeChild(parts_[i].node.get(), true);
    }
    parts_.clear();
}

// --- Playback ------------------------------------------------------------------------------------

void Player::play(const std::string& animeName, int loop, int startFrameNo) {
    if (!project_) return;  // setData has said so
    const AnimationData* animation = project_->findAnimation(animeName);
    if (!animation) {
        engine::log("ss::Player: no animation \"%s\" in \"%s\"", animeName.c_str(), dataKey_.c_str());
        return;
    }
    restart();
    animation_ = animation;
    loop_ = std::max(loop, 0);
    passes_ = 0;
    step_ = 1.0f;
    animePaused_ = false;
    playing_ = true;
    frame_ = std::clamp(startFrameNo, 0, animation->frameCount - 1);
    fraction_ = 0.0;
    // The start frame's user data waits for the next update(), so no callback runs from inside
    // play().
    startPending_ = true;
    applyPose();
}

void Player::stop() {
    hold();
    playing_ = false;
    startPending_ = false;
    fraction_ = 0.0;
}

void Player::animePause() {
    hold();
    animePaused_ = true;
}

void Player::animeResume() {
    animePaused_ = false;
}

std::string Player::getPlayAnimeName() const {
    return animation_ ? animation_->name : std::string();
}

// A number outside the animation is ignored. User data on the frame jumped to is not delivered,
// since enterFrame() runs only for a pending start frame and for frames that update() steps into.
void Player::setFrameNo(int frameNo) {
    if (!animation_ || frameNo < 0 || frameNo >= animation_->frameCount) return;
    hold();
    // Only a real jump drops the start frame's pending user data.
    if (frameNo != frame_) startPending_ = false;
    frame_ = frameNo;
    fraction_ = 0.0;
    applyPose();
}

int Player::getMaxFrame() const {
    return animation_ ? animation_->frameCount : 0;
}

void Player::setLoop(int loop) {
    loop_ = std::max(loop, 0);
}

// A negative step plays backwards and 0 stands still. Infinity and NaN become 0, because a NaN in
// fraction_ would stay there through later additions.
void Player::setStep(float step) {
    hold();
    step_ = std::isfinite(step) ? step : 0.0f;
}

void Player::update(float dt) {
    if (!animation_ || !playing_ || animePaused_) return;
    // Callbacks may release this player or its parent, or switch project; both stay alive until we return.
    engine::RefPtr<Player> keep(this);
    std::shared_ptr<const ProjectData> project = project_;
    const Marks start = marks();
    if (startPending_) {
        startPending_ = false;
        if (!enterFrame(start)) return;
    }
    // Counts in frames: 30 fps, a dt of 1/60 s and step 1 add 0.5, so every second update moves
    // one frame.
    fraction_ += static_cast<double>(animation_->fps) * static_cast<double>(dt) * static_cast<double>(step_);
    // A float frame time sums to a whole frame only approximately; never lose a frame to that.
    const double nearest = std::round(fraction_);
    if (std::fabs(fraction_ - nearest) < 1e-4) fraction_ = nearest;
    // After a long stall the frames beyond the limit are dropped, not caught up later.
    fraction_ = std::clamp(fraction_, -static_cast<double>(kMaxFramesPerUpdate),
                           static_cast<double>(kMaxFramesPerUpdate));
    while (fraction_ >= 1.0) {
        // Taken off before the step, because a callback in it may call play() or setFrameNo(),
        // which set fraction_ anew.
        fraction_ -= 1.0;
        if (!stepForward(start)) return;
    }
    while (fraction_ <= -1.0) {
        fraction_ += 1.0;
        if (!stepBackward(start)) return;
    }
    applyPose();
}

// The pass ends when the frame after the last one is due, so the last frame gets its full time
// too. False tells update() to return at once.
bool Player::stepForward(Marks start) {
    if (frame_ + 1 < animation_->frameCount) {
        ++frame_;
    } else {
        if (endPass()) return false;
        frame_ = 0;
    }
    return enterFrame(start);
}

// From frame 0 the first step back already completes a pass, so with loop_ at 1 the play ends
// there.
bool Player::stepBackward(Marks start) {
    if (frame_ > 0) {
        --frame_;
    } else {
        if (endPass()) return false;
        frame_ = animation_->frameCount - 1;
    }
    return enterFrame(start);
}

// With loop_ at 2 the first pass wraps and the second finishes. Passes are counted in endless play
// as well, so setLoop(2) after three passes ends the play at the next one.
bool Player::endPass() {
    ++passes_;
    if (loop_ == 0 || passes_ < loop_) return false;
    finishPlay();
    return true;
}

// A changed generation_ stops at once, even between two records of one frame. A changed motion_
// lets the frame's remaining records out first and then ends the walk.
bool Player::enterFrame(Marks start) {
    std::span<const UserData> records = animation_->userDataAt(frame_);
    if (records.empty() || !userDataCallback_) return true;
    applyPose();  // the parts show the frame the record stands on
    for (const UserData& record : records) {
        // A copy: the callback may replace or clear itself.
        UserDataCallback callback = userDataCallback_;
        if (!callback) break;
        callback(this, record);
        if (generation_ != start.generation) return false;
    }
    return motion_ == start.motion;
}

// The callback comes last, with playing_ already false, so it can start the next animation without
// that state being overwritten here.
void Player::finishPlay() {
    playing_ = false;
    fraction_ = 0.0;
    applyPose();
    PlayEndCallback callback = playEndCallback_;
    if (callback) callback(this);
}

void Player::onExit() {
    restart();
    Node::onExit();
}

// --- Look ----------------------------------------------------------------------------------------

void Player::setColor(int r, int g, int b) {
    Node::setColor(engine::Color3B(clampByte(r), clampByte(g), clampByte(b)));
}

void Player::setAlpha(int alpha) {
    setOpacity(clampByte(alpha));
}

void Player::setFlippedX(bool flipped) {
    flippedX_ = flipped;
    applyPose();
}

void Player::setGlobalZOrder(float z) {
    Node::setGlobalZOrder(z);
    for (Part& part : parts_) part.node->setGlobalZOrder(z);
}

// Overwrites position, scale, rotation, opacity and visibility of every part, so outside changes
// to those last only until the next call.
void Player::applyPose() {
    if (!project_) return;
    for (size_t i = 0; i < parts_.size(); ++i) {
        const PartDef& def = project_->parts[i];
        PartPose pose;
        if (animation_) {
            pose = animation_->poseAt(def, static_cast<int>(i), frame_);
        } else {
            pose.cell = def.cell;
        }
        // Mirroring conjugates every part transform: x and the turn change sign, scale stays.
        if (flippedX_) {
            pose.position.x = -pose.position.x;
            pose.rotation = -pose.rotation;
        }
        Part& part = parts_[i];
        engine::Node* node = part.node.get();
        node->setPosition(pose.position);
        node->setScale(pose.scale.x, pose.scale.y);
        node->setRotation(pose.rotation);
        node->setOpacity(pose.opacity);
        node->setVisible(pose.visible);
        // A cell set by setPartCell() wins over the animation's own, also across play() calls,
        // until it is reset or the parts are rebuilt.
        part.shownCell = part.changedCell.empty() ? pose.cell : part.changedCell;
    }
}

// --- Parts ---------------------------------------------------------------------------------------

int Player::getPartIndex(const std::string& partName) const {
    return project_ ? project_->findPart(partName) : -1;
}

std::string Player::getPartName(int partIndex) const {
    if (partIndex < 0 || partIndex >= getPartCount()) return {};
    return project_->parts[partIndex].name;
}

engine::Node* Player::getPartSprite(const std::string& partName, int partIndex) const {
    // -1 means look up by name; with another index the name is ignored.
    int index = partIndex == -1 ? getPartIndex(partName) : partIndex;
    if (index < 0 || index >= getPartCount()) return nullptr;
    return parts_[index].node.get();
}

bool Player::addPartsChild(const std::string& partName, engine::Node* child) {
    engine::Node* part = getPartSprite(partName);
    if (!part || !child) {
        engine::log("ss::Player: no part \"%s\" in \"%s\" to add a node to", partName.c_str(),
                    dataKey_.c_str());
        return false;
    }
    part->addChild(child);
    return true;
}

void Player::removePartsChild(const std::string& partName) {
    engine::Node* part = getPartSprite(partName);
    if (!part) return;
    // Child parts share this list with attached nodes and must stay. The nodes are collected first
    // because removeChild() changes the list being read.
    std::vector<engine::Node*> attached;
    for (engine::Node* child : part->getChildren()) {
        bool isPart = std::any_of(parts_.begin(), parts_.end(),
                                  [child](const Part& p) { return p.node.get() == child; });
        if (!isPart) attached.push_back(child);
    }
    for (engine::Node* child : attached) part->removeChild(child, true);
}

bool Player::setPartCell(const std::string& partName, const std::string& cellMapName,
                         const std::string& cellName) {
    int index = getPartIndex(partName);
    if (index < 0) {
        engine::log("ss::Player: no part \"%s\" in \"%s\" for cell \"%s\"", partName.c_str(),
                    dataKey_.c_str(), cellName.c_str());
        return false;
    }
    Part& part = parts_[index];
    // Two empty names take the replacement off, and the pose brings back the regular cell.
    if (cellMapName.empty() && cellName.empty()) {
        part.changedCell = {};
        applyPose();
        return true;
    }
    const CellMap* map = project_->findCellMap(cellMapName);
    int cell = map ? map->find(cellName) : -1;
    // A failed lookup leaves an earlier replacement in place.
    if (cell < 0) {
        engine::log("ss::Player: no cell \"%s\" in cell map \"%s\" of \"%s\"", cellName.c_str(),
                    cellMapName.c_str(), dataKey_.c_str());
        return false;
    }
    part.changedCell = {map->name, map->cells[cell]};
    // Set here too, so getPartCell() reports the new cell before the next pose.
    part.shownCell = part.changedCell;
    return true;
}

CellRef Player::getPartCell(const std::string& partName) const {
    int index = getPartIndex(partName);
    return index < 0 ? CellRef{} : parts_[index].shownCell;
}

}  // namespace ss
