// The start positions of Chess960 by number.
#include "position/start_positions.h"

#include <cstdio>

namespace {

// The knights' two squares among the five still free, by N / 96.
constexpr int KNIGHT_PAIRS[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                     {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};

// Puts piece on the index-th free square of rank (index counts from 0).
void put_on_free_square(char* rank, int index, char piece) {
    for (int file = 0; file < 8; file++) {
        if (rank[file] != ' ') continue;
        if (index-- == 0) {
            rank[file] = piece;
            return;
        }
    }
}

}  // namespace

bool write_back_rank(int number, char* rank) {
    if (!is_start_number(number)) return false;
    for (int file = 0; file < 8; file++) rank[file] = ' ';
    rank[8] = '\0';
    int n = number;
    rank[2 * (n % 4) + 1] = 'B';  // b, d, f or h: light squares
    n /= 4;
    rank[2 * (n % 4)] = 'B';  // a, c, e or g: dark squares
    n /= 4;
    put_on_free_square(rank, n % 6, 'Q');
    n /= 6;
    // The second knight first: the first one leaves the indexes after it
    // one lower.
    put_on_free_square(rank, KNIGHT_PAIRS[n][1], 'N');
    put_on_free_square(rank, KNIGHT_PAIRS[n][0], 'N');
    put_on_free_square(rank, 0, 'R');
    put_on_free_square(rank, 0, 'K');
    put_on_free_square(rank, 0, 'R');
    return true;
}

bool write_start_fen(int number, char* fen) {
    char white[BACK_RANK_TEXT_SIZE];
    if (!write_back_rank(number, white)) return false;
    char black[BACK_RANK_TEXT_SIZE];
    for (int file = 0; file < BACK_RANK_TEXT_SIZE; file++)
        black[file] = white[file] >= 'A' && white[file] <= 'Z' ? char(white[file] - 'A' + 'a') : white[file];
    snprintf(fen, START_FEN_TEXT_SIZE, "%s/pppppppp/8/8/8/8/PPPPPPPP/%s w KQkq - 0 1", black, white);
    return true;
}
