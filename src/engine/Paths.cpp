/*
 * Resolves the folder for the game's data afresh on each request and tries to create it before
 * handing it out. An override wins; otherwise the environment is consulted, then the password
 * database, and finally the current folder. A folder that cannot be created is logged, and its
 * path is still returned.
 */
#include "engine/Paths.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "engine/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Without a value, dataDir() works out the default location.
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
    // sysconf gives -1 when there is no definite limit, hence the fallback size.
    std::string buf(size > 0 ? static_cast<size_t>(size) : 16384, '\0');
    passwd pw{};
    passwd* result = nullptr;
    // pw_dir points into buf, so it must be copied into a path before buf is destroyed.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_dir &&
        result->pw_dir[0] != '\0')
        return fs::path(result->pw_dir);
    return {};
}

fs::path defaultDataDir() {
    fs::path xdg = envValue("XDG_DATA_HOME");
    // Relative values are invalid for XDG_DATA_HOME and are ignored.
    if (!xdg.empty() && xdg.is_absolute()) return xdg / "rummy";
    fs::path home = homeDir();
    if (!home.empty()) return home / ".local" / "share" / "rummy";
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    Log::warning("No home folder found; keeping the game data in the current folder");
    return (ec ? fs::path(".") : cwd) / "rummy-data";
}

void ensureDir(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return;
    // False without an error means the folder exists after all, for instance because another
    // process just made it.
    if (!fs::create_directories(dir, ec) && ec) {
        Log::error("Could not create the data folder " + dir.string() + ": " + ec.message());
        return;
    }
    // A folder found by the check above keeps its own mode.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
}

}  // namespace

fs::path Paths::dataDir() {
    fs::path dir = g_override ? *g_override : defaultDataDir();
    ensureDir(dir);
    return dir;
}

void Paths::setDataDir(fs::path dir) {
    if (dir.empty())
        g_override.reset();
    else {
        // Pin a relative folder to the current folder of the moment.
        std::error_code ec;
        fs::path abs = fs::absolute(dir, ec);
        g_override = ec ? std::move(dir) : std::move(abs);
    }
}

}  // namespace eng
