#pragma once
// eng::AudioBackend on SDL2_mixer: every clip is converted once to the
// device's format and kept while the clip exists; each request plays on a
// free channel, so several effects of one frame all sound. The library is
// loaded by open(), so a program that never opens sound never maps it.
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace render {

class MixerAudio : public eng::AudioBackend {
public:
    static constexpr int kChannels = 16;

    MixerAudio();
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // Opens the audio device (44100 Hz). On failure logs one line and stays
    // closed; play() then does nothing.
    bool open();
    void close();
    bool isOpen() const { return open_; }

    void play(const eng::AudioClipPtr& clip, float volume) override;
    size_t cachedClips() const { return chunks_.size(); }

    // Called every frame with the time in seconds. Once nothing has sounded
    // for kQuietSeconds, the device is let go: its mixing thread no longer
    // wakes every few milliseconds to mix silence. The next play() takes the
    // device again.
    void idle(double now);
    static constexpr double kQuietSeconds = 3;
    bool deviceHeld() const { return deviceOpen_; }

private:
    void silenceAlsa();  // no screenful of ALSA errors when there is no card
    void* alsa_ = nullptr;
    struct Entry {
        std::weak_ptr<const eng::AudioClip> clip;
        std::vector<unsigned char> pcm;  // owned by us; the chunk points into it
        Mix_Chunk* chunk = nullptr;
    };
    struct Library;
    Mix_Chunk* chunkFor(const eng::AudioClipPtr& clip);
    void sweep();
    void haltChunk(Mix_Chunk* c);
    bool openDevice();
    void closeDevice();

    std::unique_ptr<Library> mix_;
    bool open_ = false;
    bool deviceOpen_ = false;
    bool played_ = false;      // a sound started since the last idle()
    double lastSound_ = -1;    // when idle() last saw a sound playing; -1: not yet
    bool initedAudio_ = false;
    int freq_ = 0, channels_ = 0;
    unsigned short format_ = 0;
    int playsSinceSweep_ = 0;
    std::unordered_map<const eng::AudioClip*, Entry> chunks_;
};

}  // namespace render
