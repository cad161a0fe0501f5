#pragma once
// A lock on the data folder, so that two copies of the program never work on
// one saved state at the same time. It is an advisory lock on the file
// "rummy.lock" in the folder, held while the object lives and let go by the
// system when the process ends in any way, so a crash leaves no stale lock.
#include <filesystem>

namespace eng {

class DataDirLock {
public:
    enum class Result {
        Locked,         // this object holds the lock
        HeldElsewhere,  // another program holds it (another copy of the game)
        Unavailable,    // no lock file can be opened (the folder is not writable)
    };

    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    // Takes the lock of `dir` without waiting, letting go of one held before.
    Result acquire(const std::filesystem::path& dir);
    void release();
    bool held() const { return fd_ >= 0; }

    static constexpr const char* kFileName = "rummy.lock";

private:
    int fd_ = -1;
};

}  // namespace eng
