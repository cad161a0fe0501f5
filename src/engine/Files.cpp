/*
 * Reads whole files into strings and replaces whole files through a temporary one. Both functions
 * report trouble through their return value and, when the caller passes a string, a message built
 * from errno. A write goes through fixed steps (write, fsync, close, rename), and the first step
 * that fails decides the message.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace eng {

namespace fs = std::filesystem;

namespace {

void setFailure(std::string* failure, const std::string& what, const fs::path& p) {
    if (failure) *failure = what + " " + p.string() + ": " + std::strerror(errno);
}

}  // namespace

std::optional<std::string> readWholeFile(const fs::path& path, std::string* failure) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setFailure(failure, "could not open", path);
        return std::nullopt;
    }
    std::ostringstream buf;
    // An empty file inserts nothing, which marks buf as failed but not in, so the caller gets an
    // empty string rather than nullopt.
    buf << in.rdbuf();
    if (in.bad()) {
        setFailure(failure, "could not read", path);
        return std::nullopt;
    }
    return buf.str();
}

bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* failure) {
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    fs::path tmp = path;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        setFailure(failure, "could not create", tmp);
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            setFailure(failure, "could not write", tmp);
            ok = false;
            break;
        }
        // write() may take only part of the data: if it accepts 4096 of 10000 bytes, the next
        // round starts 4096 bytes further on with 5904 left.
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) {
        setFailure(failure, "could not flush", tmp);
        ok = false;
    }
    // The descriptor is closed even after a failure, but an earlier message is kept.
    if (::close(fd) != 0 && ok) {
        setFailure(failure, "could not close", tmp);
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        setFailure(failure, "could not replace", path);
        ok = false;
    }
    if (!ok) {
        fs::remove(tmp, ec);
        return false;
    }
    if (int dir = ::open(path.has_parent_path() ? path.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace eng
