#include "engine/audio/audio_source.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/os/shared_library.h"

namespace engine {
namespace {

constexpr int kChannels = 32;

// SDL_mixer is opened with the sound device, off the main thread: a start does not wait for it
// and the codecs it brings, and a run that never opens the device never loads them.
struct Mixer {
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
};

// Null, with the reason in `error`, when SDL_mixer cannot be loaded.
const Mixer* LoadMixer(std::string& error) {
    return SharedLibrary::OpenOnce<Mixer>(
        "libSDL2_mixer-2.0.so.0",
        [](SharedLibrary& library, Mixer& mixer) {
            library.Bind(mixer.OpenAudio, "Mix_OpenAudio");
            library.Bind(mixer.CloseAudio, "Mix_CloseAudio");
            library.Bind(mixer.AllocateChannels, "Mix_AllocateChannels");
            library.Bind(mixer.QuerySpec, "Mix_QuerySpec");
            library.Bind(mixer.QuickLoad_RAW, "Mix_QuickLoad_RAW");
            library.Bind(mixer.FreeChunk, "Mix_FreeChunk");
            library.Bind(mixer.PlayChannel, "Mix_PlayChannel");
            library.Bind(mixer.HaltChannel, "Mix_HaltChannel");
            library.Bind(mixer.Volume, "Mix_Volume");
            library.Bind(mixer.Playing, "Mix_Playing");
        },
        error);
}

// Only called once the library has loaded (the device is open, or being opened).
const Mixer& Mix() {
    std::string unused;
    return *LoadMixer(unused);
}

// A clip converted to the mixer's format. The chunk points into `bytes`
// (Mix_QuickLoad_RAW does not copy), so both live and die together.
struct CachedChunk {
    std::weak_ptr<AudioClip> clip;
    const std::int16_t* samples = nullptr;
    std::size_t sampleCount = 0;
    std::vector<Uint8> bytes;
    Mix_Chunk* chunk = nullptr;
};

// A background open: the worker sets `result` once it is done; the main thread joins it.
struct Opening {
    enum Result { Running, Opened, Failed };
    std::thread worker;
    std::atomic<int> result{Running};
    std::string failure;  // written by the worker before `result`
};

struct OutputState {
    bool open = false;
    std::unique_ptr<Opening> opening;
    std::map<const AudioClip*, CachedChunk> chunks;
    // Which source last started each channel: a source only ever halts its own
    // sound, never the one another source has since started on a reused channel.
    std::vector<const AudioSource*> channelOwners;
};

OutputState& Output() {
    static OutputState state;
    return state;
}

void FreeChunk(CachedChunk& cached) {
    // Mix_FreeChunk halts any channel still playing it first.
    if (cached.chunk != nullptr) Mix().FreeChunk(cached.chunk);
    cached.chunk = nullptr;
}

std::vector<Uint8> ConvertToMixer(const AudioClip& clip) {
    int frequency = 0;
    Uint16 format = 0;
    int channels = 0;
    if (Mix().QuerySpec(&frequency, &format, &channels) == 0) return {};
    SDL_AudioCVT conversion;
    const int needed = SDL_BuildAudioCVT(&conversion, AUDIO_S16SYS, 1, AudioClip::kSampleRate, format,
                                         static_cast<Uint8>(channels), frequency);
    if (needed < 0) return {};
    const std::size_t sourceBytes = clip.samples.size() * sizeof(std::int16_t);
    std::vector<Uint8> bytes(sourceBytes * static_cast<std::size_t>(std::max(1, conversion.len_mult)));
    std::memcpy(bytes.data(), clip.samples.data(), sourceBytes);
    if (needed == 0) {
        bytes.resize(sourceBytes);
        return bytes;
    }
    conversion.buf = bytes.data();
    conversion.len = static_cast<int>(sourceBytes);
    if (SDL_ConvertAudio(&conversion) != 0) return {};
    bytes.resize(static_cast<std::size_t>(conversion.len_cvt));
    return bytes;
}

// The mixer's copy of a clip, converted on first use.
Mix_Chunk* ChunkFor(const std::shared_ptr<AudioClip>& clip) {
    OutputState& output = Output();
    // Clips that are gone free their chunks here, before an address can be reused.
    for (auto entry = output.chunks.begin(); entry != output.chunks.end();) {
        if (entry->second.clip.expired()) {
            FreeChunk(entry->second);
            entry = output.chunks.erase(entry);
        } else {
            ++entry;
        }
    }
    CachedChunk& cached = output.chunks[clip.get()];
    if (cached.chunk != nullptr && cached.samples == clip->samples.data() &&
        cached.sampleCount == clip->samples.size()) {
        return cached.chunk;
    }
    FreeChunk(cached);
    cached.clip = clip;
    cached.samples = clip->samples.data();
    cached.sampleCount = clip->samples.size();
    cached.bytes = ConvertToMixer(*clip);
    if (cached.bytes.empty()) return nullptr;
    cached.chunk = Mix().QuickLoad_RAW(cached.bytes.data(), static_cast<Uint32>(cached.bytes.size()));
    return cached.chunk;
}

// The channel this source started, while no other source has taken it over since.
bool OwnsChannel(const OutputState& output, int channel, const AudioSource* source) {
    return output.open && channel >= 0 && static_cast<std::size_t>(channel) < output.channelOwners.size() &&
           output.channelOwners[static_cast<std::size_t>(channel)] == source;
}

}  // namespace

void AudioSource::Play() {
    if (!isActiveAndEnabled()) return;
    if (clip != nullptr) clip->Render();
    ++playCount_;
    startedAt_ = Time::realtimeSinceStartup();
    // The clock above is the play state; the mixer only makes it audible.
    OutputState& output = Output();
    if (!output.open) AudioOutput::Poll();  // an output opening in the background may be ready now
    if (!output.open) return;
    if (channel_ >= 0 && static_cast<std::size_t>(channel_) < output.channelOwners.size() &&
        output.channelOwners[static_cast<std::size_t>(channel_)] == this) {
        Mix().HaltChannel(channel_);
    }
    channel_ = -1;
    if (mute || clip == nullptr || clip->samples.empty()) return;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (chunk == nullptr) return;
    const int channel = Mix().PlayChannel(-1, chunk, 0);
    if (channel < 0) return;  // every channel busy: this cue stays silent
    Mix().Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    if (static_cast<std::size_t>(channel) >= output.channelOwners.size()) {
        output.channelOwners.resize(static_cast<std::size_t>(channel) + 1, nullptr);
    }
    output.channelOwners[static_cast<std::size_t>(channel)] = this;
    channel_ = channel;
}

void AudioSource::Stop() {
    startedAt_ = -1.0f;
    OutputState& output = Output();
    if (output.open && channel_ >= 0 && static_cast<std::size_t>(channel_) < output.channelOwners.size() &&
        output.channelOwners[static_cast<std::size_t>(channel_)] == this) {
        Mix().HaltChannel(channel_);
        output.channelOwners[static_cast<std::size_t>(channel_)] = nullptr;
    }
    channel_ = -1;
}

void AudioSource::SetMute(bool muted) {
    mute = muted;
    const OutputState& output = Output();
    if (!OwnsChannel(output, channel_, this)) return;
    Mix().Volume(channel_, muted ? 0 : static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

bool AudioSource::isAudible() const {
    const OutputState& output = Output();
    return OwnsChannel(output, channel_, this) && Mix().Playing(channel_) != 0 && Mix().Volume(channel_, -1) > 0;
}

bool AudioSource::isPlaying() const {
    if (startedAt_ < 0.0f || clip == nullptr) return false;
    return Time::realtimeSinceStartup() - startedAt_ < clip->length();
}

namespace {

// Opens the device and the mixer; the reason when it fails. Safe on a worker thread:
// it touches nothing of ours.
bool OpenDevice(std::string& failure) {
    std::string error;
    if (LoadMixer(error) == nullptr) {
        failure = "the mixer did not load: " + error;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = std::string("the audio system did not start: ") + SDL_GetError();
        return false;
    }
    if (Mix().OpenAudio(AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        failure = std::string("the mixer did not open: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix().AllocateChannels(kChannels);
    return true;
}

void Opened() {
    OutputState& output = Output();
    output.channelOwners.assign(kChannels, nullptr);
    output.open = true;
}

// Joins a finished (or, with `wait`, any) background open and takes over its outcome.
void FinishOpening(bool wait) {
    OutputState& output = Output();
    if (!output.opening) return;
    if (!wait && output.opening->result.load(std::memory_order_acquire) == Opening::Running) return;
    output.opening->worker.join();
    if (output.opening->result.load(std::memory_order_acquire) == Opening::Opened) {
        Opened();
        log::Info("audio: sound is on");
    } else {
        log::Warn("audio: no sound, " + output.opening->failure);
    }
    output.opening.reset();
}

}  // namespace

bool AudioOutput::Open() {
    OutputState& output = Output();
    FinishOpening(true);
    if (output.open) return true;
    std::string failure;
    if (!OpenDevice(failure)) {
        log::Warn("audio: no sound, " + failure);
        return false;
    }
    Opened();
    return true;
}

void AudioOutput::OpenInBackground() {
    OutputState& output = Output();
    if (output.open || output.opening) return;
    auto opening = std::make_unique<Opening>();
    Opening* state = opening.get();
    try {
        opening->worker = std::thread([state] {
            const bool opened = OpenDevice(state->failure);
            state->result.store(opened ? Opening::Opened : Opening::Failed, std::memory_order_release);
        });
    } catch (const std::system_error& error) {
        log::Warn(std::string("audio: no sound, no thread to open it on: ") + error.what());
        return;
    }
    output.opening = std::move(opening);
}

void AudioOutput::Poll() { FinishOpening(false); }

void AudioOutput::Close() {
    OutputState& output = Output();
    FinishOpening(true);
    if (!output.open) return;
    Mix().HaltChannel(-1);
    for (auto& entry : output.chunks) FreeChunk(entry.second);
    output.chunks.clear();
    output.channelOwners.clear();
    Mix().CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    output.open = false;
}

bool AudioOutput::isOpen() { return Output().open; }

}  // namespace engine
