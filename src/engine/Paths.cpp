/*
 * Works out the user's folders for data, settings, state and cache, and creates them on request.
 * Each of these is the folder pinned by setDataDir if there is one, else a path from the XDG
 * variable, else one under the home folder, and passes through ensureDir before it is returned. No
 * result is cached, so a later setDataDir changes only the paths fetched after it. The installed
 * data folder is found separately, from the program's own location, and is never created.
 */
#include "engine/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "engine/Log.h"
#include "rummy_version.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

std::optional<fs::path> g_override;

std::string envValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

fs::path homeDir() {
    std::string home = envValue("HOME");
    if (!home.empty()) return fs::path(home);
    // No HOME in the environment: ask the password database.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd pw{};
    passwd* result = nullptr;
    // A user without an entry also yields 0, but with result left null. pw_dir points into buf, so
    // it is copied into a path before buf goes away.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] != '\0')
        return fs::path(result->pw_dir);
    return {};
}

// $<variable>/rummy, else $HOME/<underHome>/rummy.
fs::path xdgDir(const char* variable, const fs::path& underHome) {
    fs::path xdg = envValue(variable);
    // Relative values are invalid for the XDG variables and are ignored.
    if (!xdg.empty() && xdg.is_absolute()) return xdg / "rummy";
    fs::path home = homeDir();
    if (!home.empty()) return home / underHome / "rummy";
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    Log::warning("No home folder found; keeping the game data in the current folder");
    return (ec ? fs::path(".") : cwd) / "rummy-data";
}

fs::path defaultDataDir() { return xdgDir("XDG_DATA_HOME", fs::path(".local") / "share"); }

void ensureDir(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    // A false return alone only means that no folder was created, perhaps because it appeared in
    // the meantime; ec marks a real failure.
    if (!fs::create_directories(dir, ec) && ec) {
        Log::error("Could not create the folder " + dir.string() + ": " + ec.message());
        return;
    }
    // Only the last folder gets this mode: parents created on the way keep the default one, and a
    // folder that already existed has returned above.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
}

}  // namespace

fs::path Paths::dataDir() {
    fs::path dir = g_override ? *g_override : defaultDataDir();
    ensureDir(dir);
    return dir;
}

namespace {
fs::path desktopDir(const char* variable, const fs::path& underHome) {
    fs::path dir = g_override ? *g_override : xdgDir(variable, underHome);
    ensureDir(dir);
    return dir;
}
}  // namespace

fs::path Paths::configDir() { return desktopDir("XDG_CONFIG_HOME", ".config"); }
fs::path Paths::stateDir() { return desktopDir("XDG_STATE_HOME", fs::path(".local") / "state"); }
fs::path Paths::cacheDir() { return desktopDir("XDG_CACHE_HOME", ".cache"); }

fs::path Paths::installedDataDir() {
    std::error_code ec;
    // The link names the running binary whatever the current folder or argv[0].
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    const fs::path dir = (exe.parent_path() / RUMMY_BIN_TO_DATA).lexically_normal();
    if (!fs::is_directory(dir, ec)) return {};
    return dir;
}

void Paths::setDataDir(fs::path dir) {
    if (dir.empty())
        g_override.reset();
    else {
        // Pin a relative folder to the current folder of the moment.
        std::error_code ec;
        // "saves" set while in /tmp stays /tmp/saves after a later change of folder.
        fs::path abs = fs::absolute(dir, ec);
        g_override = ec ? std::move(dir) : std::move(abs);
    }
}

}  // namespace eng
