// One sound cue: a clip played from its start, with an is-playing test and a
// mute switch. Clips are synthesised in code; the mixer backend plays them in
// the window build, a silent backend keeps time for them headless.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/component.h"

namespace engine {

/// Mono 16-bit samples at AudioClip::kSampleRate.
struct AudioClip {
    static constexpr int kSampleRate = 44100;
    std::vector<std::int16_t> samples;
    /// Set on a clip made when it is first played: it fills `samples` then, once.
    std::function<void(std::vector<std::int16_t>&)> pending;
    float length() const { return static_cast<float>(samples.size()) / kSampleRate; }
    /// Makes the samples of a clip still pending (AudioSource::Play does it).
    void Render() {
        if (!pending) return;
        const auto make = std::move(pending);
        pending = nullptr;
        make(samples);
    }
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    /// Silences the next plays; SetMute also silences a play in progress.
    bool mute = false;
    float volume = 1.0f;

    /// Mutes or unmutes the source, the clip it is playing included.
    void SetMute(bool muted);
    /// True while the mixer is sounding this source's clip at a volume above 0 (false headless).
    bool isAudible() const;

    /// Plays the clip from its beginning, cutting off a play in progress.
    void Play();
    void Stop();
    /// True from Play until the clip's length has passed (real time).
    bool isPlaying() const;
    /// How many times Play was called (tests and dumps).
    int playCount() const { return playCount_; }

    void OnDisable() override { Stop(); }

private:
    float startedAt_ = -1.0f;
    int playCount_ = 0;
    int channel_ = -1;
};

/// The sound output: SDL_mixer when opened, silent otherwise.
class AudioOutput {
public:
    /// Opens the mixer; false (and silence) when no audio device can be opened.
    static bool Open();
    /// Starts opening the mixer on a worker thread and returns at once: opening a
    /// device can take a tenth of a second, and fail. Sounds stay silent until the
    /// output is open; nothing ever waits for it but Close.
    static void OpenInBackground();
    /// Takes over a background open that has finished (the main thread, once a frame).
    static void Poll();
    /// Closes the mixer, after waiting for a background open still under way.
    static void Close();
    static bool isOpen();
};

}  // namespace engine
