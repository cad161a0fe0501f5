// The PostgreSQL engine of the player store (libpq).
#include <libpq-fe.h>

#include <cstdlib>

#include "PlayerStore.h"
#include "ServerLog.h"

namespace rserver {

namespace {

// Key of the advisory lock that keeps servers starting at the same time from
// creating the table twice.
constexpr long long kSchemaLock = 0x52554d4d59;  // "RUMMY"

// PQexec runs both statements as one implicit transaction, so a failure in either leaves neither
// the table nor the index behind. The UNIQUE constraint is also what ON CONFLICT in kAdd relies
// on; without it that statement is refused.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS players ("
    " id BIGSERIAL PRIMARY KEY,"
    " game TEXT NOT NULL,"
    " fbid TEXT NOT NULL,"
    " name TEXT NOT NULL,"
    " email TEXT NOT NULL,"
    " created_at TIMESTAMPTZ NOT NULL DEFAULT now(),"
    " updated_at TIMESTAMPTZ NOT NULL DEFAULT now(),"
    " UNIQUE (game, fbid));"
    "CREATE INDEX IF NOT EXISTS players_fbid ON players (fbid)";
// get asks by FBID alone, which the (game, fbid) key cannot serve: a table
// made by an older build gets the index when a connection finds it missing.
constexpr const char* kHasFbidIndex = "SELECT to_regclass('players_fbid') IS NOT NULL";
// Repeats the index of kSchema for a table that already exists. IF NOT EXISTS covers another
// server creating it between the check and the lock.
constexpr const char* kFbidIndex = "CREATE INDEX IF NOT EXISTS players_fbid ON players (fbid)";

// One statement: a new row has no xmax; a row that was there gets the
// updating transaction's id as xmax.
constexpr const char* kAdd =
    "INSERT INTO players (game, fbid, name, email) VALUES ($1, $2, $3, $4)"
    " ON CONFLICT (game, fbid) DO UPDATE SET name = EXCLUDED.name, email = EXCLUDED.email, updated_at = now()"
    " RETURNING (xmax = 0) AS inserted";
// The parameters are numbered as in kAdd (game, fbid, name, email), so add and update pass the
// same list.
constexpr const char* kUpdate =
    "UPDATE players SET name = $3, email = $4, updated_at = now() WHERE game = $1 AND fbid = $2";
// The columns follow the field order of PlayerRecord, not the parameter order of kAdd; get fills
// the record by position.
constexpr const char* kSelect = "SELECT game, name, fbid, email FROM players WHERE fbid = $1 ORDER BY game";

// Frees each result exactly once on every path, thrown errors included; PQclear accepts null.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// libpq ends its messages with a newline, which is trimmed so that the text fits in one log line.
// A null connection means that libpq could not allocate one.
std::string pqError(PGconn* c) {
    std::string msg = c ? PQerrorMessage(c) : "out of memory";
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    return msg;
}

// One database session with its three prepared statements. It has no lock of its own:
// ConnectionPool lends it to a single call at a time, and that keeps two threads from using the
// same PGconn.
class Connection {
public:
    explicit Connection(const std::string& conninfo) {
        c_ = PQconnectdb(conninfo.c_str());
        // PQconnectdb normally returns an object even when connecting failed, so the status has to
        // be tested too. The message belongs to that object and is copied before PQfinish frees
        // it.
        if (!c_ || PQstatus(c_) != CONNECTION_OK) {
            std::string msg = pqError(c_);
            PQfinish(c_);
            c_ = nullptr;
            throw StoreError("PostgreSQL: cannot connect: " + msg);
        }
        // Notices ("relation ... already exists, skipping") are no news.
        PQsetNoticeProcessor(c_, [](void*, const char*) {}, nullptr);
        setUp();
    }
    ~Connection() { PQfinish(c_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Reached from prepare when a table is missing. Servers starting together queue at the
    // advisory lock; the first creates the table, and the others then find it there and change
    // nothing.
    void createSchema() {
        check(exec("SELECT pg_advisory_lock(" + std::to_string(kSchemaLock) + ")"), PGRES_TUPLES_OK);
        Result r = exec(kSchema);
        const bool ok = PQresultStatus(r.get()) == PGRES_COMMAND_OK;
        const std::string why = ok ? "" : PQresultErrorMessage(r.get());
        // The lock belongs to the session, not to a transaction, so it stays held until it is
        // released here. That is why the failure is remembered first and thrown only after the
        // unlock.
        exec("SELECT pg_advisory_unlock(" + std::to_string(kSchemaLock) + ")");
        if (!ok) throw StoreError("PostgreSQL: cannot create the table: " + why);
    }

    std::string describe() const {
        return std::string(PQuser(c_)) + "@" + PQhost(c_) + ":" + PQport(c_) + "/" + PQdb(c_);
    }

    AddOutcome add(const PlayerRecord& r) {
        Result res = run("add", {&r.game, &r.fbid, &r.name, &r.email}, PGRES_TUPLES_OK);
        // The upsert returns its row whether it inserted or updated, so exactly one row is
        // expected.
        if (PQntuples(res.get()) != 1) throw StoreError("PostgreSQL add: no row came back");
        const char* inserted = PQgetvalue(res.get(), 0, 0);
        // Booleans arrive as text, "t" or "f". A fresh row has xmax 0, which gives "t" and
        // Registered; a refreshed row gives "f" and Existed.
        return inserted && inserted[0] == 't' ? AddOutcome::Registered : AddOutcome::Existed;
    }

    bool update(const PlayerRecord& r) {
        Result res = run("update", {&r.game, &r.fbid, &r.name, &r.email}, PGRES_COMMAND_OK);
        // PQcmdTuples gives the number of changed rows as text. The UNIQUE key limits it to "1" or
        // "0", and "0" means there is no such record.
        return std::atoi(PQcmdTuples(res.get())) == 1;
    }

    // An unknown id is not an error: no rows come back and the vector is empty.
    std::vector<PlayerRecord> get(const std::string& fbid) {
        Result res = run("select", {&fbid}, PGRES_TUPLES_OK);
        std::vector<PlayerRecord> out;
        for (int i = 0; i < PQntuples(res.get()); ++i) {
            auto col = [&](int c) {
                return std::string(PQgetvalue(res.get(), i, c), static_cast<size_t>(PQgetlength(res.get(), i, c)));
            };
            out.push_back({col(0), col(1), col(2), col(3)});
        }
        return out;
    }

private:
    // Prepares a session for use, both after the first connect and after each reset. The index
    // check comes last because the prepare calls may first have to create the table it belongs to.
    void setUp() {
        if (PQsetClientEncoding(c_, "UTF8") != 0) throw StoreError("PostgreSQL: cannot use UTF-8: " + pqError(c_));
        prepare("add", kAdd, 4);
        prepare("update", kUpdate, 4);
        prepare("select", kSelect, 1);
        ensureFbidIndex();
    }

    void ensureFbidIndex() {
        Result has = exec(kHasFbidIndex);
        check(has, PGRES_TUPLES_OK);
        // to_regclass yields NULL for an unknown name, so "t" means the index exists. This usual
        // case returns without taking the lock.
        if (PQntuples(has.get()) == 1 && std::string(PQgetvalue(has.get(), 0, 0)) == "t") return;
        check(exec("SELECT pg_advisory_lock(" + std::to_string(kSchemaLock) + ")"), PGRES_TUPLES_OK);
        Result r = exec(kFbidIndex);
        const bool ok = PQresultStatus(r.get()) == PGRES_COMMAND_OK;
        const std::string why = ok ? "" : PQresultErrorMessage(r.get());
        exec("SELECT pg_advisory_unlock(" + std::to_string(kSchemaLock) + ")");
        if (!ok) throw StoreError("PostgreSQL: cannot create the FBID index: " + why);
    }

    // The server looks up the tables while preparing, so a missing one shows here and not at the
    // first call. With null parameter types the server infers them from the columns.
    void prepare(const char* name, const char* sql, int params) {
        Result r(PQprepare(c_, name, sql, params, nullptr));
        if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            // The table may not exist yet on the very first start.
            const char* state = PQresultErrorField(r.get(), PG_DIAG_SQLSTATE);
            // SQLSTATE 42P01 is "undefined table". Any other failure is thrown, since creating the
            // schema would not cure it.
            if (state && std::string(state) == "42P01") {
                createSchema();
                prepare(name, sql, params);
                return;
            }
            throw StoreError(std::string("PostgreSQL: cannot prepare ") + name + ": " + PQresultErrorMessage(r.get()));
        }
    }

    Result exec(const std::string& sql) { return Result(PQexec(c_, sql.c_str())); }

    // A null result counts as PGRES_FATAL_ERROR in PQresultStatus, so it throws here as well.
    // Queries expect PGRES_TUPLES_OK, and commands without rows PGRES_COMMAND_OK.
    static void check(const Result& r, ExecStatusType want) {
        if (PQresultStatus(r.get()) != want) throw StoreError(std::string("PostgreSQL: ") + PQresultErrorMessage(r.get()));
    }

    // Runs a prepared statement; a connection that broke is reset and the
    // statement tried once more.
    Result run(const char* name, std::initializer_list<const std::string*> params, ExecStatusType want) {
        // The arrays hold pointers into the caller's strings, which must outlive the call. Format
        // 0 is text, where libpq reads each value up to its terminating NUL.
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (const std::string* p : params) {
            values.push_back(p->c_str());
            lengths.push_back(static_cast<int>(p->size()));
            formats.push_back(0);
        }
        for (int attempt = 0;; ++attempt) {
            // Tested on the first pass too, so a connection that an earlier call left broken is
            // repaired before it is used.
            if (PQstatus(c_) != CONNECTION_OK) {
                PQreset(c_);
                if (PQstatus(c_) != CONNECTION_OK) throw StoreError("PostgreSQL: connection lost: " + pqError(c_));
                // Prepared statements die with the old session, so they must be made again before
                // the statement can run by name.
                setUp();
                logLine("PostgreSQL: connection re-established");
            }
            Result r(PQexecPrepared(c_, name, static_cast<int>(values.size()), values.data(), lengths.data(),
                                    formats.data(), 0));
            if (PQresultStatus(r.get()) == want) return r;
            // libpq marks a lost connection only when it is used, so the status is read again
            // after the statement. If it broke on attempt 0, the loop resets it and runs attempt
            // 1, whose failure is final.
            const bool broken = PQstatus(c_) != CONNECTION_OK;
            std::string why = r ? PQresultErrorMessage(r.get()) : pqError(c_);
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
            // A statement that failed on a live connection is not retried:
            // it may have been the database refusing it.
            if (!broken || attempt > 0) throw StoreError(std::string("PostgreSQL ") + name + ": " + why);
        }
    }

    PGconn* c_ = nullptr;
};

// In each call the temporary lease lives until the end of the return statement, so the connection
// goes back to the pool after the result is built, or when the call throws. With all connections
// in use, acquire waits.
class PostgresStore : public PlayerStore {
public:
    PostgresStore(std::string where, std::vector<std::unique_ptr<Connection>> conns)
        : where_(std::move(where)), pool_(std::move(conns)) {}

    AddOutcome add(const PlayerRecord& r) override { return pool_.acquire()->add(r); }
    std::vector<PlayerRecord> get(const std::string& fbid) override { return pool_.acquire()->get(fbid); }
    bool update(const PlayerRecord& r) override { return pool_.acquire()->update(r); }
    std::string describe() const override { return "PostgreSQL " + where_; }

private:
    // Taken once at opening, so describe needs no connection from the pool.
    std::string where_;
    ConnectionPool<Connection> pool_;
};

}  // namespace

std::unique_ptr<PlayerStore> openPostgresStore(const std::string& conninfo, int connections) {
    std::vector<std::unique_ptr<Connection>> conns;
    // The first connection creates the table when it is missing.
    conns.push_back(std::make_unique<Connection>(conninfo));
    const std::string where = conns.front()->describe();
    // Counts from 1 because the first connection is already open: 4 opens three more, while 0 or a
    // negative number leaves just the one. A failure here throws and no store is returned.
    for (int i = 1; i < std::max(1, connections); ++i) conns.push_back(std::make_unique<Connection>(conninfo));
    return std::make_unique<PostgresStore>(where, std::move(conns));
}

}  // namespace rserver
