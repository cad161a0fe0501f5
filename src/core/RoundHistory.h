#pragma once
// The person's finished rounds, kept in the preference store for the
// statistics on the profile.
//
// Storage: the latest kKeep records, one per key "stats_round_<slot>" (slot
// = sequence number modulo kKeep), each a one-line JSON object with its
// schema version ("v"), its sequence number ("n") and its kind ("round";
// a later pool or deals game adds rows of kind "game" with the same
// fields, the stake then being the entry fee). "stats_next" holds the next
// sequence number, "stats_version" the schema version the rows were last
// written with. A record and the counter are written in one transaction.
//
// Reading never loses anything else: a row that is not a record (cut,
// edited, of another type) or that sits in the wrong slot is skipped with
// a diagnostic line; a counter that is damaged (with a line) or missing is
// rebuilt from the rows' own sequence numbers, and the next record goes
// after the newest one found. Fields a newer schema adds are ignored.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RoundRecord {
    enum class Result { Won, Lost, Dropped, Left };

    int64_t sequence = 0;          // the order the records were kept in (set by RoundHistory::add)
    int64_t date = 0;              // when it ended: seconds since 1970-01-01 UTC
    std::string kind = "round";    // "round"; "game" for a whole game of deals
    std::string variant = "points";  // the table's rules (rules::TableConfig::variant)
    int seats = 2;                 // the table's size, the person included
    int stake = 0;                 // coins per point (a game's entry fee)
    Result result = Result::Lost;
    int points = 0;                // the person's points for the round (0 for a win)
    int64_t coins = 0;             // what the person's balance moved by
    int64_t balance = 0;           // the balance after

    bool operator==(const RoundRecord&) const = default;

    // "won", "lost", "dropped", "left".
    static const char* name(Result r);
    static std::optional<Result> resultNamed(std::string_view name);
};

class RoundHistory {
public:
    static constexpr int kVersion = 1;
    static constexpr int64_t kKeep = 1000;

    static constexpr const char* versionKey = "stats_version";
    static constexpr const char* nextKey = "stats_next";
    static std::string rowKey(int64_t slot);  // "stats_round_<slot>"

    // Keeps a finished round (its date taken now when it has none); the
    // oldest record goes once kKeep are kept. Returns the record as kept.
    static RoundRecord add(RoundRecord r);
    // The kept records, oldest first.
    static std::vector<RoundRecord> load();

    // One row's text and back; nothing for text that is not a record.
    static std::string toText(const RoundRecord& r);
    static std::optional<RoundRecord> fromText(std::string_view text);
};

// What the statistics panel shows, worked out from the kept records (only
// those of kind "round").
struct RoundFigures {
    static constexpr size_t kBalanceRounds = 100;  // the coin balance chart
    static constexpr size_t kPointsRounds = 30;    // the points chart

    struct TableRate {
        std::string variant;
        int seats = 0;
        int played = 0;
        int won = 0;
        bool operator==(const TableRate&) const = default;
    };

    int played = 0;
    int won = 0;
    int bestStreak = 0;     // the longest run of rounds won in a row
    int currentStreak = 0;  // the rounds won in a row up to the last one
    std::vector<TableRate> byTable;       // by variant, then table size
    std::vector<int64_t> balances;        // the balance after each of the latest rounds, oldest first
    std::vector<RoundRecord> lastRounds;  // the latest rounds for the points chart, oldest first

    // Whole percent, rounded to nearest; 0 for nothing played.
    static int percent(int won, int played);
    static RoundFigures of(const std::vector<RoundRecord>& records);
};
