/*
 * Imitates an audio player by bookkeeping alone: calls update a few state members and append a
 * Call to the journal in the order they arrive. Calls that would have no effect, such as stopping
 * an unknown handle, are journaled too, so the journal shows what callers asked for and the
 * queries show what resulted. Looping voices live in a set of handles, while music is one path
 * with a playing and a paused flag. Call::describe turns an entry into text and takes its leading
 * word from toString.
 */
#include "engine/audio/AudioEngine.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/system/FileUtils.h"

namespace engine {

namespace {

float clampVolume(float volume) {
    return std::clamp(volume, 0.0f, 1.0f);
}

AudioEngine::Call makeCall(AudioEngine::Op op, const std::string& path = "") {
    AudioEngine::Call call;
    call.op = op;
    call.path = path;
    return call;
}

}  // namespace

// Compares every member, including fileFound, which describe leaves out for plays. Two plays can
// therefore print the same line and still be unequal.
bool AudioEngine::Call::operator==(const Call& other) const {
    return op == other.op && path == other.path && handle == other.handle && loop == other.loop &&
           pitch == other.pitch && pan == other.pan && gain == other.gain && volume == other.volume &&
           releaseData == other.releaseData && fileFound == other.fileFound;
}

std::string AudioEngine::Call::describe() const {
    char buffer[160];
    switch (op) {
        case Op::PLAY_EFFECT:
            // A refused play ends in "-> -1", since its handle keeps the default.
            std::snprintf(buffer, sizeof buffer, " loop=%d pitch=%g pan=%g gain=%g -> %d", loop ? 1 : 0,
                          pitch, pan, gain, handle);
            return std::string(toString(op)) + " " + path + buffer;
        case Op::PLAY_MUSIC:
            return std::string(toString(op)) + " " + path + (loop ? " loop=1" : " loop=0");
        case Op::PRELOAD_EFFECT:
        case Op::PRELOAD_MUSIC:
            return std::string(toString(op)) + " " + path + (fileFound ? "" : " (missing)");
        case Op::STOP_EFFECT:
            return std::string(toString(op)) + " " + std::to_string(handle);
        case Op::STOP_MUSIC:
            return std::string(toString(op)) + (releaseData ? " release=1" : " release=0");
        case Op::SET_MUSIC_VOLUME:
        case Op::SET_EFFECTS_VOLUME:
            std::snprintf(buffer, sizeof buffer, " %g", volume);
            return std::string(toString(op)) + buffer;
        // The remaining operations carry no arguments, so the name alone is the whole line.
        default:
            return toString(op);
    }
}

AudioEngine* AudioEngine::getInstance() {
    static AudioEngine engine;
    return &engine;
}

// Looks the file up on each call, so a sound that appears later is noticed. The insert succeeds
// only for a path not yet in the set, which limits the log to one line per missing path.
bool AudioEngine::noteFile(const std::string& path) {
    if (FileUtils::getInstance()->isFileExist(path)) return true;
    if (reportedMissing_.insert(path).second) log("AudioEngine: no sound file \"%s\"", path.c_str());
    return false;
}

void AudioEngine::preloadEffect(const std::string& path) {
    Call call = makeCall(Op::PRELOAD_EFFECT, path);
    call.fileFound = noteFile(path);
    journal_.push_back(std::move(call));
}

void AudioEngine::preloadBackgroundMusic(const std::string& path) {
    Call call = makeCall(Op::PRELOAD_MUSIC, path);
    call.fileFound = noteFile(path);
    journal_.push_back(std::move(call));
}

int AudioEngine::playEffect(const std::string& path, bool loop, float pitch, float pan, float gain) {
    Call call = makeCall(Op::PLAY_EFFECT, path);
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    // An empty path skips the lookup and uses up no handle, yet the call is still journaled. After
    // plays numbered 1 and 2, a refused play returns -1 and the next good one gets 3.
    if (!path.empty()) {
        call.fileFound = noteFile(path);
        call.handle = nextHandle_++;
        // Only looping voices are remembered, so isEffectPlaying is false for a one-shot right
        // after it starts.
        if (loop) loopingVoices_.insert(call.handle);
    }
    journal_.push_back(call);
    return call.handle;
}

void AudioEngine::stopEffect(int handle) {
    Call call = makeCall(Op::STOP_EFFECT);
    call.handle = handle;
    journal_.push_back(std::move(call));
    loopingVoices_.erase(handle);
}

void AudioEngine::stopAllEffects() {
    journal_.push_back(makeCall(Op::STOP_ALL_EFFECTS));
    loopingVoices_.clear();
}

bool AudioEngine::isEffectPlaying(int handle) const {
    return loopingVoices_.count(handle) != 0;
}

void AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
    Call call = makeCall(Op::PLAY_MUSIC, path);
    call.loop = loop;
    call.fileFound = noteFile(path);
    journal_.push_back(std::move(call));
    musicPath_ = path;
    // A missing file still counts as playing; only an empty path leaves the channel silent.
    musicPlaying_ = !path.empty();
    // Cleared so that a pause of the previous track does not carry over to the new one.
    musicPaused_ = false;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    Call call = makeCall(Op::STOP_MUSIC);
    call.releaseData = releaseData;
    journal_.push_back(std::move(call));
    musicPath_.clear();
    musicPlaying_ = false;
    musicPaused_ = false;
}

void AudioEngine::pauseBackgroundMusic() {
    journal_.push_back(makeCall(Op::PAUSE_MUSIC));
    // With no music playing the flag stays false, though the pause is journaled.
    if (musicPlaying_) musicPaused_ = true;
}

void AudioEngine::resumeBackgroundMusic() {
    journal_.push_back(makeCall(Op::RESUME_MUSIC));
    // Lifts a pause but never touches musicPlaying_, so resuming after a stop starts nothing.
    musicPaused_ = false;
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    return musicPlaying_ && !musicPaused_;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    // The clamped value is both stored and journaled: a request for 1.5 is recorded as 1, and -0.2
    // as 0.
    musicVolume_ = clampVolume(volume);
    Call call = makeCall(Op::SET_MUSIC_VOLUME);
    call.volume = musicVolume_;
    journal_.push_back(std::move(call));
}

void AudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    Call call = makeCall(Op::SET_EFFECTS_VOLUME);
    call.volume = effectsVolume_;
    journal_.push_back(std::move(call));
}

// Assigning a fresh object restores every member's initial value, including the set of reported
// paths, so a missing file is logged again afterwards. The object stays in place, and pointers
// from getInstance remain valid.
void AudioEngine::reset() {
    *this = AudioEngine();
}

const char* toString(AudioEngine::Op op) {
    switch (op) {
        case AudioEngine::Op::PRELOAD_EFFECT:
            return "preloadEffect";
        case AudioEngine::Op::PRELOAD_MUSIC:
            return "preloadBackgroundMusic";
        case AudioEngine::Op::PLAY_EFFECT:
            return "playEffect";
        case AudioEngine::Op::STOP_EFFECT:
            return "stopEffect";
        case AudioEngine::Op::STOP_ALL_EFFECTS:
            return "stopAllEffects";
        case AudioEngine::Op::PLAY_MUSIC:
            return "playBackgroundMusic";
        case AudioEngine::Op::STOP_MUSIC:
            return "stopBackgroundMusic";
        case AudioEngine::Op::PAUSE_MUSIC:
            return "pauseBackgroundMusic";
        case AudioEngine::Op::RESUME_MUSIC:
            return "resumeBackgroundMusic";
        case AudioEngine::Op::SET_MUSIC_VOLUME:
            return "setBackgroundMusicVolume";
        case AudioEngine::Op::SET_EFFECTS_VOLUME:
            return "setEffectsVolume";
    }
    // Reached only by a value outside the enumerators, as the switch covers each of them.
    return "?";
}

}  // namespace engine
