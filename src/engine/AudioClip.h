#pragma once
// A short sound: signed 16-bit mono PCM samples.
//
// A deferred clip (AudioClip::deferred) knows only its name until its samples
// are first read (pcm()): then its synthesis runs, once. A run without sound
// output (headless, tests) records what would play by name and never
// synthesises anything. Clips are read on the main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace eng {

struct AudioClip {
    static constexpr int kSampleRate = 44100;
    std::string name;
    std::vector<int16_t> samples;  // mono, kSampleRate per second; see pcm()

    static std::shared_ptr<AudioClip> deferred(std::string name, std::function<std::vector<int16_t>()> synth) {
        auto c = std::make_shared<AudioClip>();
        c->name = std::move(name);
        c->synth_ = std::move(synth);
        return c;
    }
    // The samples, synthesised first when the clip is deferred.
    const std::vector<int16_t>& pcm() const {
        if (synth_) {
            auto* self = const_cast<AudioClip*>(this);
            auto synth = std::move(self->synth_);
            self->synth_ = nullptr;
            self->samples = synth();
        }
        return samples;
    }
    bool pending() const { return static_cast<bool>(synth_); }
    double seconds() const { return static_cast<double>(pcm().size()) / kSampleRate; }

private:
    std::function<std::vector<int16_t>()> synth_;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace eng
