#pragma once
// Audio output. The front end installs a backend (SDL2_mixer); with none
// (headless, tests) playing is silently skipped, but every request is
// recorded so that tests can see what would have played (the record is the
// world's; the backend is the program's).
#include <string>
#include <vector>

#include "engine/AudioClip.h"

namespace eng {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void play(const AudioClipPtr& clip, float volume) = 0;
};

class Audio {
public:
    static void setBackend(AudioBackend* b) { backend_ = b; }
    static AudioBackend* backend() { return backend_; }
    static void play(const AudioClipPtr& clip, float volume);
    // Names of the clips requested since the last clearHistory().
    static const std::vector<std::string>& history();
    static void clearHistory();

private:
    static inline AudioBackend* backend_ = nullptr;
};

}  // namespace eng
