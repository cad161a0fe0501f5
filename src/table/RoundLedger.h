#pragma once
// What leaving the running round would cost, kept in the store while the
// round runs (Constants::roundAtStake, a 64-bit integer), so that a round
// that ends neither settled nor left through the table's exit still costs
// what leaving it would have:
//  - the table records the cost when its turn loop starts and after every
//    finished turn, each time in a transaction of its own;
//  - the settlement and the table's exit close the ledger in the same
//    transaction as the balance they change;
//  - a program that stops with the ledger open (a signal, the window
//    destroyed, the end of a timed run) charges it on its way out, and one
//    that never got so far (a crash, a kill) charges it at the next start.
// A charge and the closing of the ledger are one transaction: a round is
// paid for once.
#include <cstdint>

class RoundLedger {
public:
    // The cost kept for the open round; 0 when none is open (or leaving it
    // costs nothing).
    static int64_t pending();
    // Keeps `cost` (negative taken as 0) as what leaving the round costs now.
    static void record(int64_t cost);
    // The round is over (settled, or left and paid through the exit).
    static void close();
    // Charges an open round: the balance drops by the pending cost (never
    // below 0) and the ledger closes, in one transaction. Returns the amount
    // charged, 0 when no round was open.
    static int64_t chargeAbandoned();
};
