/*
 * Hands each line to the capture, then, unless it is an info line with the switch off, to stderr
 * and the log file. The file is opened for append, its length is tracked in memory, and it is
 * rotated before a write that would pass the bound. A mutex in the file object guards its state.
 */
#include "engine/Log.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>

namespace eng {
namespace fs = std::filesystem;

namespace {

bool g_enabled = true;
Log::Sink g_capture;

// The log file; lines may come from worker threads too.
struct LogFile {
    std::mutex mutex;
    fs::path path;
    std::FILE* out = nullptr;
    size_t size = 0;
    size_t maxBytes = Log::kDefaultMaxFileBytes;

    // The Locked methods expect the caller to hold mutex. It is not recursive, so they must not
    // lock it themselves.
    void closeLocked() {
        if (out) std::fclose(out);
        out = nullptr;
        size = 0;
    }
    bool openLocked() {
        // "a" keeps what earlier runs wrote; "e" closes the descriptor in programs launched from
        // this one.
        out = std::fopen(path.c_str(), "ae");
        if (!out) return false;
        std::error_code ec;
        const auto n = fs::file_size(path, ec);
        // Starting from the length on disk makes the bound count earlier runs' lines too.
        size = ec ? 0 : static_cast<size_t>(n);
        return true;
    }
    // Starts a new file, keeping the current one as "<file>.1".
    void rotateLocked() {
        closeLocked();
        std::error_code ec;
        fs::rename(path, fs::path(path.string() + ".1"), ec);
        if (ec) fs::remove(path, ec);  // bounded even when the rename is refused
        openLocked();
    }
    void append(const char* tag, std::string_view line) {
        std::lock_guard lock(mutex);
        if (!out) return;
        std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &tm);
        std::string text = stamp;
        text += tag;
        // A single line longer than the bound is cut to fit.
        const size_t room = maxBytes > text.size() + 1 ? maxBytes - text.size() - 1 : 0;
        // With maxBytes 100 and an "error: " line, the prefix takes 20 + 7 bytes, so room is 72
        // and the newline brings the text to exactly 100.
        text.append(line.substr(0, room));
        text += '\n';
        // An empty file is not rotated, as that would replace the older copy with nothing.
        if (size > 0 && size + text.size() > maxBytes) {
            rotateLocked();
            if (!out) return;
        }
        if (std::fwrite(text.data(), 1, text.size(), out) == text.size()) size += text.size();
        std::fflush(out);
    }
};

LogFile& logFile() {
    static LogFile f;
    return f;
}

}  // namespace

void Log::write(LogLevel level, std::string_view line) {
    if (g_capture) g_capture(level, line);
    if (level == LogLevel::Info && !g_enabled) return;
    const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a null character, so the length is passed along.
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
    logFile().append(tag, line);
}

void Log::setEnabled(bool on) { g_enabled = on; }
bool Log::enabled() { return g_enabled; }
bool Log::wanted() { return g_enabled || static_cast<bool>(g_capture); }
void Log::setCapture(Sink sink) { g_capture = std::move(sink); }

void Log::setFile(const fs::path& file, size_t maxBytes) {
    LogFile& f = logFile();
    std::lock_guard lock(f.mutex);
    f.closeLocked();
    f.path = file;
    f.maxBytes = maxBytes;
    if (file.empty()) return;
    if (!f.openLocked()) {
        std::fprintf(stderr, "warning: the log file %s cannot be written; logging to stderr only\n", file.c_str());
        f.path.clear();
        return;
    }
    if (f.size >= maxBytes) f.rotateLocked();
}

fs::path Log::file() {
    LogFile& f = logFile();
    std::lock_guard lock(f.mutex);
    return f.path;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why the class cannot be copied.
    Log::setCapture([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}
LogCapture::~LogCapture() { Log::setCapture(nullptr); }

bool LogCapture::contains(std::string_view text) const { return count(text) > 0; }
int LogCapture::count(std::string_view text) const {
    int n = 0;
    for (const auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
