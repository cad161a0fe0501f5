#pragma once
// Where the player records live: one small interface, two engines.
//
// - SQLite (the embedded default): a file, WAL journal, synchronous=FULL; the
//   writes that arrive while one commit is under way are committed together
//   in the next transaction (one wait for the disk for all of them), and a
//   call returns once its record is on the disk.
// - PostgreSQL (libpq): for several servers behind a load balancer sharing
//   one database; every call is a single statement, so again one transaction.
//
// A record is unique per (game, Facebook id) in both engines: adding the same
// player from two servers at once leaves one record, and exactly one of the
// two calls reports Registered. Every statement is prepared with parameters;
// no text of a record is ever part of the SQL.
//
// All calls may come from many request threads at once; each engine keeps a
// pool of connections and a call holds one of them while it runs.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace rserver {

struct PlayerRecord {
    std::string game;
    std::string name;
    std::string fbid;
    std::string email;
    bool operator==(const PlayerRecord&) const = default;
};

enum class AddOutcome {
    Registered,  // a new record
    Existed,     // the record was there; its name and e-mail were refreshed
};

// A failure of the storage engine (connection lost, disk full, ...). The
// message is for the server's log, never for the client.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PlayerStore {
public:
    virtual ~PlayerStore() = default;
    // Adds the record, or refreshes the name and e-mail of the one already
    // kept for (game, fbid).
    virtual AddOutcome add(const PlayerRecord& record) = 0;
    // Every record of that Facebook id (all games), ordered by game.
    virtual std::vector<PlayerRecord> get(const std::string& fbid) = 0;
    // Replaces the name and e-mail of the record of (game, fbid); false when
    // there is no such record.
    virtual bool update(const PlayerRecord& record) = 0;
    // "SQLite <file>" or "PostgreSQL <user>@<host>:<port>/<db>" (never a password).
    virtual std::string describe() const = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is
// an SQLite file name. Throws StoreError when the store cannot be opened.
std::unique_ptr<PlayerStore> openStore(const std::string& spec, int connections);
std::unique_ptr<PlayerStore> openSqliteStore(const std::string& file, int connections);
std::unique_ptr<PlayerStore> openPostgresStore(const std::string& conninfo, int connections);
bool isPostgresSpec(const std::string& spec);

// A fixed set of connections handed out one call at a time.
template <class Conn>
class ConnectionPool {
public:
    explicit ConnectionPool(std::vector<std::unique_ptr<Conn>> conns) : free_(std::move(conns)) {}

    class Lease {
    public:
        Lease(ConnectionPool& pool, std::unique_ptr<Conn> c) : pool_(&pool), c_(std::move(c)) {}
        Lease(Lease&& o) noexcept = default;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (c_) pool_->giveBack(std::move(c_));
        }
        Conn& operator*() const { return *c_; }
        Conn* operator->() const { return c_.get(); }

    private:
        ConnectionPool* pool_;
        std::unique_ptr<Conn> c_;
    };

    Lease acquire() {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return !free_.empty(); });
        auto c = std::move(free_.back());
        free_.pop_back();
        return Lease(*this, std::move(c));
    }

private:
    void giveBack(std::unique_ptr<Conn> c) {
        {
            std::lock_guard lock(m_);
            free_.push_back(std::move(c));
        }
        cv_.notify_one();
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::unique_ptr<Conn>> free_;
};

}  // namespace rserver
