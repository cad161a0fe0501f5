#pragma once
// Seat arithmetic of the table.

class MathUtil {
public:
    // (current + 1) modulo the table's seats (BoardManager::seats), a
    // result of 0 read as the seats: seats follow 1, 2, ..., N, 1.
    static int getNextPlayerId(int current);
    // The same around a table of `seats` seats.
    static int getNextPlayerId(int current, int seats);
};
