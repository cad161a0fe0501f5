#pragma once
// Seat arithmetic of the table.

class MathUtil {
public:
    // (current + 1) modulo Dealer::noOfPlayer, a result of 0 read as
    // Dealer::noOfPlayer: seats follow 1, 2, ..., N, 1.
    static int getNextPlayerId(int current);
};
