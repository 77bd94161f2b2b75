#include "engine/audio/clip_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/core/math.h"

namespace engine {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kSampleRate = static_cast<float>(AudioClip::kSampleRate);
// Full volume stays a little under the rail, so rounding never reaches it.
constexpr float kPeak = 0.9f * 32767.0f;
// Even a sound asked to start or stop hard gets this much fade: a jump from silence is an audible click.
constexpr float kMinimumFade = 0.002f;

std::size_t SampleCount(float seconds) {
    return seconds > 0.0f ? static_cast<std::size_t>(std::lround(seconds * kSampleRate)) : 0;
}

// A small xorshift generator: the same seed gives the same noise on every machine.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : state_(seed != 0 ? seed : 1u) {}
    float Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_) / 2147483647.5f - 1.0f;
    }

private:
    std::uint32_t state_;
};

// One oscillator; `phase` counts cycles (0..1 is one cycle).
class Oscillator {
public:
    explicit Oscillator(Wave wave) : wave_(wave), noise_(0x6b8b4567u) {}

    float Sample(float phase) {
        const float cycle = phase - std::floor(phase);
        switch (wave_) {
            case Wave::Sine:
                return std::sin(kTwoPi * cycle);
            case Wave::Square:
                // A rounded square: the buzz of a square without the harsh edges.
                return std::tanh(4.0f * std::sin(kTwoPi * cycle)) / std::tanh(4.0f);
            case Wave::Triangle:
                return 1.0f - 4.0f * std::fabs(cycle - 0.5f);
            case Wave::Noise: {
                // Gently smoothed white noise is less hissy.
                smoothed_ += 0.5f * (noise_.Next() - smoothed_);
                return smoothed_;
            }
        }
        return 0.0f;
    }

private:
    Wave wave_;
    Noise noise_;
    float smoothed_ = 0.0f;
};

// Gain 0..1 at `index` of `count` samples: a smooth rise over `attack` and fall over `release`.
float Envelope(std::size_t index, std::size_t count, float attack, float release) {
    const float time = static_cast<float>(index) / kSampleRate;
    const float remaining = static_cast<float>(count - 1 - index) / kSampleRate;
    const float rise = Clamp01(time / std::max(attack, kMinimumFade));
    const float fall = Clamp01(remaining / std::max(release, kMinimumFade));
    const float gain = std::min(rise, fall);
    return gain * gain * (3.0f - 2.0f * gain);  // smoothstep: no corner where the fade begins
}

std::int16_t ToSample(float value) {
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -32767.0f, 32767.0f)));
}

// Renders `count` samples of a tone whose frequency at each moment is `frequencyAt(0..1)`.
template <typename FrequencyAt>
void Render(std::vector<std::int16_t>& out, std::size_t count, float volume, Wave wave, float attack, float release,
            FrequencyAt frequencyAt) {
    Oscillator oscillator(wave);
    const float amplitude = Clamp01(volume) * kPeak;
    double phase = 0.0;  // double: a float phase loses pitch over a long note
    for (std::size_t index = 0; index < count; ++index) {
        const float progress = count > 1 ? static_cast<float>(index) / static_cast<float>(count - 1) : 0.0f;
        const float value = oscillator.Sample(static_cast<float>(phase));
        out.push_back(ToSample(value * amplitude * Envelope(index, count, attack, release)));
        phase += static_cast<double>(frequencyAt(progress)) / kSampleRate;
        phase -= std::floor(phase);
    }
}

}  // namespace

std::shared_ptr<AudioClip> SynthTone(float frequency, float seconds, float volume, Wave wave, float attack,
                                     float release) {
    auto clip = std::make_shared<AudioClip>();
    const std::size_t count = SampleCount(seconds);
    clip->samples.reserve(count);
    Render(clip->samples, count, volume, wave, attack, release, [frequency](float) { return frequency; });
    return clip;
}

std::shared_ptr<AudioClip> SynthSweep(float fromHz, float toHz, float seconds, float volume, Wave wave,
                                      float attack, float release) {
    auto clip = std::make_shared<AudioClip>();
    const std::size_t count = SampleCount(seconds);
    clip->samples.reserve(count);
    // The ear hears pitch in ratios, so the glide is even in log frequency when it can be.
    const bool logarithmic = fromHz > 0.0f && toHz > 0.0f;
    Render(clip->samples, count, volume, wave, attack, release, [=](float progress) {
        return logarithmic ? fromHz * std::pow(toHz / fromHz, progress) : Lerp(fromHz, toHz, progress);
    });
    return clip;
}

std::shared_ptr<AudioClip> SynthSequence(const std::vector<SynthNote>& notes) {
    auto clip = std::make_shared<AudioClip>();
    std::size_t total = 0;
    for (const SynthNote& note : notes) total += SampleCount(note.seconds);
    clip->samples.reserve(total);
    for (const SynthNote& note : notes) {
        const std::size_t count = SampleCount(note.seconds);
        if (note.frequency <= 0.0f) {
            clip->samples.insert(clip->samples.end(), count, 0);
            continue;
        }
        // Short notes get short fades, or they would be all fade and no note.
        const float fade = std::min(0.03f, note.seconds * 0.25f);
        Render(clip->samples, count, note.volume, note.wave, std::min(0.005f, fade), fade,
               [frequency = note.frequency](float) { return frequency; });
    }
    return clip;
}

std::shared_ptr<AudioClip> SynthNoiseBurst(float seconds, float volume) {
    auto clip = std::make_shared<AudioClip>();
    const std::size_t count = SampleCount(seconds);
    clip->samples.reserve(count);
    Noise noise(0x2545f491u);
    const float amplitude = Clamp01(volume) * kPeak;
    const float decay = seconds > 0.0f ? 5.0f / seconds : 0.0f;  // about -43 dB by the end
    float low = 0.0f;
    double thumpPhase = 0.0;
    for (std::size_t index = 0; index < count; ++index) {
        const float time = static_cast<float>(index) / kSampleRate;
        // The low-passed noise is the rumble; a falling sine under it gives the thump.
        low += 0.12f * (noise.Next() - low);
        const float thumpHz = 40.0f + 80.0f * std::exp(-time * 30.0f);
        thumpPhase += static_cast<double>(thumpHz) / kSampleRate;
        thumpPhase -= std::floor(thumpPhase);
        const float thump = std::sin(kTwoPi * static_cast<float>(thumpPhase)) * std::exp(-time * 12.0f);
        // The rumble filter leaves noise near a third of full scale, so it is scaled back up;
        // tanh rounds off the rare peaks where rumble and thump line up instead of squaring them.
        const float mixed = std::tanh(0.6f * 2.5f * low + 0.4f * thump);
        const float gain = std::exp(-time * decay) * Envelope(index, count, 0.003f, 0.03f);
        clip->samples.push_back(ToSample(mixed * amplitude * gain));
    }
    return clip;
}

std::shared_ptr<AudioClip> OnFirstPlay(std::function<std::shared_ptr<AudioClip>()> make) {
    auto clip = std::make_shared<AudioClip>();
    clip->pending = [make = std::move(make)](std::vector<std::int16_t>& samples) {
        if (const std::shared_ptr<AudioClip> made = make()) samples = made->samples;
    };
    return clip;
}

}  // namespace engine
