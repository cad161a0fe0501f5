#include "render/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/Log.h"
#include "render/Libraries.h"

namespace render {

// SDL2_mixer, loaded when a window opens its sound: a run without sound
// (headless, tools) never maps the library and the decoders it brings.
struct MixerAudio::Library {
    void* handle = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_GetChunk) GetChunk = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_GroupOldest) GroupOldest = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_PlayChannelTimed) PlayChannelTimed = nullptr;

    bool load() {
        handle = openLibrary("libSDL2_mixer-2.0.so.0");
        if (!handle) return false;
        bool all = true;
        auto get = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(librarySymbol(handle, name));
            all = all && fn;
        };
        get(OpenAudio, "Mix_OpenAudio");
        get(CloseAudio, "Mix_CloseAudio");
        get(QuerySpec, "Mix_QuerySpec");
        get(AllocateChannels, "Mix_AllocateChannels");
        get(QuickLoad_RAW, "Mix_QuickLoad_RAW");
        get(FreeChunk, "Mix_FreeChunk");
        get(Playing, "Mix_Playing");
        get(GetChunk, "Mix_GetChunk");
        get(HaltChannel, "Mix_HaltChannel");
        get(GroupOldest, "Mix_GroupOldest");
        get(Volume, "Mix_Volume");
        get(PlayChannelTimed, "Mix_PlayChannelTimed");
        return all;
    }
    // The library stays loaded to the end of the process: unloading it would
    // gain nothing and would hide it from the sanitizer's leak reports (what
    // it keeps could no longer be named and suppressed).
};

// Stops every channel that plays the chunk (it is about to be freed).
void MixerAudio::haltChunk(Mix_Chunk* c) {
    for (int ch = 0; ch < kChannels; ++ch)
        if (mix_->Playing(ch) && mix_->GetChunk(ch) == c) mix_->HaltChannel(ch);
}

MixerAudio::MixerAudio() = default;
MixerAudio::~MixerAudio() {
    close();
    closeLibrary(alsa_);
}

namespace {
// ALSA's own diagnostics, which it prints by the screenful when there is no
// sound card; SDL reports the failure itself.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void MixerAudio::silenceAlsa() {
    if (alsa_) return;
    // The same library SDL loads: its error handler is the one SDL's calls meet.
    alsa_ = openLibrary("libasound.so.2");
    if (!alsa_) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(librarySymbol(alsa_, "snd_lib_error_set_handler"))) set(&quietAlsa);
}

bool MixerAudio::open() {
    if (open_) return true;
    silenceAlsa();
    if (!mix_) {
        auto lib = std::make_unique<Library>();
        if (!lib->load()) {
            eng::Log::warning(std::string("No sound: the sound library could not be loaded: ") + SDL_GetError());
            return false;
        }
        mix_ = std::move(lib);
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            eng::Log::warning(std::string("No sound device was found; the game plays silently (") + SDL_GetError() + ")");
            return false;
        }
        initedAudio_ = true;
    }
    if (!openDevice()) {
        eng::Log::warning(std::string("No sound device was found; the game plays silently (") + SDL_GetError() + ")");
        if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedAudio_ = false;
        return false;
    }
    open_ = true;
    return true;
}

bool MixerAudio::openDevice() {
    if (mix_->OpenAudio(eng::AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) return false;
    mix_->QuerySpec(&freq_, &format_, &channels_);
    mix_->AllocateChannels(kChannels);
    deviceOpen_ = true;
    played_ = false;
    lastSound_ = -1;
    return true;
}

// The clips are converted to the device's format, which the next device
// may not share: they go with it.
void MixerAudio::closeDevice() {
    if (!deviceOpen_) return;
    mix_->HaltChannel(-1);
    for (auto& [k, e] : chunks_)
        if (e.chunk) mix_->FreeChunk(e.chunk);
    chunks_.clear();
    mix_->CloseAudio();
    deviceOpen_ = false;
}

void MixerAudio::close() {
    closeDevice();
    open_ = false;
    if (initedAudio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedAudio_ = false;
    }
}

void MixerAudio::idle(double now) {
    if (!deviceOpen_) return;
    if (played_ || lastSound_ < 0 || mix_->Playing(-1) > 0) {
        played_ = false;
        lastSound_ = now;
    } else if (now - lastSound_ >= kQuietSeconds) {
        closeDevice();
    }
}

Mix_Chunk* MixerAudio::chunkFor(const eng::AudioClipPtr& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        Entry& e = it->second;
        if (!e.clip.owner_before(clip) && !clip.owner_before(e.clip) && !e.clip.expired()) return e.chunk;
        if (e.chunk) {
            haltChunk(e.chunk);
            mix_->FreeChunk(e.chunk);
        }
        chunks_.erase(it);
    }
    Entry e;
    e.clip = clip;
    // Mono S16 at 44100 Hz to the device's format.
    SDL_AudioCVT cvt;
    int len = static_cast<int>(clip->pcm().size() * sizeof(int16_t));
    if (len > 0 && SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, eng::AudioClip::kSampleRate, format_,
                                     static_cast<Uint8>(channels_), freq_) >= 0) {
        e.pcm.resize(static_cast<size_t>(len) * std::max(cvt.len_mult, 1));
        std::memcpy(e.pcm.data(), clip->pcm().data(), static_cast<size_t>(len));
        cvt.buf = e.pcm.data();
        cvt.len = len;
        if (!cvt.needed || SDL_ConvertAudio(&cvt) == 0) {
            e.pcm.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : len));
            e.chunk = mix_->QuickLoad_RAW(e.pcm.data(), static_cast<Uint32>(e.pcm.size()));
        }
    }
    if (!e.chunk && len > 0) eng::Log::warning("Sound '" + clip->name + "' could not be prepared for playing");
    // The vector's buffer does not move when the entry is moved into the map.
    return chunks_.emplace(clip.get(), std::move(e)).first->second.chunk;
}

void MixerAudio::sweep() {
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        if (it->second.clip.expired()) {
            Mix_Chunk* c = it->second.chunk;
            bool playing = false;
            for (int ch = 0; ch < kChannels; ++ch)
                if (mix_->Playing(ch) && mix_->GetChunk(ch) == c) playing = true;
            if (playing) {
                ++it;
                continue;
            }
            if (c) mix_->FreeChunk(c);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

void MixerAudio::play(const eng::AudioClipPtr& clip, float volume) {
    if (!open_ || !clip || clip->pcm().empty()) return;
    if (!deviceOpen_ && !openDevice()) {
        eng::Log::warning(std::string("The sound device could not be taken again; the game plays silently (") +
                          SDL_GetError() + ")");
        close();
        return;
    }
    played_ = true;
    if (++playsSinceSweep_ >= 64) {
        playsSinceSweep_ = 0;
        sweep();
    }
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    int channel = -1;
    for (int ch = 0; ch < kChannels && channel < 0; ++ch)
        if (!mix_->Playing(ch)) channel = ch;
    if (channel < 0) channel = mix_->GroupOldest(-1);  // all busy: the oldest effect gives way
    if (channel < 0) return;
    mix_->Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    mix_->PlayChannelTimed(channel, chunk, 0, -1);
}

}  // namespace render
