// The game's sound player: one source per cue, played on request, muted and
// unmuted together. Lives across scenes.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class AudioSource;
}

namespace brickvolley {

class ControlSound : public engine::Component {
public:
    // Set by the first player to wake and cleared when that one is destroyed, so callers test
    // get() for null before each use.
    static inline engine::Handle<ControlSound> instance;

    // Each source may stay null; its cue is then silent.
    engine::AudioSource* soundStart = nullptr;
    // Not started again while it still sounds, as with soundLazer.
    engine::AudioSource* soundTouchItem = nullptr;
    engine::AudioSource* soundEndGameFail = nullptr;
    engine::AudioSource* soundWarning = nullptr;
    engine::AudioSource* soundButton = nullptr;
    engine::AudioSource* soundWin = nullptr;
    engine::AudioSource* soundTouchBottom = nullptr;
    engine::AudioSource* soundBoom = nullptr;
    engine::AudioSource* soundPlusBall = nullptr;
    engine::AudioSource* soundLazer = nullptr;

    void Awake() override;
    void OnDestroy() override;

    void PlaySoundStart();
    void PlaySoundTouchItem();
    void PlaySoundEndGameFail();
    void PlaySoundWarning();
    void PlaySoundButton();
    void PlaySoundWin();
    void PlaySoundTouchBottom();
    void PlaySoundBoom();
    void PlaySoundPlusBall();
    void PlaySoundLazer();
    // The play methods do not look at the muting: a cue requested while muted is still started on
    // its source.
    void OffSound();
    void OnSound();
};

}  // namespace brickvolley
