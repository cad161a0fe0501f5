#include "table/MathUtil.h"

#include "table/Dealer.h"

int MathUtil::getNextPlayerId(int current) {
    int n = Dealer::noOfPlayer;
    if (n <= 0) return current;  // no table: nothing to advance to
    int next = (current + 1) % n;
    return next == 0 ? n : next;
}
