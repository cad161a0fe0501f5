/*
 * Keeps the cost of leaving the running round as one stored integer, which a charge turns into a
 * payment and zeroes.
 */
#include "table/RoundLedger.h"

#include <string>

#include "core/Constants.h"
#include "core/UserPrefs.h"
#include "core/Wallet.h"
#include "engine/Log.h"
#include "engine/PrefStore.h"
#include "engine/Saturating.h"

using eng::Prefs;

int64_t RoundLedger::pending() {
    const int64_t v = Prefs::getInt64(Constants::roundAtStake);
    return v > 0 ? v : 0;
}

void RoundLedger::record(int64_t cost) {
    // An entry of another kind is rewritten even if its value reads as equal.
    const int64_t v = cost > 0 ? cost : 0;
    // Unchanged since the last turn: no write (and no disk sync) for it.
    if (Prefs::kindOf(Constants::roundAtStake) == Prefs::Kind::Int && Prefs::getInt64(Constants::roundAtStake) == v)
        return;
    Prefs::setInt64(Constants::roundAtStake, v);
}

void RoundLedger::close() { record(0); }

int64_t RoundLedger::chargeAbandoned() {
    // Opened before the read, so the payment and the zeroing by close() are kept together.
    Prefs::Transaction together;
    const int64_t cost = pending();
    if (cost == 0) return 0;
    Wallet::pay(cost, Wallet::Reason::Abandoned);
    close();
    eng::Log::warning("A round was left open (the program stopped during it): charged " + std::to_string(cost) +
                      " coins, what leaving it cost at its last finished turn");
    return cost;
}
