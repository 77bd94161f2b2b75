/*
 * Ties each cue to its audio source and plays it in one of two ways: most are played at every
 * request, while the touch-item and laser cues are skipped as long as they still sound. One player
 * is published through a shared handle, set in Awake and cleared in OnDestroy. A source left null
 * is passed over in playing and in muting.
 */
#include "game/control_sound.h"

#include "engine/audio/audio_source.h"
#include "engine/core/game_object.h"

namespace brickvolley {
namespace {

void Restart(engine::AudioSource* source) {
    if (source != nullptr) source->Play();
}

// Rapid hits would otherwise restart the same clip every physics step.
void PlayUnlessPlaying(engine::AudioSource* source) {
    if (source != nullptr && !source->isPlaying()) source->Play();
}

}  // namespace

// The first player to wake takes the handle; a later one destroys its own object and leaves the
// handle alone.
void ControlSound::Awake() {
    if (!instance) {
        instance = this;
    } else if (instance.get() != this) {
        engine::Destroy(gameObject());
    }
    engine::DontDestroyOnLoad(gameObject());
}

void ControlSound::OnDestroy() {
    // Only the holder clears the handle, so a destroyed duplicate does not unregister the live
    // player.
    if (instance.get() == this) instance = nullptr;
}

void ControlSound::PlaySoundStart() { Restart(soundStart); }
void ControlSound::PlaySoundTouchItem() { PlayUnlessPlaying(soundTouchItem); }
void ControlSound::PlaySoundEndGameFail() { Restart(soundEndGameFail); }
void ControlSound::PlaySoundWarning() { Restart(soundWarning); }
void ControlSound::PlaySoundButton() { Restart(soundButton); }
void ControlSound::PlaySoundWin() { Restart(soundWin); }
void ControlSound::PlaySoundTouchBottom() { Restart(soundTouchBottom); }
void ControlSound::PlaySoundBoom() { Restart(soundBoom); }
void ControlSound::PlaySoundPlusBall() { Restart(soundPlusBall); }
void ControlSound::PlaySoundLazer() { PlayUnlessPlaying(soundLazer); }

void ControlSound::OffSound() {
    // A new cue must join this list and the one in OnSound, or it keeps sounding when the sound is
    // off.
    for (engine::AudioSource* source : {soundStart, soundTouchItem, soundEndGameFail, soundWarning, soundButton,
                                        soundWin, soundTouchBottom, soundBoom, soundPlusBall, soundLazer}) {
        if (source != nullptr) source->SetMute(true);
    }
}

void ControlSound::OnSound() {
    for (engine::AudioSource* source : {soundStart, soundTouchItem, soundEndGameFail, soundWarning, soundButton,
                                        soundWin, soundTouchBottom, soundBoom, soundPlusBall, soundLazer}) {
        if (source != nullptr) source->SetMute(false);
    }
}

}  // namespace brickvolley
