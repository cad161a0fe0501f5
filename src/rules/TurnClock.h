#pragma once
// The turn timer's clock as plain data: the caller (the table, a tool, a
// test) passes the seconds that went by; nothing here reads a real clock.
//
//  - Every turn has kTurnSeconds. A seat with a bank (the human's) then
//    spends its extra time, kBankSeconds a game, kept from turn to turn and
//    from deal to deal; refill() gives it back for a new game.
//  - The turn has run out once its seconds and the bank are spent:
//    advance() reports it once, and the caller plays Game::timeOut().
//  - warning(): the last kWarningSeconds before the time-out (the sound).
//  - Times are kept in whole milliseconds, so that a run of small steps
//    adds up exactly as one large one.
#include <cstdint>

namespace rules {

class TurnClock {
public:
    static constexpr int kTurnSeconds = 30;
    static constexpr int kBankSeconds = 30;
    static constexpr int kWarningSeconds = 5;

    explicit TurnClock(bool hasBank = false) : bankMs_(hasBank ? kBankSeconds * 1000 : 0) {}

    // A turn begins: its own seconds are full again (the bank is not).
    void startTurn() {
        turnMs_ = kTurnSeconds * 1000;
        running_ = true;
        expired_ = false;
    }
    // The turn ended by a move: the clock stops.
    void stop() { running_ = false; }
    // A new game: the bank is full again (for a seat that has one).
    void refill(bool hasBank) { bankMs_ = hasBank ? kBankSeconds * 1000 : 0; }

    // Lets `ms` milliseconds go by; true exactly once, when the turn runs out.
    bool advance(int64_t ms) {
        if (!running_ || ms <= 0) return false;
        const int64_t fromTurn = ms < turnMs_ ? ms : turnMs_;
        turnMs_ -= fromTurn;
        ms -= fromTurn;
        const int64_t fromBank = ms < bankMs_ ? ms : bankMs_;
        bankMs_ -= fromBank;
        if (turnMs_ > 0 || bankMs_ > 0) return false;
        running_ = false;
        expired_ = true;
        return true;
    }
    bool advanceSeconds(double s) { return advance(static_cast<int64_t>(s * 1000.0 + 0.5)); }

    bool running() const { return running_; }
    bool expired() const { return expired_; }
    // What is left of the turn's own seconds, and of the bank.
    int64_t turnLeftMs() const { return turnMs_; }
    int64_t bankLeftMs() const { return bankMs_; }
    // The turn is on the bank's time.
    bool onBank() const { return running_ && turnMs_ == 0; }
    // Everything left before the time-out.
    int64_t leftMs() const { return turnMs_ + bankMs_; }
    // Whole seconds to show, rounded up (29.2 s left shows 30).
    int secondsShown() const { return static_cast<int>((leftMs() + 999) / 1000); }
    bool warning() const { return running_ && leftMs() <= kWarningSeconds * 1000; }

private:
    int64_t turnMs_ = 0;
    int64_t bankMs_ = 0;
    bool running_ = false;
    bool expired_ = false;
};

}  // namespace rules
