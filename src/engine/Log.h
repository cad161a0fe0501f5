#pragma once
// Diagnostic log. Warnings and errors always go to stderr and, once a log
// file is set, to that file, whatever the switch says; info lines follow the
// switch (the game switches it off at start-up). Tests install a capture to
// read the lines.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void info(std::string_view line) { write(LogLevel::Info, line); }
    static void warning(std::string_view line) { write(LogLevel::Warning, line); }
    static void error(std::string_view line) { write(LogLevel::Error, line); }
    static void write(LogLevel level, std::string_view line);

    // Switches the info lines on or off.
    static void setEnabled(bool on);
    static bool enabled();
    // Whether a line would go anywhere (enabled, or a capture set): callers
    // skip building costly lines when not.
    static bool wanted();

    // Also appends the lines that reach stderr, dated, to `file`. When the
    // file would grow past maxBytes it is renamed to "<file>.1" (replacing an
    // older one) and a new file is started, so the two never hold much more
    // than twice maxBytes. A file that cannot be opened is reported on stderr
    // and the log goes on without it. An empty path stops the file.
    static void setFile(const std::filesystem::path& file, size_t maxBytes = kDefaultMaxFileBytes);
    static std::filesystem::path file();
    static constexpr size_t kDefaultMaxFileBytes = 256 * 1024;

    // Every line, enabled or not, is also handed to the capture while one is set.
    using Sink = std::function<void(LogLevel, std::string_view)>;
    static void setCapture(Sink sink);
};

// Collects log lines for the lifetime of the object (tests).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(std::string_view text) const;  // any line containing text
    int count(std::string_view text) const;      // lines containing text
    void clear() { lines_.clear(); }

private:
    std::vector<std::string> lines_;
};

}  // namespace eng
