// The sound switch silences what is playing, not only what plays next.
#include <cstdlib>

#include "engine/audio/audio_source.h"
#include "game/control_sound.h"
#include "tests/game/game_fixture.h"

namespace {

using brickvolley::ControlSound;
using testing_support::GameTest;

TEST_F(GameTest, MutingSilencesTheClipsThatArePlayingAndUnmutingBringsThemBack) {
    if (!engine::AudioOutput::Open()) GTEST_SKIP() << "no audio device here";
    levels.Level(1, {"0,0,0,0,1,0,0,0,0"}, {"0,0,0,0,5,0,0,0,0"});
    Run("start 1\n");
    ControlSound& sound = *ControlSound::instance.get();
    sound.PlaySoundWin();
    // Checked before the switch is used; otherwise a clip that was not audible to begin with would
    // pass the next check.
    ASSERT_TRUE(sound.soundWin->isAudible());
    sound.OffSound();
    EXPECT_FALSE(sound.soundWin->isAudible()) << "the win jingle in progress falls silent";
    // Muting must not stop the clip: it keeps playing unheard, which is why OnSound() can make it
    // audible again without another PlaySoundWin().
    EXPECT_TRUE(sound.soundWin->isPlaying()) << "it keeps its time";
    sound.PlaySoundButton();
    EXPECT_FALSE(sound.soundButton->isAudible());
    sound.OnSound();
    EXPECT_TRUE(sound.soundWin->isAudible());
    engine::AudioOutput::Close();
}

}  // namespace
