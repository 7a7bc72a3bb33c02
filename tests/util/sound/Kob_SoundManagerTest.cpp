/*
 * Drives the static sound manager and checks what it asked of the audio engine by reading the
 * engine's journal of calls. Before each test the fixture resets the engine, preloads with the log
 * captured and clears the journal, so a test sees just the calls it causes itself. The manager's
 * state is static and outlives a test: the play count of each effect, the block flag and the id of
 * the current track. The preload in the fixture is what puts that state back, so it has to run
 * first. Tests then filter the journal by kind of call, or reduce it to a list of music volumes
 * and starts for the fades.
 */
#include "Util/Kob_SoundManager.h"

#include <gtest/gtest.h>

#include "engine/audio/AudioEngine.h"
#include "engine/system/FileUtils.h"
#include "support/LogCapture.h"

using engine::AudioEngine;
using Op = AudioEngine::Op;

namespace {

class Kob_SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio()->reset();
        {
            // Holds the preload's log lines back, and ends with this block so that a test's own
            // capture starts afterwards.
            LogCapture quiet;
            Kob_SoundManager::PreLoadSounds();
        }
        // Preloading records 114 files and the volumes it sets; without this, tests that expect an
        // empty journal would fail.
        audio()->clearJournal();
    }

    static AudioEngine* audio() { return AudioEngine::getInstance(); }
    static const std::vector<AudioEngine::Call>& calls() { return audio()->getJournal(); }
    // Returns copies, so a result stays as it was when the journal later grows or is cleared. A
    // test that wants newer calls has to ask again, while calls() refers to the live journal.
    static std::vector<AudioEngine::Call> callsOf(Op op) {
        std::vector<AudioEngine::Call> found;
        for (const auto& call : calls()) {
            if (call.op == op) found.push_back(call);
        }
        return found;
    }
    // The music volumes set since the journal was last cleared, and where the track started among them.
    static std::vector<std::string> musicSteps() {
        std::vector<std::string> steps;
        for (const auto& call : calls()) {
            // std::to_string writes six decimals, so 0.75 becomes "0.750000" and is cut to "0.75".
            // The cut drops digits and does not round, and it suits volumes from 0 to below 10.
            if (call.op == Op::SET_MUSIC_VOLUME) steps.push_back(std::to_string(call.volume).substr(0, 4));
            if (call.op == Op::PLAY_MUSIC) steps.push_back("play " + call.path);
        }
        return steps;
    }
};

TEST_F(Kob_SoundManagerTest, PreloadWalksBothTablesInOrderAtHalfVolume) {
    audio()->reset();
    // Set on purpose, so that the check below shows preloading clears the flag and does not merely
    // find it clear.
    Kob_SoundManager::BlockSoundFlag = true;
    LogCapture log;
    Kob_SoundManager::PreLoadSounds();
    EXPECT_EQ(log.lines().front(), "-- PreLoadSounds -- ");
    EXPECT_FALSE(Kob_SoundManager::BlockSoundFlag);
    EXPECT_EQ(Kob_SoundManager::MusicNowPlaying, -1);

    const auto effects = callsOf(Op::PRELOAD_EFFECT);
    // Fatal if wrong, because the loop below indexes up to 104 and would read past the end of a
    // shorter list.
    ASSERT_EQ(effects.size(), 105u);
    for (int id = 0; id < 105; ++id) {
        SCOPED_TRACE(testing::Message() << "effect " << id);
        EXPECT_EQ(effects[id].path, Kob_SoundManager::getEffectPath(id));
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(effects[id].path.rfind("res/audio/se/", 0), 0u);
        EXPECT_EQ(effects[id].path.substr(effects[id].path.size() - 4), ".wav");
        EXPECT_EQ(Kob_SoundManager::getPlayCount(id), 0);
    }
    const auto music = callsOf(Op::PRELOAD_MUSIC);
    ASSERT_EQ(music.size(), 9u);
    // The position in this list is the music id: PlayMusic(2) elsewhere in these tests starts
    // bgm_wm.mp3, and a fade to 5 starts bgm_zaridizi_2.mp3.
    const char* tracks[] = {"bgm_opening.mp3",       "bgm_title.mp3",      "bgm_wm.mp3",
                            "bgm_zaridizi_menu.mp3", "bgm_zaridizi_1.mp3", "bgm_zaridizi_2.mp3",
                            "bgm_zaridizi_3.mp3",    "bgm_result1.mp3",    "bgm_result2.mp3"};
    for (int id = 0; id < 9; ++id)
        EXPECT_EQ(music[id].path, std::string("res/audio/bgm/") + tracks[id]) << id;
    EXPECT_EQ(audio()->getEffectsVolume(), 0.5f);
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 0.5f);
}

TEST_F(Kob_SoundManagerTest, TheRowsOtherSubsystemsNameHoldTheirFilesAndLengths) {
    // Ids are positions in the table, so a row added or removed in the middle shifts every later
    // sound. A row inserted before 17, for example, would move se_crashcoin_2.wav to 18, and this
    // sample would show it.
    const std::pair<int, const char*> named[] = {
        {0, "se_anm_bigtree.wav"},      {16, "se_button_title_start.wav"}, {17, "se_crashcoin_2.wav"},
        {19, "jingle_gameclear.wav"},   {24, "se_button_regi.wav"},        {33, "se_dig.wav"},
        {53, "se_popup_close.wav"},     {54, "se_popup_open.wav"},         {56, "se_button_select.wav"},
        {57, "se_button_decide1.wav"},  {58, "se_button_cancel.wav"},      {66, "se_ojiama_bomb.wav"},
        {92, "se_magic_kara_3.wav"},    {93, "jingle_harvest.wav"},        {102, "se_kyojin_voice_1.wav"},
        {104, "se_kyojin_voice_3.wav"},
    };
    for (const auto& [id, file] : named) {
        EXPECT_EQ(Kob_SoundManager::getEffectPath(id), std::string("res/audio/se/") + file) << id;
    }
    const std::pair<int, float> lengths[] = {{19, 10.0f}, {20, 9.0f}, {21, 2.0f},
                                             {22, 3.0f},  {23, 4.0f}, {93, 1.0f}};
    for (int id = 0; id < 105; ++id) {
        float expected = 0.0f;
        // Keeps the running value unless the id matches. For id 20 it goes from 0 to 9 at the
        // second pair and stays there; an id without a pair ends at 0, so rows with no length are
        // checked too.
        for (const auto& [withLength, seconds] : lengths) expected = id == withLength ? seconds : expected;
        EXPECT_EQ(Kob_SoundManager::getSoundTime(id), expected) << id;
    }
}

TEST_F(Kob_SoundManagerTest, TheFixturePackageHoldsEverySoundOfTheTables) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->resetForTesting();
    files->setPackageRoot(TARVESSA_ASSETS_DIR);
    audio()->reset();
    LogCapture log;
    Kob_SoundManager::PreLoadSounds();
    // The file settings are shared with other tests, so they go back before the checks. Each
    // journal entry already carries whether its file was found, and no check below needs the
    // package root.
    files->resetForTesting();
    size_t preloads = 0;
    for (const auto& call : calls()) {
        // Preloading also sets volumes, and those entries have no file to look for.
        if (call.op != Op::PRELOAD_EFFECT && call.op != Op::PRELOAD_MUSIC) continue;
        ++preloads;
        EXPECT_TRUE(call.fileFound) << call.path << " is missing (python3 tools/sound_fixtures/generate.py)";
    }
    // 105 effects and 9 tracks. Without the count, a preload that recorded nothing would pass the
    // loop above.
    EXPECT_EQ(preloads, 114u);
    EXPECT_EQ(log.count("no sound file"), 0);
}

// The limit is held for each id: the third start of 33 is dropped, yet 34 still plays, which gives
// three plays from four calls. The count stays at 2, so a refused start is not counted. Once the
// counts are reset, 33 can start again.
TEST_F(Kob_SoundManagerTest, AnEffectStartsTwiceAtMostBetweenResets) {
    for (int i = 0; i < 3; ++i) Kob_SoundManager::PlaySound(33);
    Kob_SoundManager::PlaySound(34);
    auto plays = callsOf(Op::PLAY_EFFECT);
    ASSERT_EQ(plays.size(), 3u);
    for (const auto& play : plays) {
        EXPECT_FALSE(play.loop);
        EXPECT_EQ(play.pitch, 1.0f);
        EXPECT_EQ(play.pan, 0.0f);
        EXPECT_EQ(play.gain, 1.0f);
    }
    EXPECT_EQ(plays[0].path, "res/audio/se/se_dig.wav");
    EXPECT_EQ(plays[1].path, "res/audio/se/se_dig.wav");
    EXPECT_EQ(plays[2].path, "res/audio/se/se_gardian_alarm.wav");
    EXPECT_EQ(Kob_SoundManager::getPlayCount(33), 2);

    Kob_SoundManager::ResetSoundEffectsNum();
    EXPECT_EQ(Kob_SoundManager::getPlayCount(33), 0);
    Kob_SoundManager::PlaySound(33);
    EXPECT_EQ(callsOf(Op::PLAY_EFFECT).size(), 4u);
}

// Looped starts fall under the same limit of two: the first two calls give handles and the third
// gives -1. Since StopSound(-1) reaches no engine call, a caller may pass on the result of a
// refused start unchecked. StopSound without an argument stops all effects through a separate
// engine call.
TEST_F(Kob_SoundManagerTest, LoopedEffectsGiveAHandleThatStopsThemAndRefusalsGiveMinusOne) {
    int handle = Kob_SoundManager::PlaySound(29, true);
    ASSERT_NE(handle, -1);
    EXPECT_TRUE(audio()->isEffectPlaying(handle));
    EXPECT_TRUE(callsOf(Op::PLAY_EFFECT).back().loop);
    EXPECT_NE(Kob_SoundManager::PlaySound(29, true), -1);
    EXPECT_EQ(Kob_SoundManager::PlaySound(29, true), -1);

    Kob_SoundManager::StopSound(handle);
    EXPECT_FALSE(audio()->isEffectPlaying(handle));
    ASSERT_EQ(callsOf(Op::STOP_EFFECT).size(), 1u);
    EXPECT_EQ(callsOf(Op::STOP_EFFECT)[0].handle, handle);
    Kob_SoundManager::StopSound(-1);
    EXPECT_EQ(callsOf(Op::STOP_EFFECT).size(), 1u);

    Kob_SoundManager::StopSound();
    EXPECT_EQ(callsOf(Op::STOP_ALL_EFFECTS).size(), 1u);
}

// A start refused by the flag is not counted, so the full two starts remain once the flag is
// cleared. The low pitch variant ignores the flag but still keeps to the limit: three calls give
// two plays.
TEST_F(Kob_SoundManagerTest, TheBlockFlagSilencesPlaySoundButNotTheLowPitchVariant) {
    Kob_SoundManager::BlockSoundFlag = true;
    Kob_SoundManager::PlaySound(56);
    EXPECT_EQ(Kob_SoundManager::PlaySound(56, false), -1);
    EXPECT_TRUE(callsOf(Op::PLAY_EFFECT).empty());
    EXPECT_EQ(Kob_SoundManager::getPlayCount(56), 0);

    for (int i = 0; i < 3; ++i) Kob_SoundManager::PlaySound_Pitch(56);
    auto plays = callsOf(Op::PLAY_EFFECT);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[0].pitch, 0.6f);
    // The flag is static and would otherwise stay set after this test ends.
    Kob_SoundManager::BlockSoundFlag = false;
}

// The manager compares the asked id with MusicNowPlaying and leaves a matching track alone.
// StopMusic sets that id back to -1, which is why the same track starts afresh afterwards.
TEST_F(Kob_SoundManagerTest, MusicKeepsPlayingWhenAskedForAgainAndRestartsAfterAStop) {
    Kob_SoundManager::PlayMusic(2);
    Kob_SoundManager::PlayMusic(2);
    auto plays = callsOf(Op::PLAY_MUSIC);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, "res/audio/bgm/bgm_wm.mp3");
    EXPECT_TRUE(plays[0].loop);
    EXPECT_EQ(Kob_SoundManager::MusicNowPlaying, 2);

    Kob_SoundManager::PauseMusic();
    EXPECT_FALSE(audio()->isBackgroundMusicPlaying());
    Kob_SoundManager::ResumeMusic();
    EXPECT_TRUE(audio()->isBackgroundMusicPlaying());

    Kob_SoundManager::StopMusic();
    EXPECT_EQ(Kob_SoundManager::MusicNowPlaying, -1);
    ASSERT_EQ(callsOf(Op::STOP_MUSIC).size(), 1u);
    EXPECT_TRUE(callsOf(Op::STOP_MUSIC)[0].releaseData);
    Kob_SoundManager::PlayMusic(2);
    EXPECT_EQ(callsOf(Op::PLAY_MUSIC).size(), 2u);
}

TEST_F(Kob_SoundManagerTest, VolumesGoToTheAudioPlayer) {
    Kob_SoundManager::SetVolumeMusic(0.3f);
    Kob_SoundManager::SetVolumeSound(0.8f);
    EXPECT_EQ(Kob_SoundManager::GetVolumeMusic(), 0.3f);
    EXPECT_EQ(Kob_SoundManager::GetVolumeSound(), 0.8f);
    EXPECT_EQ(audio()->getBackgroundMusicVolume(), 0.3f);
    EXPECT_EQ(audio()->getEffectsVolume(), 0.8f);
}

// From volume 1 in steps of 0.25, eight frames give eight volumes: down to 0, then back to the
// volume held before the fade. The new track starts just before the 0.00 is set. Quarters are
// exact in binary, so the cut texts show no rounding.
TEST_F(Kob_SoundManagerTest, AFadeStepsDownStartsTheNextTrackAndStepsBackUp) {
    Kob_SoundManager::SetVolumeMusic(1.0f);
    Kob_SoundManager::PlayMusic(2);
    // Drops the first track's start and volume, which would otherwise lead the list of steps.
    audio()->clearJournal();
    Kob_SoundManager::PlayMusicFade(5, 0.25f);
    for (int frame = 0; frame < 8; ++frame) Kob_SoundManager::UpdateFade();
    EXPECT_EQ(musicSteps(),
              (std::vector<std::string>{"0.75", "0.50", "0.25", "play res/audio/bgm/bgm_zaridizi_2.mp3",
                                        "0.00", "0.25", "0.50", "0.75", "1.00"}));
    EXPECT_EQ(Kob_SoundManager::MusicNowPlaying, 5);
    // Idle again: further steps change nothing.
    audio()->clearJournal();
    for (int frame = 0; frame < 3; ++frame) Kob_SoundManager::UpdateFade();
    EXPECT_TRUE(calls().empty());
}

// The volume still dips from 0.5 to 0 and returns, but no "play" entry appears because the track
// asked for is the current one.
TEST_F(Kob_SoundManagerTest, AFadeToTheTrackPlayingDoesNotRestartIt) {
    Kob_SoundManager::SetVolumeMusic(0.5f);
    Kob_SoundManager::PlayMusic(5);
    audio()->clearJournal();
    Kob_SoundManager::PlayMusicFade(5, 0.25f);
    for (int frame = 0; frame < 4; ++frame) Kob_SoundManager::UpdateFade();
    EXPECT_EQ(musicSteps(), (std::vector<std::string>{"0.25", "0.00", "0.25", "0.50"}));
}

TEST_F(Kob_SoundManagerTest, UpdateFadeWhileIdleWithNothingPlayingChangesNothing) {
    for (int frame = 0; frame < 5; ++frame) Kob_SoundManager::UpdateFade();
    // The whole journal is checked, so even setting the same volume again would fail here.
    EXPECT_TRUE(calls().empty());
}

TEST_F(Kob_SoundManagerTest, IdsOutsideTheTablesAreRefusedWithALogLine) {
    LogCapture log;
    Kob_SoundManager::PlaySound(-1);
    Kob_SoundManager::PlaySound(105);
    EXPECT_EQ(Kob_SoundManager::PlaySound(500, true), -1);
    Kob_SoundManager::PlaySound_Pitch(105);
    Kob_SoundManager::PlayMusic(9);
    Kob_SoundManager::PlayMusicFade(-3, 0.1f);
    // 0 is also the answer for a row without a length, so only the log line tells an unknown id
    // from such a row.
    EXPECT_EQ(Kob_SoundManager::getSoundTime(105), 0.0f);
    // A refused fade must leave nothing pending that a later frame would act on.
    Kob_SoundManager::UpdateFade();
    EXPECT_TRUE(calls().empty());
    // Three calls of PlaySound, one of PlaySound_Pitch and one of getSoundTime; the two music
    // lines come from PlayMusic(9) and PlayMusicFade(-3).
    EXPECT_EQ(log.count("outside 0 to 104"), 5);
    EXPECT_EQ(log.count("outside 0 to 8"), 2);
    EXPECT_TRUE(log.contains("-- Kob_SoundManager PlaySound: sound id 105 outside 0 to 104 --"));
}

}  // namespace
