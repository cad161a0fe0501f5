// The SQLite engine of the player store.
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>

#include "PlayerStore.h"

namespace rserver {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    " id INTEGER PRIMARY KEY,"
    " game TEXT NOT NULL,"
    " fbid TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " email TEXT NOT NULL,"
    " created_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),"
    " updated_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ','now')),"
    " UNIQUE (game, fbid));"
    // get asks by FBID alone, which the (game, fbid) key cannot serve; made
    // here for a database of an older build too.
    "CREATE INDEX IF NOT EXISTS players_fbid ON players (fbid)";

constexpr const char* kInsert =
    "INSERT INTO players (game, fbid, name, email) VALUES (?1, ?2, ?3, ?4) ON CONFLICT (game, fbid) DO NOTHING";
// Numbers its parameters like kInsert (?1 game, ?2 fbid, ?3 name, ?4 email), so one bind list
// serves both. created_at keeps its first value.
constexpr const char* kUpdate =
    "UPDATE players SET name = ?3, email = ?4, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now')"
    " WHERE game = ?1 AND fbid = ?2";
// The column order matters: get() fills a PlayerRecord by position, so a change here must be made
// there too.
constexpr const char* kSelect = "SELECT game, name, fbid, email FROM players WHERE fbid = ?1 ORDER BY game";

// Owns one prepared statement for the life of its connection. A use is bind, step until done, then
// reset. Copying is off because two owners would finalize the same handle.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("SQLite: cannot prepare a statement: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds the texts to ?1, ?2, ... (as given, with their length).
    void bind(std::initializer_list<const std::string*> texts) {
        // SQLite rejects binding to a statement that has been stepped and not reset. A reset keeps
        // the old bindings, so they are cleared separately.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        int i = 1;
        // SQLITE_TRANSIENT makes SQLite copy the text, so the strings need not outlive the call.
        // An empty string binds as empty text, not NULL, which the NOT NULL columns accept.
        for (const std::string* t : texts)
            if (sqlite3_bind_text(s_, i++, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT) != SQLITE_OK)
                fail("bind");
    }
    // SQLITE_ROW or SQLITE_DONE; anything else throws.
    int step() {
        int rc = sqlite3_step(s_);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail("step");
        return rc;
    }
    std::string column(int i) const {
        // NULL comes back as an empty string. The length is asked for after the text, so it counts
        // the bytes of that text form, and embedded zero bytes survive.
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, i))) : std::string();
    }
    void reset() { sqlite3_reset(s_); }

private:
    [[noreturn]] void fail(const char* what) {
        // The message is copied before the reset, since a later SQLite call may overwrite it.
        std::string msg = std::string("SQLite ") + what + ": " + sqlite3_errmsg(db_);
        sqlite3_reset(s_);
        throw StoreError(msg);
    }
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

class Connection {
public:
    explicit Connection(const std::string& file) {
        // NOMUTEX means SQLite does not guard the handle itself, so one connection must never be
        // used by two threads at once. That is why the store works through a pool.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            // A failed open can still leave a handle that needs closing, and the error text
            // belongs to it, so the text is copied first.
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("SQLite: cannot open " + file + ": " + msg);
        }
        // Waits up to 10 seconds for a lock. It is set before the first statements because those
        // may already meet another process's lock.
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA journal_mode=WAL");
        // In WAL mode FULL syncs the log at each commit, so a committed record survives a power
        // cut.
        exec("PRAGMA synchronous=FULL");
        exec(kSchema);
        // Preparing compiles against the existing tables, so the schema has to run first.
        insert_ = std::make_unique<Statement>(db_, kInsert);
        update_ = std::make_unique<Statement>(db_, kUpdate);
        select_ = std::make_unique<Statement>(db_, kSelect);
    }
    ~Connection() {
        // The statements must go before the handle: sqlite3_close refuses while any are open, and
        // the members' own destructors would run only after this body.
        insert_.reset();
        update_.reset();
        select_.reset();
        sqlite3_close(db_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void exec(const char* sql) {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = err ? err : sqlite3_errmsg(db_);
            sqlite3_free(err);
            throw StoreError(std::string("SQLite: ") + msg);
        }
    }

    // Runs fn inside BEGIN ... COMMIT; rolls back when it throws.
    template <class Fn>
    auto transaction(bool write, Fn fn) {
        exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
        try {
            auto result = fn();
            exec("COMMIT");
            return result;
        } catch (...) {
            if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // Inside a write transaction: the statements of one add or update.
    AddOutcome addStatements(const PlayerRecord& r) {
        insert_->bind({&r.game, &r.fbid, &r.name, &r.email});
        insert_->step();
        insert_->reset();
        if (sqlite3_changes(db_) == 1) return AddOutcome::Registered;
        update_->bind({&r.game, &r.fbid, &r.name, &r.email});
        update_->step();
        update_->reset();
        return AddOutcome::Existed;
    }

    bool updateStatements(const PlayerRecord& r) {
        update_->bind({&r.game, &r.fbid, &r.name, &r.email});
        update_->step();
        update_->reset();
        return sqlite3_changes(db_) == 1;
    }

    // Whether a transaction is open (SQLite rolls one back by itself after
    // some failures, a full disk among them).
    bool inTransaction() const { return !sqlite3_get_autocommit(db_); }

    std::vector<PlayerRecord> get(const std::string& fbid) {
        return transaction(false, [&] {
            std::vector<PlayerRecord> out;
            select_->bind({&fbid});
            while (select_->step() == SQLITE_ROW)
                out.push_back({select_->column(0), select_->column(1), select_->column(2), select_->column(3)});
            select_->reset();
            return out;
        });
    }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<Statement> insert_, update_, select_;
};

// One add or update waiting for its transaction.
struct Write {
    const PlayerRecord* record = nullptr;
    bool isAdd = true;
    bool done = false;
    AddOutcome outcome = AddOutcome::Existed;
    bool updated = false;
    std::string error;  // "" = written
};

class SqliteStore : public PlayerStore {
public:
    SqliteStore(std::string file, std::unique_ptr<Connection> writer, std::vector<std::unique_ptr<Connection>> readers)
        : file_(std::move(file)), writer_(std::move(writer)), pool_(std::move(readers)) {}

    AddOutcome add(const PlayerRecord& r) override {
        Write w;
        w.record = &r;
        w.isAdd = true;
        write(w);
        return w.outcome;
    }
    std::vector<PlayerRecord> get(const std::string& fbid) override { return pool_.acquire()->get(fbid); }
    bool update(const PlayerRecord& r) override {
        Write w;
        w.record = &r;
        w.isAdd = false;
        write(w);
        return w.updated;
    }
    std::string describe() const override { return "SQLite " + file_; }

private:
    static constexpr size_t kMaxBatch = 256;

    // SQLite lets one writer in at a time and each commit waits for the disk.
    // Writes of this server therefore queue here, and the first caller to
    // find no commit under way writes everything queued so far in one
    // transaction (one wait for the disk for all of them) while the next ones
    // queue; each caller returns once its own write is committed, or throws
    // with the failure. Within a transaction the writes run in the order they
    // came, each in a savepoint of its own, so one that fails leaves the
    // others be. Reads run alongside on the other connections (WAL);
    // SQLite's busy handler stays for other processes on the same file.
    void write(Write& w) {
        std::unique_lock lock(m_);
        queue_.push_back(&w);
        while (!w.done) {
            if (committing_) {
                committed_.wait(lock);
                continue;
            }
            committing_ = true;
            std::vector<Write*> batch;
            const size_t n = std::min(queue_.size(), kMaxBatch);
            batch.assign(queue_.begin(), queue_.begin() + static_cast<long>(n));
            queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(n));
            lock.unlock();
            commit(batch);
            lock.lock();
            for (Write* b : batch) b->done = true;
            committing_ = false;
            committed_.notify_all();
        }
        if (!w.error.empty()) throw StoreError(w.error);
    }

    void commit(const std::vector<Write*>& batch) {
        Connection& c = *writer_;
        try {
            c.transaction(true, [&] {
                for (Write* w : batch) {
                    c.exec("SAVEPOINT one");
                    try {
                        if (w->isAdd)
                            w->outcome = c.addStatements(*w->record);
                        else
                            w->updated = c.updateStatements(*w->record);
                        c.exec("RELEASE one");
                    } catch (const StoreError& e) {
                        // The whole transaction is gone: every write of it fails.
                        if (!c.inTransaction()) throw;
                        w->error = e.what();
                        c.exec("ROLLBACK TO one");
                        c.exec("RELEASE one");
                    }
                }
                return true;
            });
        } catch (const std::exception& e) {
            for (Write* w : batch) w->error = e.what();
        } catch (...) {
            for (Write* w : batch) w->error = "SQLite: the write failed";
        }
    }

    std::string file_;
    std::unique_ptr<Connection> writer_;
    ConnectionPool<Connection> pool_;
    std::mutex m_;
    std::condition_variable committed_;
    std::deque<Write*> queue_;
    bool committing_ = false;
};

}  // namespace

std::unique_ptr<PlayerStore> openSqliteStore(const std::string& file, int connections) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // The writer's connection creates the file and the table on its own, so
    // the readers never race to do it.
    auto writer = std::make_unique<Connection>(file);
    std::vector<std::unique_ptr<Connection>> readers;
    for (int i = 0; i < std::max(1, connections); ++i) readers.push_back(std::make_unique<Connection>(file));
    return std::make_unique<SqliteStore>(file, std::move(writer), std::move(readers));
}

bool isPostgresSpec(const std::string& spec) {
    // rfind with position 0 tests the prefix only. Any other spec is taken as a file path.
    return spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0;
}

std::unique_ptr<PlayerStore> openStore(const std::string& spec, int connections) {
    if (isPostgresSpec(spec)) return openPostgresStore(spec, connections);
    return openSqliteStore(spec, connections);
}

}  // namespace rserver
