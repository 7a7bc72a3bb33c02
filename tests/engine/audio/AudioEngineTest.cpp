/*
 * Checks AudioEngine through what it records and reports, without listening to any sound. Each
 * test drives the shared engine instance, then reads its journal, handles, volumes or music state.
 * The fixture resets the engine and points file lookup at a temporary package, so handles, volumes
 * and the journal start afresh. Only two audio files exist there, which lets the tests cover
 * missing files as well.
 */
#include "engine/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include "engine/system/FileUtils.h"
#include "engine/system/support/TemporaryFolder.h"
#include "support/LogCapture.h"

namespace {

using engine::AudioEngine;
using engine::FileUtils;
using testsupport::LogCapture;
using testsupport::TemporaryFolder;

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio->reset();
        FileUtils::getInstance()->resetForTesting();
        // The two files written next are the only ones present. Their contents are short stubs,
        // since the tests depend on whether a path exists.
        FileUtils::getInstance()->setPackageRoot(package.path());
        package.write("res/audio/se/se_dig.wav", "RIFF");
        package.write("res/audio/bgm/bgm_wm.mp3", "ID3");
    }
    // Runs before the members are destroyed, so file lookup lets go of the package folder before
    // `package` itself goes.
    void TearDown() override {
        audio->reset();
        FileUtils::getInstance()->resetForTesting();
    }

    // Turns each recorded call into its text form, so that a whole sequence can be compared in one
    // go.
    std::vector<std::string> journal() const {
        std::vector<std::string> lines;
        for (const AudioEngine::Call& call : audio->getJournal()) lines.push_back(call.describe());
        return lines;
    }

    AudioEngine* audio = AudioEngine::getInstance();
    TemporaryFolder package;
};

TEST_F(AudioEngineTest, JournalRecordsASequenceOfCallsInOrder) {
    LogCapture log;
    audio->setEffectsVolume(0.5f);
    audio->preloadEffect("res/audio/se/se_dig.wav");
    audio->preloadBackgroundMusic("res/audio/bgm/bgm_title.mp3");
    audio->playBackgroundMusic("res/audio/bgm/bgm_wm.mp3", true);
    const int once = audio->playEffect("res/audio/se/se_dig.wav");
    // The arguments after the path are loop, pitch, pan and gain, as the journal line shows. The
    // file is missing, yet the call still gets handle 2.
    const int rolling = audio->playEffect("res/audio/se/se_result_rnd.wav", true, 0.6f, -0.5f, 0.8f);
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    audio->stopEffect(rolling);
    // Stopping the invalid handle is harmless but still journalled, as "stopEffect -1".
    audio->stopEffect(AudioEngine::kInvalidHandle);
    audio->stopAllEffects();
    // The journal keeps the clamped value, not the requested one: 1.5 is recorded as 1 and -1 as
    // 0.
    audio->setBackgroundMusicVolume(1.5f);
    audio->setBackgroundMusicVolume(-1.0f);
    audio->stopBackgroundMusic(true);

    EXPECT_EQ(once, 1);
    EXPECT_EQ(rolling, 2);
    EXPECT_EQ(journal(),
              (std::vector<std::string>{
                  "setEffectsVolume 0.5",
                  "preloadEffect res/audio/se/se_dig.wav",
                  "preloadBackgroundMusic res/audio/bgm/bgm_title.mp3 (missing)",
                  "playBackgroundMusic res/audio/bgm/bgm_wm.mp3 loop=1",
                  "playEffect res/audio/se/se_dig.wav loop=0 pitch=1 pan=0 gain=1 -> 1",
                  "playEffect res/audio/se/se_result_rnd.wav loop=1 pitch=0.6 pan=-0.5 gain=0.8 -> 2",
                  "pauseBackgroundMusic",
                  "resumeBackgroundMusic",
                  "stopEffect 2",
                  "stopEffect -1",
                  "stopAllEffects",
                  "setBackgroundMusicVolume 1",
                  "setBackgroundMusicVolume 0",
                  "stopBackgroundMusic release=1",
              }));
    // Entries count from 0, so 5 is the looping effect and 4 the one-shot before it. The text of a
    // playEffect entry doesn't mention a missing file; fileFound is where it shows.
    const AudioEngine::Call& rollingCall = audio->getJournal()[5];
    EXPECT_TRUE(rollingCall.loop);
    EXPECT_FALSE(rollingCall.fileFound);
    EXPECT_TRUE(audio->getJournal()[4].fileFound);
    // Each missing file is reported once, however often it is used.
    EXPECT_EQ(log.lines().size(), 2u);
    // The two lines so far belong to bgm_title.mp3 and se_result_rnd.wav. Playing the latter again
    // must not add a third.
    audio->playEffect("res/audio/se/se_result_rnd.wav");
    EXPECT_EQ(log.lines().size(), 2u);

    audio->clearJournal();
    EXPECT_TRUE(audio->getJournal().empty());
}

TEST_F(AudioEngineTest, LoopingVoicesPlayUntilStoppedAndOneShotsEndAtOnce) {
    // None of these files exists in the package, so playing state follows from the loop flag and
    // the stop calls, not from the file.
    const int loopA = audio->playEffect("a.wav", true);
    const int loopB = audio->playEffect("b.wav", true);
    const int once = audio->playEffect("c.wav");
    EXPECT_TRUE(audio->isEffectPlaying(loopA));
    EXPECT_TRUE(audio->isEffectPlaying(loopB));
    EXPECT_FALSE(audio->isEffectPlaying(once));
    audio->stopEffect(loopA);
    EXPECT_FALSE(audio->isEffectPlaying(loopA));
    EXPECT_TRUE(audio->isEffectPlaying(loopB));
    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(loopB));
    // An empty path takes no handle: the three voices above used 1 to 3, and the next valid call
    // gets 4.
    EXPECT_EQ(audio->playEffect(""), AudioEngine::kInvalidHandle);
    EXPECT_EQ(audio->playEffect("d.wav"), 4);  // handles never repeat
}

TEST_F(AudioEngineTest, MusicChannelStates) {
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());  // nothing to resume

    audio->playBackgroundMusic("res/audio/bgm/bgm_wm.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    // This file is missing from the package, yet it still becomes the current track and counts as
    // playing.
    audio->playBackgroundMusic("res/audio/bgm/bgm_title.mp3", true);  // a new track replaces a paused one
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getBackgroundMusicPath(), "res/audio/bgm/bgm_title.mp3");
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_EQ(audio->getBackgroundMusicPath(), "");
    // Stopping forgets the track, as the empty path shows, so unlike after a pause there is
    // nothing to resume.
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(AudioEngineTest, VolumesStartFullAndClamp) {
    EXPECT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(audio->getEffectsVolume(), 1.0f);
    const std::pair<float, float> cases[] = {
        {0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-0.1f, 0.0f}};
    for (const auto& [asked, kept] : cases) {
        audio->setBackgroundMusicVolume(asked);
        audio->setEffectsVolume(asked);
        // Exact comparison works because the kept value is either the very float passed in or one
        // of the limits 0 and 1.
        EXPECT_EQ(audio->getBackgroundMusicVolume(), kept) << asked;
        EXPECT_EQ(audio->getEffectsVolume(), kept) << asked;
        // The newest entry comes from setEffectsVolume, the last setter called, so this checks the
        // recorded effects volume and not the music one.
        EXPECT_EQ(audio->getJournal().back().volume, kept) << asked;
    }
}

}  // namespace
