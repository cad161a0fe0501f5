/*
 * Saves JSON values as files in the data folder and reads them back. SaveData writes the text to a
 * temporary file, flushes it and renames it over the final name, so an interrupted save leaves the
 * earlier file in place. LoadData takes the name through the same PathFor check and returns
 * nothing unless the file holds a JSON array. Failures are logged here and reported to the caller
 * only as false or an empty optional.
 */
#include "online/StorageHandler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"

namespace StorageUtilities {

namespace fs = std::filesystem;

namespace {

void logFailure(const std::string& what) { eng::Log::error("Excption : " + what); }

// Reads errno, so it has to be called before another system call can change it.
std::string errnoText(const std::string& what, const fs::path& p) {
    return what + " " + p.string() + ": " + std::strerror(errno);
}

// Writes all of text to fd, retrying short writes.
bool writeAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            // A signal interrupted the call before anything was written, so the same bytes are
            // tried again.
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked: if 4 of 10 are taken, p moves on by 4 and the
        // loop writes the other 6.
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// Makes a finished rename durable: fsync of the folder that holds the entry.
void syncFolder(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing here is not reported, because the rename has already happened and the new file is in
    // place.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::optional<fs::path> StorageHandler::PathFor(const std::string& fileName) {
    // The name must be a single path component. A ".." is refused anywhere in it, and a NUL byte
    // because it would cut the path short in the C calls. "App_Data" passes and becomes
    // "App_Data.bin".
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
        fileName.find("..") != std::string::npos || fileName.find('\0') != std::string::npos) {
        eng::Log::error("Excption : refused the file name \"" + fileName +
                        "\": saved files must stay inside the data folder");
        return std::nullopt;
    }
    return eng::Paths::dataDir() / (fileName + ".bin");
}

fs::path StorageHandler::TempPathFor(const fs::path& finalPath) {
    fs::path tmp = finalPath;
    // Appends to the name without a separator, giving "App_Data.bin.tmp" in the same folder. The
    // rename needs both names on one file system.
    tmp += ".tmp";
    return tmp;
}

bool StorageHandler::SaveData(const eng::Json& objectToSave, const std::string& fileName) {
    auto path = PathFor(fileName);
    if (!path) return false;
    std::error_code ec;
    if (!fs::exists(*path, ec))
        eng::Log::info("Creating new file");
    else
        eng::Log::info("Writing in Existing file");

    const std::string text = eng::toJsonText(objectToSave);
    // O_NOFOLLOW below makes the open fail if this name is a symbolic link, and mode 0600 lets
    // only the owner read and write a newly created file.
    const fs::path tmp = TempPathFor(*path);
    // A temporary file left by an interrupted save is simply replaced.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        logFailure(errnoText("could not create", tmp));
        return false;
    }
    bool ok = writeAll(fd, text);
    std::string failure;
    if (!ok) failure = errnoText("could not write", tmp);
    // The contents must reach the disk before the rename; otherwise a crash could leave the final
    // name on an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        failure = errnoText("could not flush", tmp);
    }
    // The descriptor is closed whatever happened before, but a close error counts only when
    // nothing failed earlier, so the first reason is the one logged.
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errnoText("could not close", tmp);
    }
    if (ok && ::rename(tmp.c_str(), path->c_str()) != 0) {
        ok = false;
        failure = errnoText("could not replace", *path);
    }
    if (!ok) {
        fs::remove(tmp, ec);
        logFailure(failure);
        return false;
    }
    syncFolder(path->parent_path());
    return true;
}

std::optional<eng::Json> StorageHandler::LoadData(const std::string& fileName) {
    auto path = PathFor(fileName);
    if (!path) return std::nullopt;
    std::error_code ec;
    // A missing file is normal before the first save and is not logged. symlink_status looks at
    // the entry itself, so a link with no target counts as present and goes on to the read.
    if (!fs::exists(fs::symlink_status(*path, ec))) return std::nullopt;
    std::string why;
    // Limits the read to the size the JSON limits allow, so a larger file is not loaded whole.
    const auto text = eng::readWholeFile(*path, &why, eng::JsonLimits{}.maxBytes);
    if (!text) {
        logFailure(why);
        return std::nullopt;
    }
    // The parser's own line says what is wrong with the text.
    auto value = eng::parseJson(*text, path->string());
    if (!value) {
        logFailure("could not use " + path->string());
        return std::nullopt;
    }
    // A stored JSON null counts as nothing saved and is not logged, unlike the other non-array
    // values below.
    if (value->is_null()) return std::nullopt;
    if (!value->is_array()) {
        logFailure(std::string("expected a JSON array in ") + path->string() + ", got " + value->type_name());
        return std::nullopt;
    }
    return value;
}

}  // namespace StorageUtilities
