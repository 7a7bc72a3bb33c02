#pragma once
// The audio player: one music channel and any number of effect voices addressed by handles. Silent: it
// plays nothing, keeps the state a player would have and records every call that changes what would be
// heard in a journal tests read. Files are looked up through FileUtils only to note whether they exist
// (a missing one is logged once and still "plays", so screens behave alike with and without sounds).
// One instance; main thread only.
#include <set>
#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    // What playEffect gives for a call it refuses (an empty path).
    static constexpr int kInvalidHandle = -1;

    enum class Op {
        PRELOAD_EFFECT,
        PRELOAD_MUSIC,
        PLAY_EFFECT,
        STOP_EFFECT,
        STOP_ALL_EFFECTS,
        PLAY_MUSIC,
        STOP_MUSIC,
        PAUSE_MUSIC,
        RESUME_MUSIC,
        SET_MUSIC_VOLUME,
        SET_EFFECTS_VOLUME,
    };

    // One journal entry; members a call does not have keep their defaults.
    struct Call {
        Op op = Op::PLAY_EFFECT;
        std::string path;
        int handle = kInvalidHandle;  // the voice played or stopped
        bool loop = false;
        float pitch = 1.0f;
        float pan = 0.0f;
        float gain = 1.0f;
        float volume = 0.0f;  // the volume set, after clamping to 0..1
        bool releaseData = false;
        bool fileFound = false;  // for preloads and plays

        bool operator==(const Call& other) const;
        // One line such as "playEffect se/dig.wav loop=0 pitch=1 pan=0 gain=1 -> 3".
        std::string describe() const;
    };

    static AudioEngine* getInstance();

    void preloadEffect(const std::string& path);
    void preloadBackgroundMusic(const std::string& path);

    // A new handle (from 1 up), or kInvalidHandle for an empty path.
    int playEffect(const std::string& path, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    void stopEffect(int handle);
    void stopAllEffects();
    // A looping voice plays until it is stopped; a one-shot voice has no length here and ends at once.
    bool isEffectPlaying(int handle) const;

    // Replaces whatever music played.
    void playBackgroundMusic(const std::string& path, bool loop = false);
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // True from a play until a stop, except while paused.
    bool isBackgroundMusicPlaying() const;
    // The track last played, "" after a stop.
    const std::string& getBackgroundMusicPath() const { return musicPath_; }

    // Volumes from 0 to 1 (clamped); both start at 1.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return musicVolume_; }
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return effectsVolume_; }

    const std::vector<Call>& getJournal() const { return journal_; }
    void clearJournal() { journal_.clear(); }
    // Back to the start-up state: no voices, no music, volumes 1, handles from 1, empty journal (tests).
    void reset();

private:
    AudioEngine() = default;
    bool noteFile(const std::string& path);

    std::vector<Call> journal_;
    std::set<int> loopingVoices_;
    int nextHandle_ = 1;
    std::string musicPath_;
    bool musicPlaying_ = false;
    bool musicPaused_ = false;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::set<std::string> reportedMissing_;
};

const char* toString(AudioEngine::Op op);

}  // namespace engine
