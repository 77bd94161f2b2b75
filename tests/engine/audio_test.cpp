/*
 * Checks audio sources in two ways: by their own clock and play count, driven by simulated frames
 * with no sound device, and by the channels SDL_mixer reports once an output is open. Further
 * tests inspect the samples of synthesised clips and a clip that is rendered on its first play.
 * The frame loop and the audio output are shared by the whole process, so the fixture resets the
 * loop around each test and closes the output afterwards. Expected times follow from a cue of 0.25
 * s and frames of 1/60 s.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/frame_loop.h"

namespace engine {
namespace {

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override { FrameLoop::ResetAll(); }
    void TearDown() override {
        AudioOutput::Close();
        FrameLoop::ResetAll();
    }

    // A quarter-second cue: 15 frames at 60 a second.
    static AudioSource& MakeSource() {
        auto& source = GameObject::Create("Sfx").AddComponent<AudioSource>();
        source.clip = SynthTone(440.0f, 0.25f);
        return source;
    }
    static void RunFrames(int count) {
        for (int frame = 0; frame < count; ++frame) FrameLoop::RunFrame(1.0f / 60);
    }
};

TEST_F(AudioTest, IsPlayingFollowsTheClipLengthOnTheRealTimeClock) {
    AudioSource& source = MakeSource();
    EXPECT_FALSE(source.isPlaying());
    source.Play();
    EXPECT_TRUE(source.isPlaying());
    // Pausing the game does not pause sound cues: the clock is real time.
    Time::SetTimeScale(0.0f);
    // 14 frames are about 0.233 s and 16 about 0.267 s, on either side of the 0.25 s end. Frame 15
    // would land on the end itself, where float rounding could decide the result.
    RunFrames(14);
    EXPECT_TRUE(source.isPlaying());
    RunFrames(2);
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioTest, PlayRestartsAndStopEnds) {
    AudioSource& source = MakeSource();
    source.Play();
    RunFrames(10);
    source.Play();
    EXPECT_EQ(source.playCount(), 2);
    // The clock stands at frame 20: the first play would have ended at frame 15, the second lasts
    // until frame 25.
    RunFrames(10);  // past the first play's end, inside the second's
    EXPECT_TRUE(source.isPlaying());
    source.Stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.playCount(), 2);

    // A muted source keeps time like any other; it is only silent.
    source.mute = true;
    source.Play();
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioTest, SourceOnAnInactiveObjectDoesNotPlay) {
    AudioSource& hidden = MakeSource();
    hidden.gameObject().SetActive(false);
    hidden.Play();
    EXPECT_FALSE(hidden.isPlaying());
    // A refused play leaves the count alone, so the count tells starts from mere calls.
    EXPECT_EQ(hidden.playCount(), 0);

    AudioSource& playing = MakeSource();
    playing.Play();
    playing.gameObject().SetActive(false);
    EXPECT_FALSE(playing.isPlaying()) << "switching the object off cuts its sound";
}

TEST_F(AudioTest, MixerPlaysOneChannelPerSourceAndStopHaltsIt) {
    // A driver already chosen in the environment wins; otherwise SDL's dummy driver lets the test
    // run without sound hardware. This has to happen before the output opens.
    if (std::getenv("SDL_AUDIODRIVER") == nullptr) setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!AudioOutput::Open()) GTEST_SKIP() << "no audio device here";
    AudioSource& first = MakeSource();
    AudioSource& second = MakeSource();
    second.clip = SynthNoiseBurst(0.25f);

    first.Play();
    first.Play();
    // Channel -1 makes Mix_Playing count the playing channels of the whole mixer, so 1 means the
    // second Play added none.
    EXPECT_EQ(Mix_Playing(-1), 1) << "a restart replaces the play in progress";
    second.Play();
    EXPECT_EQ(Mix_Playing(-1), 2);
    first.Stop();
    EXPECT_EQ(Mix_Playing(-1), 1) << "stopping one source leaves the other sounding";

    // With both sources stopped the count starts from zero, so a channel taken by the muted play
    // would show.
    second.Stop();
    second.mute = true;
    second.Play();
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_TRUE(second.isPlaying());
}

TEST_F(AudioTest, SynthesisedClipsHaveTheirLengthAndStayInsideSixteenBits) {
    const struct {
        const char* name;
        std::shared_ptr<AudioClip> clip;
        // Seconds times 44100: 0.1 s gives 4410, and the jingle's 0.1 + 0.05 + 0.2 s give 15435.
        std::size_t samples;
    } cases[] = {
        {"sine", SynthTone(880.0f, 0.1f, 1.0f, Wave::Sine, 0.0f, 0.0f), 4410},
        {"square", SynthTone(220.0f, 0.2f, 1.0f, Wave::Square), 8820},
        {"triangle", SynthTone(330.0f, 0.05f, 1.0f, Wave::Triangle), 2205},
        {"noise", SynthTone(0.0f, 0.1f, 1.0f, Wave::Noise), 4410},
        {"sweep", SynthSweep(1200.0f, 300.0f, 0.15f, 1.0f), 6615},
        {"jingle", SynthSequence({{523.0f, 0.1f, 1.0f, Wave::Square}, {0.0f, 0.05f}, {784.0f, 0.2f, 1.0f}}), 15435},
        {"bomb", SynthNoiseBurst(0.5f, 1.0f), 22050},
    };
    for (const auto& c : cases) {
        const auto& samples = c.clip->samples;
        // Asserted, because front() and back() below are undefined on an empty vector.
        ASSERT_EQ(samples.size(), c.samples) << c.name;
        int peak = 0;
        // As an int, a sample of -32768 has the magnitude 32768, which sixteen bits cannot hold;
        // the strict bound below rejects it as well as 32767.
        for (std::int16_t sample : samples) peak = std::max(peak, std::abs(static_cast<int>(sample)));
        EXPECT_LT(peak, 32767) << c.name << " touches the rail";
        EXPECT_GT(peak, 8000) << c.name << " is barely audible at full volume";
        // Soft ends: no click where the sound starts or stops.
        EXPECT_LT(std::abs(samples.front()), 500) << c.name;
        EXPECT_LT(std::abs(samples.back()), 500) << c.name;
    }
    EXPECT_EQ(SynthNoiseBurst(0.3f)->samples, SynthNoiseBurst(0.3f)->samples) << "noise must be repeatable";
    EXPECT_TRUE(SynthTone(440.0f, 0.0f)->samples.empty());
}

TEST_F(AudioTest, ACueMadeOnFirstPlayRendersThenAndPlaysItsWholeLength) {
    int made = 0;
    auto& source = GameObject::Create("Sfx").AddComponent<AudioSource>();
    source.clip = OnFirstPlay([&made] {
        ++made;
        return SynthTone(440.0f, 0.25f);
    });
    EXPECT_EQ(made, 0) << "nothing is rendered before the cue plays";
    EXPECT_TRUE(source.clip->samples.empty());
    source.Play();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(source.clip->samples, SynthTone(440.0f, 0.25f)->samples);
    // The source held an empty clip when Play was called, so a length taken before rendering would
    // have ended the cue at once.
    RunFrames(14);
    EXPECT_TRUE(source.isPlaying()) << "it keeps time for the clip's full quarter second";
    source.Play();
    EXPECT_EQ(made, 1) << "rendered once";
}

}  // namespace
}  // namespace engine
