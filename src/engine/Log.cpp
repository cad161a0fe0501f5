#include "engine/Log.h"

#include <cstdio>

namespace eng {
namespace {
bool g_enabled = true;
Log::Sink g_capture;
}  // namespace

void Log::write(LogLevel level, std::string_view line) {
    if (g_capture) g_capture(level, line);
    if (!g_enabled) return;
    const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    std::fprintf(stderr, "%s%.*s\n", tag, static_cast<int>(line.size()), line.data());
}

void Log::setEnabled(bool on) { g_enabled = on; }
bool Log::enabled() { return g_enabled; }
bool Log::wanted() { return g_enabled || static_cast<bool>(g_capture); }
void Log::setCapture(Sink sink) { g_capture = std::move(sink); }

LogCapture::LogCapture() {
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
