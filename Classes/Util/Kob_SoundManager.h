#pragma once
// Every sound of the game by number: 105 effects and 9 music tracks compiled in as tables, played through
// the engine's audio player. Each effect starts at most twice between two ResetSoundEffectsNum calls (the
// scene base resets every frame), and the music cross-fade steps once per UpdateFade call. All static,
// never instantiated; main thread only.
#include <string>

class Kob_SoundManager {
public:
    static constexpr int kEffectCount = 105;
    static constexpr int kMusicCount = 9;
    // Starts of one effect allowed between two resets.
    static constexpr int kPlaysPerReset = 2;

    explicit Kob_SoundManager(int) {}

    // Preloads every effect and track, both volumes 0.5, play counts and music state cleared.
    static void PreLoadSounds();

    // Starts track id looping unless it is already the current track.
    static void PlayMusic(int id);
    static void StopMusic();
    static void PauseMusic();
    static void ResumeMusic();

    // Effect id once at pitch 1.0, unless it already started twice since the last reset or effects are
    // blocked.
    static void PlaySound(int id);
    // The same with a loop flag; the voice's handle, or -1 when refused.
    static int PlaySound(int id, bool loop);
    // Once at pitch 0.6 under the play limit (the block flag is not consulted).
    static void PlaySound_Pitch(int id);
    static void StopSound();
    // Stops the voice of a handle PlaySound(id, loop) returned; -1 stops nothing.
    static void StopSound(int handle);
    static void ResetSoundEffectsNum();

    static void SetVolumeMusic(float volume);
    static float GetVolumeMusic();
    static void SetVolumeSound(float volume);
    static float GetVolumeSound();

    // Fades the music out by `step` per UpdateFade call, starts track id, and fades it back in.
    static void PlayMusicFade(int id, float step);
    static void UpdateFade();

    // Seconds of effect id (0.0 where no caller needs a length).
    static float getSoundTime(int id);

    // Package paths of the tables; "" for an id outside them.
    static std::string getEffectPath(int id);
    static std::string getMusicPath(int id);
    static int getPlayCount(int id);

    // When set, PlaySound plays nothing.
    static bool BlockSoundFlag;
    // The track playing, -1 for none.
    static int MusicNowPlaying;

private:
    static bool isEffect(int id, const char* operation);
    static bool isMusic(int id, const char* operation);
    // Starts effect id under the play limit; -1 when refused.
    static int start(int id, bool loop, float pitch);

    // 0 idle, 1 fading out, 2 fading in.
    static int _fadeState;
    static int _nextPath;
    static float _delayFade;
    static float _volumeNow;
    static float _volumeEnd;
    static float _volumeOld;
    static int _playCounts[kEffectCount];
};
