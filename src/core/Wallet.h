#pragma once
// The coin balance's one writer. Every payout and charge of the game goes
// through here with the reason it happens; the balance itself stays in the
// preference store (UserPrefs::Coins, key "coin"), whose setter only this
// class may call.
//
// The wallet keeps, for the run, the changes it made: the reason, the
// amount the balance really moved (a charge stops at 0, a payout at the
// largest balance) and the balance after. The record lives in the world
// (one per test) and holds the latest kRecordLimit changes.
#include <cstddef>
#include <cstdint>
#include <deque>

class Wallet {
public:
    enum class Reason {
        Start,         // the first launch's starting balance
        Set,           // a balance put in place by a tool or a test fixture
        Round,         // a settled round: the human's winnings or payment
        Drop,          // a settled round the human had dropped out of
        Leave,         // leaving a round through the table's exit
        Abandoned,     // a round left open when the program stopped ("round_at_stake")
        Claim,         // an achievement's or a daily quest's reward
        Wheel,         // the fortune wheel's prize
        Chest,         // the magic chest's step
        Video,         // a rewarded video watched for coins
        Shop,          // a theme bought in the shop
        Invite,        // an invited friend's reward
    };
    // A short lower-case name for the reason ("round", "wheel", ...).
    static const char* name(Reason why);

    struct Change {
        Reason reason;
        int64_t amount;   // what the balance moved by (negative: a charge)
        int64_t balance;  // the balance after
    };

    static int64_t balance();
    // Adds `amount` (negative to take coins), saturating at both ends and
    // never below 0. Returns the change made.
    static int64_t add(int64_t amount, Reason why);
    // Takes `cost` coins (never below 0). Returns the change made (<= 0).
    static int64_t pay(int64_t cost, Reason why);
    // Puts the balance at `value` (0 for a negative one).
    static int64_t set(int64_t value, Reason why);

    // The changes of this run, oldest first.
    static const std::deque<Change>& changes();
    static constexpr size_t kRecordLimit = 512;

private:
    static int64_t write(int64_t value, Reason why);
};
