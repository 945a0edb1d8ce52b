/*
 * An MP3 made by the sox tool is loaded and played through the real engine. The test is skipped
 * when sox cannot write that format. The EngineInFolder fixture supplies the engine and a folder
 * to write files into, and Effect_Load reads files by name from there. Effects and channels are
 * plain handles, and 0 means none: loading and playback give 0 on failure, and 0 is accepted back
 * without harm.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/kit/EngineInFolder.h"

// Sound effects decoded and played through the real engine on SDL's silent device.

namespace {

class Sound : public EngineInFolder {};

TEST_F(Sound, Mp3DecodesAndPlaysOnAChannel)
{
    // A nonzero status from std::system means sox is missing or cannot encode MP3, so the test is
    // skipped instead of failing.
    if (std::system("sox -n tone.mp3 synth 0.3 sine 440 2>/dev/null") != 0)
        GTEST_SKIP() << "sox cannot write MP3 here";
    HEFFECT effect = engine->Effect_Load("tone.mp3", 0);
    ASSERT_NE(effect, 0u);
    HCHANNEL first = engine->Effect_PlayEx(effect, 50, 0, 1.0f, false);
    ASSERT_NE(first, 0u);
    EXPECT_TRUE(engine->Channel_IsPlaying(first));
    engine->Channel_Stop(first);
    EXPECT_FALSE(engine->Channel_IsPlaying(first));

    // A later playback on the same mixer channel is not the first one's.
    HCHANNEL second = engine->Effect_PlayEx(effect, 100, 0, 1.0f, false);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // Stopping the stale first handle again must leave the second playback running.
    engine->Channel_Stop(first);
    EXPECT_FALSE(engine->Channel_IsPlaying(first));
    EXPECT_TRUE(engine->Channel_IsPlaying(second));
    engine->Channel_Stop(second);
}

TEST_F(Sound, MissingOrUndecodableFileGivesNoEffect)
{
    // The file has the right extension but holds 4000 bytes that are not audio.
    folder.Write("noise.mp3", std::string(4000, 'x'));
    folder.Write("empty.mp3", "");
    EXPECT_EQ(engine->Effect_Load("missing.mp3", 0), 0u);
    EXPECT_EQ(engine->Effect_Load("noise.mp3", 0), 0u);
    EXPECT_EQ(engine->Effect_Load("empty.mp3", 0), 0u);
    // Handle 0 passes through playback and queries and gives 0 or false.
    EXPECT_EQ(engine->Effect_PlayEx(0, 100, 0, 1.0f, false), 0u);
    EXPECT_FALSE(engine->Channel_IsPlaying(0));
}

} // namespace
