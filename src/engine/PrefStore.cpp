#include "engine/PrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>

#include "engine/Log.h"
#include "engine/Paths.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

// Type tags kept next to each value.
enum class Type : int { Int = 1, Float = 2, String = 3 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type INTEGER NOT NULL,"
    " value"
    ") WITHOUT ROWID";
constexpr const char* kSelect = "SELECT type, value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";

// Companion files SQLite keeps next to a database; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

struct Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;

    void close() {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_close_v2(db);
        db = nullptr;
        select = nullptr;
        upsert = nullptr;
    }
};

struct Failure {
    int code = SQLITE_OK;  // primary result code
    std::string message;
};

std::mutex g_mutex;
Connection g_conn;
fs::path g_file;        // file of the open store; empty for the memory store
bool g_tried = false;   // an open has been attempted since the last close()

std::string describe(sqlite3* db, int rc) {
    if (db && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

bool exec(sqlite3* db, const char* sql, Failure& fail) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc == SQLITE_OK) return true;
    fail.code = rc & 0xff;
    fail.message = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
}

// Runs a pragma that answers with one text row and returns that row.
std::optional<std::string> pragmaText(sqlite3* db, const char* sql, Failure& fail) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc != SQLITE_ROW) {
        fail.code = rc & 0xff;
        fail.message = describe(db, rc);
        sqlite3_finalize(st);
        return std::nullopt;
    }
    const unsigned char* text = sqlite3_column_text(st, 0);
    std::string out = text ? reinterpret_cast<const char*>(text) : "";
    sqlite3_finalize(st);
    return out;
}

bool prepare(Connection& c, Failure& fail) {
    if (!exec(c.db, kSchema, fail)) return false;
    for (auto [sql, st] : {std::pair{kSelect, &c.select}, std::pair{kUpsert, &c.upsert}}) {
        int rc = sqlite3_prepare_v3(c.db, sql, -1, SQLITE_PREPARE_PERSISTENT, st, nullptr);
        if (rc != SQLITE_OK) {
            fail.code = rc & 0xff;
            fail.message = describe(c.db, rc);
            return false;
        }
    }
    return true;
}

bool pathExists(const fs::path& p) {
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

bool checkIntegrity(sqlite3* db, Failure& fail) {
    auto check = pragmaText(db, "PRAGMA quick_check", fail);
    if (!check) return false;
    if (*check != "ok") {
        fail.code = SQLITE_CORRUPT;
        fail.message = "integrity check failed: " + *check;
        return false;
    }
    return true;
}

// Examines an existing store file without changing a byte of it: a read-only
// connection that never checkpoints, so that a file found unusable is moved
// aside exactly as it was (SQLite would otherwise fold or truncate its WAL
// when the last connection closes).
bool probe(const fs::path& file, Failure& fail) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool ok = rc == SQLITE_OK;
    if (!ok) {
        fail.code = rc & 0xff;
        fail.message = describe(db, rc);
    } else {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        sqlite3_busy_timeout(db, 2000);
        // The first read of the header is where a file that is not a
        // database is found out.
        ok = checkIntegrity(db, fail);
    }
    if (ok) {
        // A "prefs" table of some other shape cannot be used either.
        auto count = pragmaText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", fail);
        ok = count.has_value();
        for (const char* sql : {kSelect, kUpsert}) {
            if (!ok || *count == "0") break;
            sqlite3_stmt* st = nullptr;
            rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
            sqlite3_finalize(st);
            if (rc != SQLITE_OK) {
                fail.code = SQLITE_FORMAT;
                fail.message = "unexpected table layout: " + describe(db, rc);
                ok = false;
            }
        }
    }
    sqlite3_close_v2(db);
    return ok;
}

// Opens the store file, checking first that an existing file is a healthy store.
std::optional<Connection> openFile(const fs::path& file, Failure& fail) {
    if (pathExists(file) && !probe(file, fail)) return std::nullopt;
    Connection c;
    int rc = sqlite3_open_v2(file.c_str(), &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    bool ok = rc == SQLITE_OK;
    if (!ok) {
        fail.code = rc & 0xff;
        fail.message = describe(c.db, rc);
    } else {
        sqlite3_busy_timeout(c.db, 2000);
        if (sqlite3_db_readonly(c.db, "main") == 1) {
            fail.code = SQLITE_READONLY;
            fail.message = "the file is read-only";
            ok = false;
        }
    }
    if (ok) {
        auto mode = pragmaText(c.db, "PRAGMA journal_mode=WAL", fail);
        if (!mode)
            ok = false;
        else if (*mode != "wal")
            Log::warning("Preference store " + file.string() + " runs in journal mode " + *mode +
                         " instead of WAL");
    }
    ok = ok && exec(c.db, "PRAGMA synchronous=FULL", fail) && prepare(c, fail);
    if (!ok) {
        if (c.db) sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        c.close();
        return std::nullopt;
    }
    return c;
}

std::optional<Connection> openMemory(Failure& fail) {
    Connection c;
    int rc = sqlite3_open_v2(":memory:", &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        fail.code = rc & 0xff;
        fail.message = describe(c.db, rc);
        c.close();
        return std::nullopt;
    }
    if (!prepare(c, fail)) {
        c.close();
        return std::nullopt;
    }
    return c;
}

// Failures that say the file itself is unusable, as opposed to a passing
// condition (busy, out of memory, disk full, I/O error) that must not cost the
// player a healthy store.
bool fileIsUnusable(int code) {
    switch (code) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:  // also: a "prefs" table of another shape
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
        return true;
    default:
        return false;
    }
}

// Renames without ever replacing an existing file. EEXIST in errno when the
// target exists.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
#endif
    // The file system cannot refuse the replacement itself: check first.
    if (pathExists(to)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.c_str(), to.c_str()) == 0;
}

std::string timeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Moves `file` and its companion files to a dated name next to it. Returns
// the new name of the store file, or nothing (with `why` set) when the store
// could not be moved out of the way completely.
std::optional<fs::path> moveAside(const fs::path& file, std::string& why) {
    const std::string base = file.string() + ".corrupt-" + timeStamp();
    for (int n = 1; n < 10000; ++n) {
        std::string target = n == 1 ? base : base + "-" + std::to_string(n);
        bool taken = pathExists(target);
        for (const char* suffix : kCompanions) taken = taken || pathExists(target + suffix);
        if (taken) continue;
        if (!renameNoReplace(file, target)) {
            if (errno == EEXIST) continue;
            why = std::strerror(errno);
            return std::nullopt;
        }
        for (const char* suffix : kCompanions) {
            fs::path from = file.string() + suffix;
            if (!pathExists(from)) continue;
            if (!renameNoReplace(from, target + suffix)) {
                // A journal left behind would be replayed into the fresh store.
                why = "could not move " + from.string() + ": " + std::strerror(errno);
                return std::nullopt;
            }
        }
        return fs::path(target);
    }
    why = "no free name for the moved file";
    return std::nullopt;
}

// Opens the store in `file`, recovering from an unusable file. Caller holds g_mutex.
bool openLocked(const fs::path& file) {
    g_conn.close();
    g_file.clear();
    g_tried = true;

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    Failure fail;
    if (auto c = openFile(file, fail)) {
        g_conn = *c;
        g_file = file;
        return true;
    }
    std::string reason = fail.message;
    if (fileIsUnusable(fail.code) && pathExists(file)) {
        std::string why;
        if (auto moved = moveAside(file, why)) {
            Failure fresh;
            if (auto c = openFile(file, fresh)) {
                Log::error("Preference store " + file.string() + " is unusable (" + reason + "); moved it to " +
                           moved->string() + " and started a fresh store");
                g_conn = *c;
                g_file = file;
                return true;
            }
            Log::error("Preference store " + file.string() + " is unusable (" + reason + "); moved it to " +
                       moved->string() + " but a fresh store could not be created either (" + fresh.message +
                       ")");
            reason = fresh.message;
        } else {
            Log::error("Preference store " + file.string() + " is unusable (" + reason +
                       ") and could not be moved aside (" + why + ")");
        }
    }
    Failure mem;
    if (auto c = openMemory(mem)) {
        g_conn = *c;
        Log::error("Preference store " + file.string() + " could not be opened (" + reason +
                   "); preferences are kept in memory and will not be saved");
    } else {
        Log::error("Preference store could not be opened at all (" + reason + ", in memory: " + mem.message +
                   "); preferences read as unset");
    }
    return false;
}

// Opens the default store on first use. Caller holds g_mutex.
bool ensureOpen() {
    if (!g_tried) openLocked(Prefs::defaultFile());
    return g_conn.db != nullptr;
}

void logFailure(const char* what, const std::string& key, int rc) {
    Log::error(std::string("Preference ") + what + " failed for key \"" + key + "\": " + describe(g_conn.db, rc));
}

// Binds the key; false (logged) when it cannot be bound.
bool bindKey(sqlite3_stmt* st, const std::string& key, const char* what) {
    if (key.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) != SQLITE_OK) {
        Log::error(std::string("Preference ") + what + " failed: key of " + std::to_string(key.size()) +
                   " bytes cannot be stored");
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return false;
    }
    return true;
}

// Looks the key up and hands the row (type, value) to `use`. Caller holds g_mutex.
template <typename F>
void lookup(const std::string& key, F&& use) {
    if (!ensureOpen()) return;
    sqlite3_stmt* st = g_conn.select;
    if (!bindKey(st, key, "read")) return;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        use(st);
    else if (rc != SQLITE_DONE)
        logFailure("read", key, rc);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

// Reads an integer column of a row of the wanted type, within [lo, hi].
std::optional<int64_t> intValue(sqlite3_stmt* st, Type wanted, int64_t lo, int64_t hi, const std::string& key) {
    if (sqlite3_column_int(st, 0) != static_cast<int>(wanted)) return std::nullopt;
    if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) {
        Log::warning("Preference \"" + key + "\" holds a damaged value; reading it as unset");
        return std::nullopt;
    }
    int64_t v = sqlite3_column_int64(st, 1);
    if (v < lo || v > hi) {
        Log::warning("Preference \"" + key + "\" holds an out-of-range value; reading it as unset");
        return std::nullopt;
    }
    return v;
}

// Writes one value; `bindValue` binds parameter 3. Caller holds g_mutex.
template <typename F>
void store(const std::string& key, Type type, F&& bindValue) {
    if (!ensureOpen()) return;
    sqlite3_stmt* st = g_conn.upsert;
    if (!bindKey(st, key, "write")) return;
    int rc = sqlite3_bind_int(st, 2, static_cast<int>(type));
    if (rc == SQLITE_OK) rc = bindValue(st);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) logFailure("write", key, rc);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

}  // namespace

bool Prefs::open(const fs::path& file) {
    std::lock_guard lock(g_mutex);
    return openLocked(file);
}

void Prefs::close() {
    std::lock_guard lock(g_mutex);
    g_conn.close();
    g_file.clear();
    g_tried = false;
}

fs::path Prefs::defaultFile() { return Paths::dataDir() / "prefs.sqlite"; }

fs::path Prefs::currentFile() {
    std::lock_guard lock(g_mutex);
    return g_file;
}

int Prefs::getInt(const std::string& key) {
    std::lock_guard lock(g_mutex);
    int out = 0;
    lookup(key, [&](sqlite3_stmt* st) {
        if (auto v = intValue(st, Type::Int, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), key))
            out = static_cast<int>(*v);
    });
    return out;
}

void Prefs::setInt(const std::string& key, int v) {
    std::lock_guard lock(g_mutex);
    store(key, Type::Int, [v](sqlite3_stmt* st) { return sqlite3_bind_int64(st, 3, v); });
}

float Prefs::getFloat(const std::string& key) {
    std::lock_guard lock(g_mutex);
    float out = 0.0f;
    lookup(key, [&](sqlite3_stmt* st) {
        // The value is the float's bit pattern as a signed 32-bit integer.
        if (auto v = intValue(st, Type::Float, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max(), key)) {
            auto bits = static_cast<uint32_t>(static_cast<int32_t>(*v));
            std::memcpy(&out, &bits, sizeof out);
        }
    });
    return out;
}

void Prefs::setFloat(const std::string& key, float v) {
    static_assert(sizeof(float) == sizeof(uint32_t));
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    std::lock_guard lock(g_mutex);
    store(key, Type::Float,
          [bits](sqlite3_stmt* st) { return sqlite3_bind_int64(st, 3, static_cast<int32_t>(bits)); });
}

std::string Prefs::getString(const std::string& key) {
    std::lock_guard lock(g_mutex);
    std::string out;
    lookup(key, [&](sqlite3_stmt* st) {
        if (sqlite3_column_int(st, 0) != static_cast<int>(Type::String)) return;
        int ct = sqlite3_column_type(st, 1);
        if (ct != SQLITE_TEXT && ct != SQLITE_BLOB) {
            Log::warning("Preference \"" + key + "\" holds a damaged value; reading it as unset");
            return;
        }
        const void* p = sqlite3_column_blob(st, 1);
        int n = sqlite3_column_bytes(st, 1);
        if (p && n > 0) out.assign(static_cast<const char*>(p), static_cast<size_t>(n));
    });
    return out;
}

void Prefs::setString(const std::string& key, const std::string& v) {
    std::lock_guard lock(g_mutex);
    store(key, Type::String, [&v](sqlite3_stmt* st) {
        if (v.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return SQLITE_TOOBIG;
        return sqlite3_bind_text(st, 3, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    });
}

bool Prefs::hasKey(const std::string& key) {
    std::lock_guard lock(g_mutex);
    bool found = false;
    lookup(key, [&](sqlite3_stmt*) { found = true; });
    return found;
}

}  // namespace eng
