#pragma once
// A short sound: signed 16-bit mono PCM samples.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct AudioClip {
    static constexpr int kSampleRate = 44100;
    std::string name;
    std::vector<int16_t> samples;  // mono, kSampleRate per second
    double seconds() const { return static_cast<double>(samples.size()) / kSampleRate; }
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace eng
