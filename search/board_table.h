// Tables written the way a board is printed (rank 8 on top, files a to h)
// and read by square (file * 8 + rank).
#pragma once

struct BoardView {
    int rows[8][8];  // rows[0] is rank 8, rows[7] rank 1; columns a..h
};

struct SquareTable {
    int value[64];
    constexpr int operator[](int square) const { return value[square]; }
};

constexpr SquareTable by_square(const BoardView& view) {
    SquareTable table{};
    for (int row = 0; row < 8; row++)
        for (int file = 0; file < 8; file++) table.value[file * 8 + (7 - row)] = view.rows[row][file];
    return table;
}
