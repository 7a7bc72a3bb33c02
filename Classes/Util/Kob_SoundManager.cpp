/*
 * Plays sound effects and background music through the shared audio engine, by integer ids that
 * index two fixed file tables. All state is static, so there is one current track, one fade and
 * one set of play counts for the whole program. PreLoadSounds comes first: it sets the starting
 * state and hands every file to the engine. Effect requests pass an id check and a per-id play cap
 * that lasts until ResetSoundEffectsNum. A music fade is only recorded by PlayMusicFade; repeated
 * UpdateFade calls carry it out.
 */
#include "Util/Kob_SoundManager.h"

#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"

namespace {

constexpr const char* kEffectFolder = "res/audio/se/";
constexpr const char* kMusicFolder = "res/audio/bgm/";
constexpr float kPreloadVolume = 0.5f;
constexpr float kLowPitch = 0.6f;

// Rows may only be appended or replaced in place, since inserting one shifts the id of every later
// sound. A table shorter than kEffectCount still compiles, but its tail has null file pointers
// that getEffectPath would append.
struct EffectRow {
    const char* file;
    // Seconds; 0.0 where no caller needs the length.
    float length;
};

// Row index = sound id.
constexpr EffectRow kEffects[Kob_SoundManager::kEffectCount] = {
    {"se_anm_bigtree.wav", 0.0f},
    {"se_anm_gaath.wav", 0.0f},
    {"se_anm_hana.wav", 0.0f},
    {"se_anm_haoto_1.wav", 0.0f},
    {"se_anm_haoto_2.wav", 0.0f},
    {"se_anm_ido1.wav", 0.0f},
    {"se_anm_ido2.wav", 0.0f},
    {"se_anm_ido3.wav", 0.0f},
    {"se_anm_iruka.wav", 0.0f},
    {"se_anm_kieru.wav", 0.0f},
    {"se_anm_sakadachi.wav", 0.0f},
    {"se_anm_shell.wav", 0.0f},
    {"se_anm_sneak.wav", 0.0f},
    {"se_anm_swing.wav", 0.0f},
    {"se_anm_toraton.wav", 0.0f},
    {"se_anm_tuno.wav", 0.0f},
    {"se_button_title_start.wav", 0.0f},
    {"se_crashcoin_2.wav", 0.0f},
    {"se_crashcracker_2.wav", 0.0f},
    {"jingle_gameclear.wav", 10.0f},
    {"jingle_gameover.wav", 9.0f},
    {"jingle_itemget.wav", 2.0f},
    {"jingle_levelup.wav", 3.0f},
    {"jingle_start.wav", 4.0f},
    {"se_button_regi.wav", 0.0f},
    {"se_diaget.wav", 0.0f},
    {"se_managet.wav", 0.0f},
    {"se_navi.wav", 0.0f},
    {"se_result_don.wav", 0.0f},
    {"se_result_gage.wav", 0.0f},
    {"se_result_rnd.wav", 0.0f},
    {"se_capsul_op1.wav", 0.0f},
    {"se_capsul_op2.wav", 0.0f},
    {"se_dig.wav", 0.0f},
    {"se_gardian_alarm.wav", 0.0f},
    {"se_gardian_bind.wav", 0.0f},
    {"se_gardian_bomb.wav", 0.0f},
    {"se_gardian_boost.wav", 0.0f},
    {"se_gardian_break.wav", 0.0f},
    {"se_gardian_grow1.wav", 0.0f},
    {"se_gardian_grow2.wav", 0.0f},
    {"se_gardian_hit.wav", 0.0f},
    {"se_kyojin_foot1.wav", 0.0f},
    {"se_kyojin_foot2.wav", 0.0f},
    {"se_kyojin_foot3.wav", 0.0f},
    {"se_magic_barrier_1.wav", 0.0f},
    {"se_magic_barrier_2.wav", 0.0f},
    {"se_magic_kaen_fire.wav", 0.0f},
    {"se_magic_kaen.wav", 0.0f},
    {"se_magic_kagaribi.wav", 0.0f},
    {"se_magic_kara_1.wav", 0.0f},
    {"se_magic_kara_2.wav", 0.0f},
    {"se_magic_kinone.wav", 0.0f},
    {"se_popup_close.wav", 0.0f},
    {"se_popup_open.wav", 0.0f},
    {"se_treasure.wav", 0.0f},
    {"se_button_select.wav", 0.0f},
    {"se_button_decide1.wav", 0.0f},
    {"se_button_cancel.wav", 0.0f},
    {"se_crashcoin.wav", 0.0f},
    {"se_crashcracker.wav", 0.0f},
    {"se_crashfire.wav", 0.0f},
    {"se_crashice.wav", 0.0f},
    {"se_crashkakera.wav", 0.0f},
    {"se_hardrock.wav", 0.0f},
    {"se_heartbeat.wav", 0.0f},
    {"se_ojiama_bomb.wav", 0.0f},
    {"se_ojyama_suck.wav", 0.0f},
    {"se_crashrock.wav", 0.0f},
    {"se_kyojin_rideoff.wav", 0.0f},
    {"se_kyojin_rideon.wav", 0.0f},
    {"se_kyojin_voice1.wav", 0.0f},
    {"se_kyojin_voice2.wav", 0.0f},
    {"se_kyojin_voice3.wav", 0.0f},
    {"se_kyojin_voice4.wav", 0.0f},
    {"se_kyojin_voice5.wav", 0.0f},
    {"se_kyojin_voice6.wav", 0.0f},
    {"se_vuzo_foot1.wav", 0.0f},
    {"se_vuzo_foot2.wav", 0.0f},
    {"se_demo_1.wav", 0.0f},
    {"se_demo_2.wav", 0.0f},
    {"se_count_123.wav", 0.0f},
    {"se_count_start.wav", 0.0f},
    {"se_magic_kairiki_1.wav", 0.0f},
    {"se_magic_kairiki_2.wav", 0.0f},
    {"se_magic_mizore_1.wav", 0.0f},
    {"se_magic_mizore_2.wav", 0.0f},
    {"se_magic_mizore_3.wav", 0.0f},
    {"se_magic_sekika_1.wav", 0.0f},
    {"se_magic_sekika_2.wav", 0.0f},
    {"se_magic_kinka_1.wav", 0.0f},
    {"se_magic_kinka_2.wav", 0.0f},
    {"se_magic_kara_3.wav", 0.0f},
    {"jingle_harvest.wav", 1.0f},
    {"kyojin_voice_1.wav", 0.0f},
    {"kyojin_voice_2.wav", 0.0f},
    {"kyojin_voice_3.wav", 0.0f},
    {"se_harvest_beat1.wav", 0.0f},
    {"se_harvest_beat2.wav", 0.0f},
    {"se_kinomi_flash.wav", 0.0f},
    {"se_kinomi_swing.wav", 0.0f},
    {"se_kinomi_vacuum.wav", 0.0f},
    {"se_kyojin_voice_1.wav", 0.0f},
    {"se_kyojin_voice_2.wav", 0.0f},
    {"se_kyojin_voice_3.wav", 0.0f},
};

// Row index = track id.
constexpr const char* kMusic[Kob_SoundManager::kMusicCount] = {
    "bgm_opening.mp3",       "bgm_title.mp3",      "bgm_wm.mp3",
    "bgm_zaridizi_menu.mp3", "bgm_zaridizi_1.mp3", "bgm_zaridizi_2.mp3",
    "bgm_zaridizi_3.mp3",    "bgm_result1.mp3",    "bgm_result2.mp3",
};

engine::AudioEngine* audio() {
    return engine::AudioEngine::getInstance();
}

}  // namespace

bool Kob_SoundManager::BlockSoundFlag = false;
// Id of the track last started, -1 for none. The initial 0 reads as track 0 already playing, so
// PlayMusic(0) does nothing until PreLoadSounds has set -1.
int Kob_SoundManager::MusicNowPlaying = 0;
// 0 idle, 1 lowering the old track, 2 raising the new one.
int Kob_SoundManager::_fadeState = 0;
int Kob_SoundManager::_nextPath = 0;
// Volume change per UpdateFade call, not a time.
float Kob_SoundManager::_delayFade = 0.0f;
float Kob_SoundManager::_volumeNow = 0.0f;
float Kob_SoundManager::_volumeEnd = 0.0f;
// Volume last written by UpdateFade, kept so that the engine is called only when the fade has
// moved.
float Kob_SoundManager::_volumeOld = 0.0f;
int Kob_SoundManager::_playCounts[kEffectCount] = {};

bool Kob_SoundManager::isEffect(int id, const char* operation) {
    if (id >= 0 && id < kEffectCount) return true;
    engine::log("-- Kob_SoundManager %s: sound id %d outside 0 to %d --", operation, id, kEffectCount - 1);
    return false;
}

bool Kob_SoundManager::isMusic(int id, const char* operation) {
    if (id >= 0 && id < kMusicCount) return true;
    engine::log("-- Kob_SoundManager %s: track id %d outside 0 to %d --", operation, id, kMusicCount - 1);
    return false;
}

// Id 19 gives "res/audio/se/jingle_gameclear.wav"; an id out of range gives an empty string
// without a log line.
std::string Kob_SoundManager::getEffectPath(int id) {
    if (id < 0 || id >= kEffectCount) return {};
    return std::string(kEffectFolder) + kEffects[id].file;
}

std::string Kob_SoundManager::getMusicPath(int id) {
    if (id < 0 || id >= kMusicCount) return {};
    return std::string(kMusicFolder) + kMusic[id];
}

int Kob_SoundManager::getPlayCount(int id) {
    return id >= 0 && id < kEffectCount ? _playCounts[id] : 0;
}

// Also works as a reset: it drops a pending fade, clears the play counts and leaves both volumes
// at kPreloadVolume, so volumes chosen by the player have to be set after it.
void Kob_SoundManager::PreLoadSounds() {
    engine::log("-- PreLoadSounds -- ");
    BlockSoundFlag = false;
    MusicNowPlaying = -1;
    _nextPath = 0;
    _fadeState = 0;
    _volumeOld = 0.0f;
    for (int id = 0; id < kEffectCount; ++id) {
        audio()->setEffectsVolume(kPreloadVolume);
        audio()->preloadEffect(getEffectPath(id));
        _playCounts[id] = 0;
    }
    for (int id = 0; id < kMusicCount; ++id) {
        audio()->setBackgroundMusicVolume(kPreloadVolume);
        audio()->preloadBackgroundMusic(getMusicPath(id));
    }
}

void Kob_SoundManager::PlayMusic(int id) {
    // Asking for the current track returns here, so the music runs on instead of restarting.
    if (!isMusic(id, "PlayMusic") || id == MusicNowPlaying) return;
    MusicNowPlaying = id;
    audio()->playBackgroundMusic(getMusicPath(id), true);
}

void Kob_SoundManager::StopMusic() {
    // Forgetting the track lets PlayMusic start the same id again, and keeps UpdateFade from
    // writing volumes while nothing plays.
    MusicNowPlaying = -1;
    audio()->stopBackgroundMusic(true);
}

// MusicNowPlaying keeps its id, so PlayMusic with the same id will not wake a paused track;
// ResumeMusic must.
void Kob_SoundManager::PauseMusic() {
    audio()->pauseBackgroundMusic();
}

void Kob_SoundManager::ResumeMusic() {
    audio()->resumeBackgroundMusic();
}

// Indexes _playCounts unchecked, so callers must have passed isEffect first. Once an id has been
// started kPlaysPerReset times, further requests give kInvalidHandle until the counts are cleared.
int Kob_SoundManager::start(int id, bool loop, float pitch) {
    if (_playCounts[id] >= kPlaysPerReset) return engine::AudioEngine::kInvalidHandle;
    int handle = audio()->playEffect(getEffectPath(id), loop, pitch, 0.0f, 1.0f);
    ++_playCounts[id];
    return handle;
}

void Kob_SoundManager::PlaySound(int id) {
    PlaySound(id, false);
}

int Kob_SoundManager::PlaySound(int id, bool loop) {
    // Requests refused here never reach start, so they do not use up the id's plays.
    if (!isEffect(id, "PlaySound") || BlockSoundFlag) return engine::AudioEngine::kInvalidHandle;
    return start(id, loop, 1.0f);
}

// Tests no BlockSoundFlag, unlike PlaySound, but shares its play cap.
void Kob_SoundManager::PlaySound_Pitch(int id) {
    if (isEffect(id, "PlaySound_Pitch")) start(id, false, kLowPitch);
}

void Kob_SoundManager::StopSound() {
    audio()->stopAllEffects();
}

void Kob_SoundManager::StopSound(int handle) {
    // A refused PlaySound returns this value, so callers may pass its result back untested.
    if (handle == engine::AudioEngine::kInvalidHandle) return;
    audio()->stopEffect(handle);
}

void Kob_SoundManager::ResetSoundEffectsNum() {
    for (int& count : _playCounts) count = 0;
}

void Kob_SoundManager::SetVolumeMusic(float volume) {
    audio()->setBackgroundMusicVolume(volume);
}

float Kob_SoundManager::GetVolumeMusic() {
    return audio()->getBackgroundMusicVolume();
}

void Kob_SoundManager::SetVolumeSound(float volume) {
    audio()->setEffectsVolume(volume);
}

float Kob_SoundManager::GetVolumeSound() {
    return audio()->getEffectsVolume();
}

// Needs a step above 0, or the volume never reaches the point where the tracks change. The volume
// at the time of the call is the level the new track rises to.
void Kob_SoundManager::PlayMusicFade(int id, float step) {
    if (!isMusic(id, "PlayMusicFade")) return;
    _volumeEnd = GetVolumeMusic();
    _volumeNow = _volumeEnd;
    _nextPath = id;
    _delayFade = step;
    _fadeState = 1;
}

// With music playing at 0.5 and a step of 0.125, calls one to four lower the volume to 0 and the
// fourth starts the new track; calls five to eight raise it to 0.5 and end the fade.
void Kob_SoundManager::UpdateFade() {
    if (_fadeState == 1) {
        _volumeNow -= _delayFade;
        if (_volumeNow <= 0.0f) {
            _volumeNow = 0.0f;
            _fadeState = 2;
            // If the target is already playing, PlayMusic ignores this and the same track just
            // dips and returns.
            PlayMusic(_nextPath);
        }
    } else if (_fadeState == 2) {
        _volumeNow += _delayFade;
        if (_volumeNow >= _volumeEnd) {
            // Clamped because the last step may overshoot: from 0.4 with a step of 0.2 and an end
            // of 0.5, the sum would be 0.6.
            _volumeNow = _volumeEnd;
            _fadeState = 0;
        }
    }
    if (MusicNowPlaying != -1 && _volumeNow != _volumeOld) {
        SetVolumeMusic(_volumeNow);
        _volumeOld = _volumeNow;
    }
}

// Id 19 gives 10 seconds. A result of 0 means either an unlisted length or a bad id, so it can't
// be taken as the end of a sound.
float Kob_SoundManager::getSoundTime(int id) {
    return isEffect(id, "getSoundTime") ? kEffects[id].length : 0.0f;
}
