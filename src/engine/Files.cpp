/*
 * Reads a regular file whole into a string and replaces a file whole, straight on POSIX calls. The
 * read path trusts neither the name nor the reported size: it examines the opened descriptor and
 * counts the bytes again as they arrive. The write path fills a sibling temporary file, flushes
 * it, renames it over the target and then announces the change with savedStateChanged. Errors come
 * back through the return value, with the reason in an optional string.
 */
#include "engine/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "engine/SavedState.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it has to run before close or another call that may overwrite the value.
void setFailure(std::string* failure, const std::string& what, const fs::path& p) {
    if (failure) *failure = what + " " + p.string() + ": " + std::strerror(errno);
}

}  // namespace

std::optional<std::string> readWholeFile(const fs::path& path, std::string* failure, std::size_t maxBytes) {
    // Non-blocking, so that opening a fifo does not wait for a writer; the
    // descriptor is given up at once unless it is a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        setFailure(failure, "could not open", path);
        return std::nullopt;
    }
    struct stat st {};
    // For refusals that errno does not explain. It closes fd, so it may be used only after a
    // successful open, and its result must be returned at once.
    auto giveUp = [&](const std::string& why) -> std::optional<std::string> {
        if (failure) *failure = path.string() + " " + why;
        ::close(fd);
        return std::nullopt;
    };
    if (::fstat(fd, &st) != 0) {
        setFailure(failure, "could not read", path);
        ::close(fd);
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) return giveUp("is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return giveUp("is not a regular file");
    const std::string tooLarge = "is larger than the " + std::to_string(maxBytes) + " bytes allowed";
    // A file of exactly maxBytes passes: with a limit of 10, size 10 is read and size 11 refused.
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return giveUp(tooLarge);
    std::string bytes;
    bytes.reserve(static_cast<size_t>(st.st_size));
    char chunk[64 * 1024];
    // The reported size only served to reserve memory. Reading goes on until read returns 0, so a
    // file that shrank or grew is still taken as it is.
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            setFailure(failure, "could not read", path);
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // The file may have grown since its size was looked at.
        if (bytes.size() + static_cast<size_t>(n) > maxBytes) return giveUp(tooLarge);
        bytes.append(chunk, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// lstat does not follow links, so a link is refused even when it leads to a regular file.
std::string replaceableFileProblem(const fs::path& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return {};  // absent (or unreachable: the write says why)
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return path.string() + " is a folder, not a file";
    if (S_ISLNK(st.st_mode)) return path.string() + " is a symbolic link, not a regular file";
    return path.string() + " is not a regular file";
}

bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* failure) {
    std::error_code ec;
    // The error code is not looked at here: if the folder could not be made, opening the temporary
    // file fails below and reports it.
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    if (std::string why = replaceableFileProblem(path); !why.empty()) {
        if (failure) *failure = why;
        return false;
    }
    fs::path tmp = path;
    tmp += ".tmp";
    // A temporary file left by an interrupted write is replaced; anything
    // else under that name is neither written through nor removed.
    if (std::string why = replaceableFileProblem(tmp); !why.empty()) {
        if (failure) *failure = why;
        return false;
    }
    // O_NOFOLLOW covers a link put there after the check above, and O_TRUNC empties a leftover
    // file. Mode 0600 applies only when the file is created.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        setFailure(failure, "could not create", tmp);
        return false;
    }
    if (struct stat st {}; ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (failure) *failure = tmp.string() + " is not a regular file";
        return false;
    }
    const char* p = bytes.data();
    size_t left = bytes.size();
    bool ok = true;
    // write may take fewer bytes than offered: if 6 of 10 are taken, p moves on by 6 and the loop
    // offers the remaining 4.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            setFailure(failure, "could not write", tmp);
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // The flush must come before the rename, or a crash could leave the target's name on content
    // that never reached the disk.
    if (ok && ::fsync(fd) != 0) {
        setFailure(failure, "could not flush", tmp);
        ok = false;
    }
    // close comes first in the condition so that it runs after a failure too, while the earlier
    // reason is kept.
    if (::close(fd) != 0 && ok) {
        setFailure(failure, "could not close", tmp);
        ok = false;
    }
    // The target is looked at again: it may have changed while writing.
    if (std::string why = ok ? replaceableFileProblem(path) : std::string(); !why.empty()) {
        if (failure) *failure = why;
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
        setFailure(failure, "could not replace", path);
        ok = false;
    }
    // The rename is the last step that can fail, so the target is still untouched here and only
    // the temporary file has to go.
    if (!ok) {
        fs::remove(tmp, ec);
        return false;
    }
    // Flushing the folder makes the rename itself last through a crash. Its result is ignored
    // because the new content is already in place.
    if (int dir = ::open(path.has_parent_path() ? path.parent_path().c_str() : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    savedStateChanged();
    return true;
}

}  // namespace eng
