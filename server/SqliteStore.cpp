// The SQLite engine of the player store.
#include <sqlite3.h>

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
constexpr const char* kUpdate =
    "UPDATE players SET name = ?3, email = ?4, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ','now')"
    " WHERE game = ?1 AND fbid = ?2";
constexpr const char* kSelect = "SELECT game, name, fbid, email FROM players WHERE fbid = ?1 ORDER BY game";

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
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        int i = 1;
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
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s_, i));
        return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(s_, i))) : std::string();
    }
    void reset() { sqlite3_reset(s_); }

private:
    [[noreturn]] void fail(const char* what) {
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
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(file.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            db_ = nullptr;
            throw StoreError("SQLite: cannot open " + file + ": " + msg);
        }
        sqlite3_busy_timeout(db_, 10000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=FULL");
        exec(kSchema);
        insert_ = std::make_unique<Statement>(db_, kInsert);
        update_ = std::make_unique<Statement>(db_, kUpdate);
        select_ = std::make_unique<Statement>(db_, kSelect);
    }
    ~Connection() {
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

    // Runs fn inside BEGIN ... COMMIT (IMMEDIATE for writes, so a write never
    // has to give up a read lock halfway); rolls back when it throws.
    template <class Fn>
    auto transaction(bool write, Fn fn) {
        exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
        try {
            auto result = fn();
            exec("COMMIT");
            return result;
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    AddOutcome add(const PlayerRecord& r) {
        return transaction(true, [&] {
            insert_->bind({&r.game, &r.fbid, &r.name, &r.email});
            insert_->step();
            insert_->reset();
            if (sqlite3_changes(db_) == 1) return AddOutcome::Registered;
            update_->bind({&r.game, &r.fbid, &r.name, &r.email});
            update_->step();
            update_->reset();
            return AddOutcome::Existed;
        });
    }

    bool update(const PlayerRecord& r) {
        return transaction(true, [&] {
            update_->bind({&r.game, &r.fbid, &r.name, &r.email});
            update_->step();
            update_->reset();
            return sqlite3_changes(db_) == 1;
        });
    }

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

class SqliteStore : public PlayerStore {
public:
    SqliteStore(std::string file, std::vector<std::unique_ptr<Connection>> conns)
        : file_(std::move(file)), pool_(std::move(conns)) {}

    // SQLite lets one writer in at a time; writers of this server queue on a
    // mutex instead of sleeping in SQLite's busy handler (which stays for
    // other processes on the same file). Reads run alongside in WAL mode.
    AddOutcome add(const PlayerRecord& r) override {
        auto c = pool_.acquire();
        std::lock_guard lock(writer_);
        return c->add(r);
    }
    std::vector<PlayerRecord> get(const std::string& fbid) override { return pool_.acquire()->get(fbid); }
    bool update(const PlayerRecord& r) override {
        auto c = pool_.acquire();
        std::lock_guard lock(writer_);
        return c->update(r);
    }
    std::string describe() const override { return "SQLite " + file_; }

private:
    std::string file_;
    std::mutex writer_;
    ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<PlayerStore> openSqliteStore(const std::string& file, int connections) {
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    std::vector<std::unique_ptr<Connection>> conns;
    // The first connection creates the file and the table on its own, so the
    // others never race to do it.
    for (int i = 0; i < std::max(1, connections); ++i) conns.push_back(std::make_unique<Connection>(file));
    return std::make_unique<SqliteStore>(file, std::move(conns));
}

bool isPostgresSpec(const std::string& spec) {
    return spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0;
}

std::unique_ptr<PlayerStore> openStore(const std::string& spec, int connections) {
    if (isPostgresSpec(spec)) return openPostgresStore(spec, connections);
    return openSqliteStore(spec, connections);
}

}  // namespace rserver
