#include "engine/DataLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace eng {

DataDirLock::~DataDirLock() { release(); }

void DataDirLock::release() {
    if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    fd_ = -1;
}

DataDirLock::Result DataDirLock::acquire(const std::filesystem::path& dir) {
    release();
    const std::filesystem::path file = dir / kFileName;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // In a folder that cannot be written an existing lock file still serves.
    if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return Result::Unavailable;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool busy = errno == EWOULDBLOCK;
        ::close(fd);
        return busy ? Result::HeldElsewhere : Result::Unavailable;
    }
    fd_ = fd;
    return Result::Locked;
}

}  // namespace eng
