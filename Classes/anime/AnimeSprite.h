#pragma once
// The node that shows one animation project: a player child, the catalogue record's animation names
// and part lists, plays by animation index, a play-end callback, trigger callbacks raised by "trigger"
// user data and a frame jump left by "loop" user data. Made and registered by AnimeManager::createAnime;
// owned by the node tree it is added to and by the catalogue's registry. Main thread only; callbacks run
// from the player's per-frame update.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "anime/anime_data.h"
#include "engine/anim/Player.h"
#include "engine/scene/Node.h"

class AnimeSprite : public engine::Node {
public:
    using AnimeCallback = std::function<void(AnimeSprite*)>;
    // Trigger slots 0 to 16: the widest count any caller relies on.
    static constexpr int kTriggerSlots = 17;

    static AnimeSprite* create();
    ~AnimeSprite() override;

    // Takes the record and makes the player; called once, right after create().
    virtual void setData(anime_data data);

    // Each returns false and changes nothing for an index without a name. Asking again for the
    // animation playing does not restart it: the first form compares names, the others indexes.
    bool setAnime(int n);
    bool setAnime(int n, bool flip);
    // Plays n `loops` times (0 endlessly) from frame 0; on the animation already selected it rewinds.
    bool setAnime(int n, int loops, bool flip);
    // Like the previous one without the rewind; the start frame is drawn in 0 to range - 1.
    bool setAnime(int n, int loops, bool flip, int range);

    // Plays n once from `frame`, when `frame` lies within the animation loaded now.
    void setAnimeFrame(int n, int frame);
    // Jumps the current animation to `frame`, when it lies within it.
    void setAnimeFrame(int frame);
    // Advances the current animation by `count` frames when that stays within it (no wrap).
    void addAnimeFrame(int count);
    void setAnimeStep(float step);
    float getAnimeStep() const;
    // Stops the player and hides the sprite; no play shows it again.
    void stopAnime();
    void reset();
    void setPause(bool pause);
    // Applies the frame jump a "loop" user data left pending. Owners call it once per frame.
    using engine::Node::update;
    void update();

    void setPlayEndCallBack(AnimeCallback callback);
    // Slots outside 0 to kTriggerSlots - 1 are ignored.
    void setTriggerCallBack(int n, AnimeCallback callback);
    bool hasTriggerCallBack(int n) const;
    void userDataCallBack(ss::Player* player, const ss::UserData& data);

    void setPlayerZOrder(float z);
    void setAnimeColor(int r, int g, int b);
    void setPlayerRotation(float angle);

    void addPartsChild(const std::string& partName, engine::Node* node);
    void removePartsChild(const std::string& partName);
    // Cell swaps of part n (entry n of the part lists); out-of-range indexes change nothing.
    void setChangeCell(int n);
    void setPartsCell(int n, int c);
    void setPartsSSCE(int n, int m);
    void setPartsCellSsce(int n, int m, int c);

    ss::Player* getPlayer() const { return player; }
    int getPartCount() const { return partCount; }
    int getAnimeCount() const { return animeCount; }
    int getAnimeIndex() const { return animeIndex; }
    const std::string& getAnimeName() const { return animeName; }
    const std::vector<std::string>& getAnimeNames() const { return animeNames; }
    const std::string& getDataKey() const { return dataKey; }
    int getLoopFrame() const { return loopFrame; }
    int getNoPause() const { return noPause; }
    void setNoPause(int flag) { noPause = flag; }

    std::string getDescription() const override { return "AnimeSprite"; }

protected:
    AnimeSprite();
    bool validAnime(int n) const;
    // Creates the player on the kit's default resources, showing the project under `key`.
    void makePlayer(const std::string& key);
    void bindUserData();
    // Shows `cell` of cell map `map` on part n.
    void applyPartCell(int n, const std::string& map, const std::string& cell);

    ss::Player* player = nullptr;
    std::vector<std::string> animeNames;
    int animeCount = 0;
    int animeIndex = 0;
    std::string animeName;
    std::string dataKey;
    int startFrame = 0;
    int loopFrame = -1;
    AnimeCallback playEndCallBack;
    std::array<AnimeCallback, kTriggerSlots> triggerCallBack;
    std::vector<std::string> partNames;
    std::vector<std::string> partSsce;
    std::vector<std::string> partCell;
    std::vector<std::vector<std::string>> cellLists;
    std::vector<std::vector<std::string>> ssceLists;
    int partCount = 0;
    int noPause = 0;

private:
    // The player's callbacks reach the sprite through this, so a player that outlives its sprite (held
    // elsewhere) calls nothing.
    struct Self {
        AnimeSprite* sprite;
    };
    std::shared_ptr<Self> self_;
};
