/*
 * Writes stamped log lines to stderr under one mutex, which also guards the sink and the quiet
 * flag; logDetail passes its lines on only while the atomic detail flag is set.
 */
#include "ServerLog.h"

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace rserver {

namespace {
// A function-local static is built on first use, so logging works even during another file's
// static initialisation.
std::mutex& logMutex() {
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
bool g_quiet = false;
std::atomic<bool> g_details{true};
}  // namespace

void logDetail(std::string_view line) {
    if (g_details) logLine(line);
}
void setLogDetails(bool on) { g_details = on; }
bool logDetails() { return g_details; }

void logLine(std::string_view line) {
    std::lock_guard lock(logMutex());
    // The copy gives %s a terminated string, which a string_view does not promise. The sink runs
    // with the mutex held, so it must not log itself.
    const std::string text(line);
    if (auto& s = sink()) s(text);
    if (g_quiet) return;
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
    std::fflush(stderr);
}

void setLogSink(std::function<void(const std::string&)> s) {
    std::lock_guard lock(logMutex());
    sink() = std::move(s);
}

void setLogQuiet(bool quiet) {
    std::lock_guard lock(logMutex());
    g_quiet = quiet;
}

std::string printable(std::string_view text, size_t maxBytes) {
    std::string out(text.substr(0, maxBytes));
    if (text.size() > maxBytes) out += "...";
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return out;
}

}  // namespace rserver
