/*
 * Reads a whole file into memory under a size limit, and tells in words why a path cannot serve as
 * a data file. The reader opens first and then checks the open descriptor, so the checks and the
 * reading concern the same file even if the path is changed meanwhile. The path check only looks
 * and opens nothing, so the reader makes its own checks again.
 */
#include "DataFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rserver {

namespace {

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

}  // namespace

std::optional<std::string> readDataFile(const std::filesystem::path& path, size_t maxBytes, std::string& error) {
    // O_NONBLOCK: opening a pipe must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    struct stat st {};
    std::optional<std::string> out;
    if (::fstat(fd, &st) != 0) {
        error = "cannot read " + path.string() + ": " + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = path.string() + " is " + kindOf(st.st_mode) + ", not a regular file";
    } else if (static_cast<unsigned long long>(st.st_size) > maxBytes) {
        error = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        std::string text;
        // The reported size is only a first guess; the loop below reads until the end of the file,
        // whatever its size has become.
        text.resize(static_cast<size_t>(st.st_size));
        size_t have = 0;
        // The file may grow while it is read: at most one byte past the limit.
        for (;;) {
            // A full buffer does not prove the end of the file, so it grows and read is asked
            // again. A file of 100 bytes under a large limit fills 100, grows to 4096, gets 0 from
            // the next read and is cut back to 100.
            if (have == text.size()) {
                if (text.size() > maxBytes) break;
                text.resize(std::min(maxBytes + 1, std::max<size_t>(text.size() * 2, 4096)));
            }
            const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = "cannot read " + path.string() + ": " + std::strerror(errno);
                ::close(fd);
                return std::nullopt;
            }
            if (n == 0) break;
            have += static_cast<size_t>(n);
        }
        text.resize(have);
        if (have > maxBytes)
            error = path.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
        else
            out = std::move(text);
    }
    ::close(fd);
    return out;
}

std::string unusableDataPath(const std::filesystem::path& path) {
    if (path.empty()) return "the path is empty";
    struct stat st {};
    // A path that cannot be looked up counts as usable, because the file may be created later.
    if (::stat(path.c_str(), &st) != 0) return "";
    if (S_ISREG(st.st_mode)) return "";
    return path.string() + " is " + kindOf(st.st_mode) + ", not a regular file";
}

}  // namespace rserver
