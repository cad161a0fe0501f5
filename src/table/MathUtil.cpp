/*
 * Steps a one-based seat number round the table.
 */
#include "table/MathUtil.h"

#include "table/BoardManager.h"

int MathUtil::getNextPlayerId(int current) { return getNextPlayerId(current, BoardManager::seats()); }

int MathUtil::getNextPlayerId(int current, int seats) {
    const int n = seats;
    if (n <= 0) return current;  // no table: nothing to advance to
    // With 4 seats, 3 gives 0, read as 4.
    int next = (current + 1) % n;
    return next == 0 ? n : next;
}
