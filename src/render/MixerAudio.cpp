#include "render/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"

namespace render {

namespace {
// Stops every channel that plays the chunk (it is about to be freed).
void haltChunk(Mix_Chunk* c) {
    for (int ch = 0; ch < MixerAudio::kChannels; ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == c) Mix_HaltChannel(ch);
}
}  // namespace

MixerAudio::~MixerAudio() {
    close();
    if (alsa_) dlclose(alsa_);
}

namespace {
// ALSA's own diagnostics, which it prints by the screenful when there is no
// sound card; SDL reports the failure itself.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void MixerAudio::silenceAlsa() {
    if (alsa_) return;
    // The same library SDL loads: its error handler is the one SDL's calls meet.
    alsa_ = dlopen("libasound.so.2", RTLD_NOW);
    if (!alsa_) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa_, "snd_lib_error_set_handler"))) set(&quietAlsa);
}

bool MixerAudio::open() {
    if (open_) return true;
    silenceAlsa();
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            eng::Log::warning(std::string("No sound device was found; the game plays silently (") + SDL_GetError() + ")");
            return false;
        }
        initedAudio_ = true;
    }
    if (Mix_OpenAudio(eng::AudioClip::kSampleRate, AUDIO_S16SYS, 2, 1024) != 0) {
        eng::Log::warning(std::string("No sound device was found; the game plays silently (") + Mix_GetError() + ")");
        if (initedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedAudio_ = false;
        return false;
    }
    Mix_QuerySpec(&freq_, &format_, &channels_);
    Mix_AllocateChannels(kChannels);
    open_ = true;
    return true;
}

void MixerAudio::close() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [k, e] : chunks_)
            if (e.chunk) Mix_FreeChunk(e.chunk);
        chunks_.clear();
        Mix_CloseAudio();
        open_ = false;
    }
    if (initedAudio_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        initedAudio_ = false;
    }
}

Mix_Chunk* MixerAudio::chunkFor(const eng::AudioClipPtr& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) {
        Entry& e = it->second;
        if (!e.clip.owner_before(clip) && !clip.owner_before(e.clip) && !e.clip.expired()) return e.chunk;
        if (e.chunk) {
            haltChunk(e.chunk);
            Mix_FreeChunk(e.chunk);
        }
        chunks_.erase(it);
    }
    Entry e;
    e.clip = clip;
    // Mono S16 at 44100 Hz to the device's format.
    SDL_AudioCVT cvt;
    int len = static_cast<int>(clip->samples.size() * sizeof(int16_t));
    if (len > 0 && SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, eng::AudioClip::kSampleRate, format_,
                                     static_cast<Uint8>(channels_), freq_) >= 0) {
        e.pcm.resize(static_cast<size_t>(len) * std::max(cvt.len_mult, 1));
        std::memcpy(e.pcm.data(), clip->samples.data(), static_cast<size_t>(len));
        cvt.buf = e.pcm.data();
        cvt.len = len;
        if (!cvt.needed || SDL_ConvertAudio(&cvt) == 0) {
            e.pcm.resize(static_cast<size_t>(cvt.needed ? cvt.len_cvt : len));
            e.chunk = Mix_QuickLoad_RAW(e.pcm.data(), static_cast<Uint32>(e.pcm.size()));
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
                if (Mix_Playing(ch) && Mix_GetChunk(ch) == c) playing = true;
            if (playing) {
                ++it;
                continue;
            }
            if (c) Mix_FreeChunk(c);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

void MixerAudio::play(const eng::AudioClipPtr& clip, float volume) {
    if (!open_ || !clip || clip->samples.empty()) return;
    if (++playsSinceSweep_ >= 64) {
        playsSinceSweep_ = 0;
        sweep();
    }
    Mix_Chunk* chunk = chunkFor(clip);
    if (!chunk) return;
    int channel = -1;
    for (int ch = 0; ch < kChannels && channel < 0; ++ch)
        if (!Mix_Playing(ch)) channel = ch;
    if (channel < 0) channel = Mix_GroupOldest(-1);  // all busy: the oldest effect gives way
    if (channel < 0) return;
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME)));
    Mix_PlayChannel(channel, chunk, 0);
}

}  // namespace render
