#pragma once
// Diagnostic log. Lines go to stderr while the log is enabled; the game
// switches it off at start-up. Tests install a capture to read the lines.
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

    static void setEnabled(bool on);
    static bool enabled();
    // Whether a line would go anywhere (enabled, or a capture set): callers
    // skip building costly lines when not.
    static bool wanted();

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
