// Sound cues made in code: tones, chirps, little jingles and noise bursts,
// rendered once into clips so the game ships no sound files. Every generator
// is deterministic (noise comes from a fixed seed) and shapes its sound with
// a soft attack and release, so nothing clicks and nothing clips.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/audio/audio_source.h"

namespace engine {

/// The shape of one oscillator cycle.
enum class Wave { Sine, Square, Triangle, Noise };

/// One note of a jingle; a frequency of 0 or less is a rest.
struct SynthNote {
    float frequency = 440.0f;
    float seconds = 0.1f;
    float volume = 0.5f;
    Wave wave = Wave::Sine;
};

/// A steady tone. `volume` 0..1 of full scale; `attack` and `release` are fade times in seconds.
std::shared_ptr<AudioClip> SynthTone(float frequency, float seconds, float volume = 0.5f, Wave wave = Wave::Sine,
                                     float attack = 0.005f, float release = 0.05f);

/// A tone gliding from `fromHz` to `toHz` (evenly in pitch), for chirps and zaps.
std::shared_ptr<AudioClip> SynthSweep(float fromHz, float toHz, float seconds, float volume = 0.5f,
                                      Wave wave = Wave::Sine, float attack = 0.005f, float release = 0.05f);

/// Notes one after another, each with its own short fades.
std::shared_ptr<AudioClip> SynthSequence(const std::vector<SynthNote>& notes);

/// A dull burst of noise that thumps and dies away (explosions).
std::shared_ptr<AudioClip> SynthNoiseBurst(float seconds, float volume = 0.6f);

/// The clip `make` returns, made when it is first played instead of now: a
/// start that sets up every cue renders none of them.
std::shared_ptr<AudioClip> OnFirstPlay(std::function<std::shared_ptr<AudioClip>()> make);

}  // namespace engine
