#include "engine/PrefStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/SavedState.h"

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
Prefs::Mode g_mode = Prefs::Mode::Memory;
bool g_notice = false;      // the not-saving notice is due
int g_depth = 0;            // open Transaction objects
bool g_rollback = false;    // the running transaction is to be rolled back
uint64_t g_generation = 0;  // bumped by every open and close: ends transactions
uint64_t g_reads = 0;       // lookups made, for Prefs::reads()
bool g_saveFailing = false; // the last commit of the saving store failed
uint64_t g_saveFailures = 0;

// Records how a commit of the saving store went. Caller holds g_mutex.
void noteCommit(bool ok) {
    if (g_mode != Prefs::Mode::Saving) return;
    if (ok) {
        g_saveFailing = false;
        savedStateChanged();
        return;
    }
    g_saveFailing = true;
    ++g_saveFailures;
}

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

// Failures that say the file itself is damaged, as opposed to a passing or
// local condition (read-only, busy, out of memory, disk full, I/O error, a
// journal that needs a writer) that must not cost the player a healthy store.
bool fileIsDamaged(int code) { return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT; }

// Checks an open connection: the pages are sound and a "prefs" table, if
// there is one, has the layout the statements need.
bool checkStore(sqlite3* db, Failure& fail) {
    // The first read of the header is where a file that is not a database is
    // found out.
    if (!checkIntegrity(db, fail)) return false;
    auto count = pragmaText(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'prefs'", fail);
    if (!count) return false;
    if (*count == "0") return true;
    for (const char* sql : {kSelect, kUpsert}) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) {
            // A write statement refused for want of write access says nothing about the layout.
            if ((rc & 0xff) == SQLITE_READONLY) continue;
            fail.code = SQLITE_FORMAT;
            fail.message = "unexpected table layout: " + describe(db, rc);
            return false;
        }
    }
    return true;
}

// Opens `name` (a path, or a URI with SQLITE_OPEN_URI) with `flags`, leaving the file exactly as it
// is when the connection closes (no checkpoint on close).
sqlite3* openConnection(const std::string& name, int flags, Failure& fail) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        fail.code = rc & 0xff;
        fail.message = describe(db, rc);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, 2000);
    return db;
}

// Examines an existing store file without changing a byte of it: a read-only
// connection that never checkpoints, so that a damaged file is moved aside
// exactly as it was. Only a damaged verdict is final: a read-only connection
// also fails where a writer would succeed (a journal to roll back, a WAL
// index to create), and those cases are left to the writable open.
bool probe(const fs::path& file, Failure& fail) {
    sqlite3* db = openConnection(file.string(), SQLITE_OPEN_READONLY, fail);
    if (!db) return false;
    bool ok = checkStore(db, fail);
    sqlite3_close_v2(db);
    return ok;
}

// Opens the store file for writing, checking first that it is a healthy
// store. Fails with SQLITE_READONLY when the file can be read but not written.
std::optional<Connection> openFile(const fs::path& file, Failure& fail) {
    if (pathExists(file) && !probe(file, fail) && fileIsDamaged(fail.code)) return std::nullopt;
    Connection c;
    c.db = openConnection(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, fail);
    bool ok = c.db != nullptr;
    if (ok && sqlite3_db_readonly(c.db, "main") == 1) {
        fail.code = SQLITE_READONLY;
        fail.message = "the file is read-only";
        ok = false;
    }
    // A stale journal is rolled back or cleared here, by the first read.
    ok = ok && checkStore(c.db, fail);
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
        c.close();
        return std::nullopt;
    }
    // A healthy store folds its WAL back into the file when it closes.
    sqlite3_db_config(c.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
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

// A URI naming `file` for sqlite3_open_v2 with SQLITE_OPEN_URI.
std::string fileUri(const fs::path& file, const char* query) {
    std::string uri = "file:";
    for (unsigned char ch : fs::absolute(file).string()) {
        if (std::isalnum(ch) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            uri += static_cast<char>(ch);
        } else {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", ch);
            uri += esc;
        }
    }
    return uri + "?" + query;
}

// A memory store holding a copy of the readable but unwritable store file.
std::optional<Connection> openReadOnlyCopy(const fs::path& file, Failure& fail) {
    // A plain reader sees a WAL's committed pages too; where not even a
    // reader can set up (no WAL index, folder not writable) the file is
    // read as it lies on the disk.
    sqlite3* src = openConnection(file.string(), SQLITE_OPEN_READONLY, fail);
    Failure check;
    if (src && !checkStore(src, check)) {
        sqlite3_close_v2(src);
        src = nullptr;
    }
    if (!src) {
        src = openConnection(fileUri(file, "immutable=1"), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, fail);
        if (src && !checkStore(src, fail)) {
            sqlite3_close_v2(src);
            src = nullptr;
        }
    }
    if (!src) return std::nullopt;
    Connection c;
    int rc = sqlite3_open_v2(":memory:", &c.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* copy = sqlite3_backup_init(c.db, "main", src, "main");
        rc = copy ? sqlite3_backup_step(copy, -1) : sqlite3_errcode(c.db);
        if (copy && sqlite3_backup_finish(copy) != SQLITE_OK && rc == SQLITE_DONE) rc = sqlite3_errcode(c.db);
    }
    sqlite3_close_v2(src);
    if (rc != SQLITE_DONE) {
        fail.code = rc & 0xff;
        fail.message = std::string("could not copy the store into memory: ") + sqlite3_errstr(rc);
        c.close();
        return std::nullopt;
    }
    if (!prepare(c, fail)) {
        c.close();
        return std::nullopt;
    }
    return c;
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

// The first of the store's files that exists and is not a regular file.
std::optional<fs::path> nonRegularFile(const fs::path& file) {
    std::vector<fs::path> paths{file};
    for (const char* suffix : kCompanions) paths.emplace_back(file.string() + suffix);
    for (const auto& p : paths) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return p;
    }
    return std::nullopt;
}

// Makes `c` the open store in `mode`. Caller holds g_mutex.
bool adopt(Connection c, Prefs::Mode mode, const fs::path& file) {
    g_conn = c;
    g_mode = mode;
    g_saveFailing = false;
    g_file = mode == Prefs::Mode::Saving ? file : fs::path();
    g_notice = mode != Prefs::Mode::Saving;
    return mode == Prefs::Mode::Saving;
}

// Falls back to an empty store in memory. Caller holds g_mutex.
bool openEmptyMemory(const fs::path& file, const std::string& reason) {
    Failure mem;
    if (auto c = openMemory(mem)) {
        Log::error("Preference store " + file.string() + " could not be opened (" + reason +
                   "); preferences are kept in memory and will not be saved");
        return adopt(*c, Prefs::Mode::Memory, file);
    }
    Log::error("Preference store could not be opened at all (" + reason + ", in memory: " + mem.message +
               "); preferences read as unset");
    g_mode = Prefs::Mode::Memory;
    g_notice = true;
    return false;
}

// Opens the store in `file`, recovering from a damaged file. Caller holds g_mutex.
bool openLocked(const fs::path& file) {
    g_conn.close();
    g_file.clear();
    g_mode = Prefs::Mode::Memory;
    g_notice = false;
    g_depth = 0;
    ++g_generation;
    g_tried = true;

    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

    // Opening a FIFO would wait for a writer forever, and a folder or device
    // is no store either: such a path is left alone.
    if (auto odd = nonRegularFile(file)) return openEmptyMemory(file, odd->string() + " is not a regular file");

    Failure fail;
    if (auto c = openFile(file, fail)) return adopt(*c, Prefs::Mode::Saving, file);
    std::string reason = fail.message;
    if (fileIsDamaged(fail.code) && pathExists(file)) {
        std::string why;
        if (auto moved = moveAside(file, why)) {
            Failure fresh;
            if (auto c = openFile(file, fresh)) {
                Log::error("Preference store " + file.string() + " is damaged (" + reason + "); moved it to " +
                           moved->string() + " and started a fresh store");
                return adopt(*c, Prefs::Mode::Saving, file);
            }
            Log::error("Preference store " + file.string() + " is damaged (" + reason + "); moved it to " +
                       moved->string() + " but a fresh store could not be created either (" + fresh.message +
                       ")");
            reason = fresh.message;
        } else {
            Log::error("Preference store " + file.string() + " is damaged (" + reason +
                       ") and could not be moved aside (" + why + ")");
        }
        return openEmptyMemory(file, reason);
    }
    if (pathExists(file)) {
        // Healthy, as far as it can be read, but not writable: play on with its values.
        Failure copy;
        if (auto c = openReadOnlyCopy(file, copy)) {
            Log::warning("Preference store " + file.string() + " cannot be written (" + reason +
                         "); its values are used, but progress will not be saved");
            return adopt(*c, Prefs::Mode::ReadOnly, file);
        }
        reason += "; reading it: " + copy.message;
    }
    return openEmptyMemory(file, reason);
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
    ++g_reads;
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
    // Outside a transaction the write is its own commit.
    const bool commits = sqlite3_get_autocommit(g_conn.db) != 0;
    int rc = sqlite3_bind_int(st, 2, static_cast<int>(type));
    if (rc == SQLITE_OK) rc = bindValue(st);
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    if (rc != SQLITE_DONE) logFailure("write", key, rc);
    if (commits && rc != SQLITE_TOOBIG) noteCommit(rc == SQLITE_DONE);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
}

}  // namespace

bool Prefs::open(const fs::path& file) {
    std::lock_guard lock(g_mutex);
    return openLocked(file);
}

void Prefs::openInMemory() {
    std::lock_guard lock(g_mutex);
    g_conn.close();
    g_file.clear();
    g_depth = 0;
    ++g_generation;
    g_tried = true;
    Failure fail;
    if (auto c = openMemory(fail)) {
        adopt(*c, Mode::Memory, {});
    } else {
        Log::error("Preference store could not be made in memory (" + fail.message + "); preferences read as unset");
        g_mode = Mode::Memory;
    }
    g_notice = false;
}

void Prefs::close() {
    std::lock_guard lock(g_mutex);
    if (g_conn.db && !sqlite3_get_autocommit(g_conn.db))
        Log::error("Preference store closed inside a transaction; the transaction's writes are rolled back");
    g_conn.close();
    g_file.clear();
    g_tried = false;
    g_mode = Mode::Memory;
    g_notice = false;
    g_depth = 0;
    ++g_generation;
}

Prefs::Transaction::Transaction() : exceptions_(std::uncaught_exceptions()) {
    std::lock_guard lock(g_mutex);
    const bool open = ensureOpen();
    generation_ = g_generation;
    if (g_depth++ > 0 || !open) return;
    g_rollback = false;
    Failure fail;
    // IMMEDIATE takes the write lock now, so the group cannot fail half-way for want of it.
    if (!exec(g_conn.db, "BEGIN IMMEDIATE", fail))
        Log::error("Preference transaction could not begin (" + fail.message + "); its writes are saved one by one");
}

Prefs::Transaction::~Transaction() {
    std::lock_guard lock(g_mutex);
    if (generation_ != g_generation || g_depth == 0) return;
    if (std::uncaught_exceptions() > exceptions_) g_rollback = true;
    if (--g_depth > 0) return;
    if (!g_conn.db || sqlite3_get_autocommit(g_conn.db)) return;  // no transaction began
    Failure fail;
    if (g_rollback) {
        exec(g_conn.db, "ROLLBACK", fail);
        Log::warning("Preference transaction rolled back");
    } else if (!exec(g_conn.db, "COMMIT", fail)) {
        Log::error("Preference transaction could not be saved (" + fail.message + "); none of its writes are kept");
        Failure ignore;
        if (!sqlite3_get_autocommit(g_conn.db)) exec(g_conn.db, "ROLLBACK", ignore);
        noteCommit(false);
    } else {
        noteCommit(true);
    }
}

Prefs::Mode Prefs::mode() {
    std::lock_guard lock(g_mutex);
    ensureOpen();
    return g_mode;
}

bool Prefs::saveFailing() {
    std::lock_guard lock(g_mutex);
    return g_saveFailing;
}

uint64_t Prefs::saveFailures() {
    std::lock_guard lock(g_mutex);
    return g_saveFailures;
}

bool Prefs::takeNotSavingNotice() {
    std::lock_guard lock(g_mutex);
    ensureOpen();
    return std::exchange(g_notice, false);
}

std::string Prefs::peekString(const fs::path& file, const std::string& key) {
    std::string out;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || nonRegularFile(file)) return out;
    Failure fail;
    sqlite3* db = openConnection(file.string(), SQLITE_OPEN_READONLY, fail);
    if (!db) return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kSelect, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == static_cast<int>(Type::String)) {
        const void* p = sqlite3_column_blob(st, 1);
        int n = sqlite3_column_bytes(st, 1);
        if (p && n > 0) out.assign(static_cast<const char*>(p), static_cast<size_t>(n));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    return out;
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

int64_t Prefs::getInt64(const std::string& key) {
    std::lock_guard lock(g_mutex);
    int64_t out = 0;
    lookup(key, [&](sqlite3_stmt* st) {
        if (auto v = intValue(st, Type::Int, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                              key))
            out = *v;
    });
    return out;
}

void Prefs::setInt64(const std::string& key, int64_t v) {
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

uint64_t Prefs::reads() {
    std::lock_guard lock(g_mutex);
    return g_reads;
}

Prefs::Kind Prefs::kindOf(const std::string& key) {
    std::lock_guard lock(g_mutex);
    Kind kind = Kind::None;
    lookup(key, [&](sqlite3_stmt* st) {
        switch (static_cast<Type>(sqlite3_column_int(st, 0))) {
            case Type::Int: kind = Kind::Int; break;
            case Type::Float: kind = Kind::Float; break;
            case Type::String: kind = Kind::String; break;
        }
    });
    return kind;
}

bool Prefs::hasKey(const std::string& key) {
    std::lock_guard lock(g_mutex);
    bool found = false;
    lookup(key, [&](sqlite3_stmt*) { found = true; });
    return found;
}

}  // namespace eng
