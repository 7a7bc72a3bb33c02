/*
 * Plays the animations of one record through a child player and swaps the cells of its parts.
 * setData() must come first: it copies the names and part lists, makes the player and starts
 * animation 0. The setAnime() forms then switch by index, each with its own rule for when playback
 * restarts. Player events come back through callbacks that reach the sprite by the shared self_,
 * which the destructor empties. A "loop" event leaves its frame in loopFrame for the next
 * update().
 */
#include "anime/AnimeSprite.h"

#include <new>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/RefPtr.h"

namespace {

// Gives null for an index outside the list, negative ones included. The pointer leads into the
// list itself, so it holds only until the list changes.
template <typename T>
const T* entry(const std::vector<T>& list, int index) {
    return index >= 0 && static_cast<size_t>(index) < list.size() ? &list[static_cast<size_t>(index)]
                                                                  : nullptr;
}

// An argument the calling method does not take is passed as -1.
void logCellIndex(const char* operation, int n, int m, int c) {
    engine::log("-- AnimeSprite::%s(%d, %d, %d): no such part, cell map or cell --", operation, n, m, c);
}

}  // namespace

// Player callbacks hold a copy of this shared pointer instead of the sprite's address, so they can
// find out that the sprite is gone.
AnimeSprite::AnimeSprite() : self_(std::make_shared<Self>(Self{this})) {}

AnimeSprite::~AnimeSprite() {
    // Cleared before the children go, so a callback fired while they are removed, or later by a
    // player that lives on, finds null and does nothing.
    self_->sprite = nullptr;
    removeAllChildren();
}

AnimeSprite* AnimeSprite::create() {
    auto* sprite = new (std::nothrow) AnimeSprite();
    if (!sprite) return nullptr;
    if (!sprite->init()) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

// --- Data ---------------------------------------------------------------------------------------------

void AnimeSprite::makePlayer(const std::string& key) {
    // Callbacks set on the old player are not carried over, so they must be installed again after
    // this call. The new player has no parent until the caller adds it.
    if (player) {
        player->removeFromParent();
        player = nullptr;
    }
    player = ss::Player::create();
    player->setData(key);
}

void AnimeSprite::bindUserData() {
    std::shared_ptr<Self> self = self_;
    player->setUserDataCallback([self](ss::Player* source, const ss::UserData& data) {
        if (AnimeSprite* sprite = self->sprite) {
            // Holds a reference while the event is handled, since a trigger callback may drop the
            // last other one.
            engine::RefPtr<AnimeSprite> keep(sprite);
            sprite->userDataCallBack(source, data);
        }
    });
}

void AnimeSprite::setData(anime_data data) {
    animeNames = std::move(data.animeNames);
    animeCount = data.animeCount;
    partCount = static_cast<int>(data.partNames.size());
    for (size_t i = 0; i < data.partNames.size(); ++i) {
        partNames.push_back(data.partNames[i]);
        // The optional lists may be shorter than partNames. Missing entries are left out, and
        // entry() later turns such an index into a log line instead of a read past the end.
        if (!data.partSsce.empty() && i < data.partSsce.size()) partSsce.push_back(data.partSsce[i]);
        if (!data.ssceLists.empty() && i < data.ssceLists.size()) ssceLists.push_back(data.ssceLists[i]);
        if (!data.partCell.empty() && i < data.partCell.size()) partCell.push_back(data.partCell[i]);
        if (!data.cellLists.empty() && i < data.cellLists.size()) cellLists.push_back(data.cellLists[i]);
    }

    makePlayer(data.dataKey);
    animeIndex = 0;
    // Starts animation 0 at frame 0 with loop count 0, which is endless. Storing its name lets a
    // following setAnime(0) carry on without a restart.
    if (const std::string* first = entry(animeNames, 0)) {
        player->play(*first, 0, 0);
        player->setFrameNo(0);
        animeName = *first;
    } else {
        engine::log("-- AnimeSprite: animation %d has no animation names --", data.id);
    }
    player->setScale(1.0f);
    addChild(player);
    bindUserData();
    loopFrame = -1;
}

// Checks both the count and the vector, as the count arrives as a separate field of the record.
// Empty names, such as those from missing columns, are refused too.
bool AnimeSprite::validAnime(int n) const {
    return n >= 0 && n < animeCount && n < static_cast<int>(animeNames.size()) && !animeNames[n].empty();
}

// --- Playing ------------------------------------------------------------------------------------------

bool AnimeSprite::setAnime(int n) {
    if (!validAnime(n) || !player) return false;
    // Compares names, not indexes, so moving between two indexes with the same name does not
    // restart playback.
    if (animeNames[n] != animeName) {
        player->stop();
        player->play(animeNames[n], 0, 0);
        animeName = animeNames[n];
    }
    animeIndex = n;
    // Drops a loop frame still waiting, which would otherwise make the next update() jump within
    // the new animation.
    loopFrame = -1;
    return true;
}

bool AnimeSprite::setAnime(int n, bool flip) {
    if (!validAnime(n) || !player) return false;
    // Compares indexes, so the same index keeps playing and only the flip is applied.
    if (n != animeIndex) {
        animeName = animeNames[n];
        player->stop();
        player->play(animeName, 0, 0);
    }
    animeIndex = n;
    loopFrame = -1;
    player->setFlippedX(flip);
    return true;
}

bool AnimeSprite::setAnime(int n, int loops, bool flip) {
    if (!validAnime(n) || !player) return false;
    if (n != animeIndex) {
        player->stop();
        player->play(animeNames[n], loops, 0);
        animeName = animeNames[n];
    }
    // Runs for the current animation too, so this form always goes back to frame 0; the loop
    // count, however, is applied only when the index changes.
    player->setFrameNo(0);
    animeIndex = n;
    loopFrame = -1;
    player->setFlippedX(flip);
    return true;
}

bool AnimeSprite::setAnime(int n, int loops, bool flip, int range) {
    if (!validAnime(n) || !player) return false;
    if (n != animeIndex) {
        // The upper bound is exclusive: a range of 30 starts at a frame from 0 to 29, so copies of
        // one animation need not move in step. A range of 1 or less starts at 0, which also keeps
        // a negative value out of the unsigned cast.
        const auto start =
            range > 1 ? static_cast<int>(engine::Random::arc4randomUniform(static_cast<uint32_t>(range))) : 0;
        player->stop();
        player->play(animeNames[n], loops, start);
        animeName = animeNames[n];
    }
    animeIndex = n;
    loopFrame = -1;
    player->setFlippedX(flip);
    return true;
}

void AnimeSprite::setAnimeFrame(int n, int frame) {
    if (!validAnime(n) || !player) return;
    if (frame >= 0 && frame < player->getMaxFrame()) player->play(animeNames[n], 1, frame);
}

void AnimeSprite::setAnimeFrame(int frame) {
    if (!player) return;
    // A frame out of range is ignored, not clamped.
    if (frame >= 0 && frame < player->getMaxFrame()) player->setFrameNo(frame);
}

void AnimeSprite::addAnimeFrame(int count) {
    if (!player) return;
    // The count may be negative. A step past either end is dropped whole: at frame 8 of 10, adding
    // 3 gives 11 and the frame stays 8.
    const int frame = player->getFrameNo() + count;
    if (frame >= 0 && frame < player->getMaxFrame()) player->setFrameNo(frame);
}

void AnimeSprite::setAnimeStep(float step) {
    if (player) player->setStep(step);
}

float AnimeSprite::getAnimeStep() const {
    return player ? player->getStep() : 0.0f;
}

void AnimeSprite::stopAnime() {
    if (player) player->stop();
    setVisible(false);
}

// Unlike stopAnime(), leaves the sprite visible.
void AnimeSprite::reset() {
    if (player) player->stop();
}

void AnimeSprite::setPause(bool pause) {
    if (!player) return;
    if (pause) {
        player->animePause();
    } else {
        player->animeResume();
    }
}

// Applies a waiting loop frame once. The value -1 means none is waiting, so further calls leave
// the player alone until another event sets one.
void AnimeSprite::update() {
    if (loopFrame == -1) return;
    if (player) player->setFrameNo(loopFrame);
    loopFrame = -1;
}

// --- Callbacks ----------------------------------------------------------------------------------------

void AnimeSprite::setPlayEndCallBack(AnimeCallback callback) {
    playEndCallBack = std::move(callback);
    // Without a player the callback is only stored, and makePlayer() does not install it, so call
    // this after setData().
    if (!player) return;
    std::shared_ptr<Self> self = self_;
    player->setPlayEndCallback([self](ss::Player*) {
        AnimeSprite* sprite = self->sprite;
        if (!sprite || !sprite->playEndCallBack) return;
        engine::RefPtr<AnimeSprite> keep(sprite);
        AnimeCallback callback = sprite->playEndCallBack;  // the callback may replace itself
        callback(sprite);
    });
}

void AnimeSprite::setTriggerCallBack(int n, AnimeCallback callback) {
    if (n < 0 || n >= kTriggerSlots) {
        engine::log("-- AnimeSprite::setTriggerCallBack: no trigger slot %d --", n);
        return;
    }
    // An empty callback clears the slot, and its trigger then does nothing.
    triggerCallBack[static_cast<size_t>(n)] = std::move(callback);
}

bool AnimeSprite::hasTriggerCallBack(int n) const {
    return n >= 0 && n < kTriggerSlots && static_cast<bool>(triggerCallBack[static_cast<size_t>(n)]);
}

void AnimeSprite::userDataCallBack(ss::Player* source, const ss::UserData& data) {
    if (!data.hasText) return;
    // The event's integer is the frame to go back to. The jump is made at once, and the frame is
    // kept so that update() sets it again.
    if (data.text == "loop") {
        if (source) source->setFrameNo(data.integer);
        loopFrame = data.integer;
    } else if (data.text == "trigger") {
        if (data.integer < 0 || data.integer >= kTriggerSlots) {
            engine::log("-- AnimeSprite \"%s\": trigger %d has no slot --",
                        source ? source->getDataKey().c_str() : "", data.integer);
            return;
        }
        // Works on a copy, because the callback may replace the one in its own slot while it runs.
        AnimeCallback callback = triggerCallBack[static_cast<size_t>(data.integer)];
        if (callback) callback(this);
    }
}

// --- Look ---------------------------------------------------------------------------------------------

void AnimeSprite::setPlayerZOrder(float z) {
    if (player) player->setGlobalZOrder(z);
}

void AnimeSprite::setAnimeColor(int r, int g, int b) {
    if (player) player->setColor(r, g, b);
}

void AnimeSprite::setPlayerRotation(float angle) {
    if (player) player->setRotation(angle);
}

// --- Parts --------------------------------------------------------------------------------------------

void AnimeSprite::addPartsChild(const std::string& partName, engine::Node* node) {
    if (player && node) player->addPartsChild(partName, node);
}

void AnimeSprite::removePartsChild(const std::string& partName) {
    if (player) player->removePartsChild(partName);
}

// Indexes partNames without a check, so callers must first have found n valid through entry().
void AnimeSprite::applyPartCell(int n, const std::string& map, const std::string& cell) {
    if (player) player->setPartCell(partNames[static_cast<size_t>(n)], map, cell);
}

void AnimeSprite::setChangeCell(int n) {
    // A record without parts, such as any AnimeEffect's, returns here silently; only a bad index
    // into existing parts is logged.
    if (partNames.empty()) return;
    const std::string* map = entry(partSsce, n);
    const std::string* cell = entry(partCell, n);
    if (!entry(partNames, n) || !map || !cell) return logCellIndex("setChangeCell", n, -1, -1);
    applyPartCell(n, *map, *cell);
}

void AnimeSprite::setPartsCell(int n, int c) {
    if (partNames.empty()) return;
    const std::string* map = entry(partSsce, n);
    const std::vector<std::string>* cells = entry(cellLists, n);
    // Part n has one fixed map here, and c picks from its own list of cells. A missing list gives
    // a null cell, which the check below catches.
    const std::string* cell = cells ? entry(*cells, c) : nullptr;
    if (!entry(partNames, n) || !map || !cell) return logCellIndex("setPartsCell", n, -1, c);
    applyPartCell(n, *map, *cell);
}

void AnimeSprite::setPartsSSCE(int n, int m) {
    if (partNames.empty()) return;
    // The reverse of setPartsCell(): m picks the map and the cell is fixed.
    const std::vector<std::string>* maps = entry(ssceLists, n);
    const std::string* map = maps ? entry(*maps, m) : nullptr;
    const std::string* cell = entry(partCell, n);
    if (!entry(partNames, n) || !map || !cell) return logCellIndex("setPartsSSCE", n, m, -1);
    applyPartCell(n, *map, *cell);
}

// Picks both from the part's lists: (0, 1, 2) puts cellLists[0][2] of map ssceLists[0][1] on
// partNames[0]. If any index fails, the part keeps its present cell.
void AnimeSprite::setPartsCellSsce(int n, int m, int c) {
    if (partNames.empty()) return;
    const std::vector<std::string>* maps = entry(ssceLists, n);
    const std::string* map = maps ? entry(*maps, m) : nullptr;
    const std::vector<std::string>* cells = entry(cellLists, n);
    const std::string* cell = cells ? entry(*cells, c) : nullptr;
    if (!entry(partNames, n) || !map || !cell) return logCellIndex("setPartsCellSsce", n, m, c);
    applyPartCell(n, *map, *cell);
}
