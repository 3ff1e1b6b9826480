// The evaluation tables, built at the start of every search.
//
// Each entry is the value of one piece on one square in the root position's
// circumstances: material, a square bonus, and terms measured from the
// enemy king and the enemy pawns as they stand at the root. Knightmate's
// opening phase (its first 39 moves) uses tables that get the royal piece
// out of the way of its own king-stepping pieces.
#include <cstdlib>

#include "search/board_table.h"
#include "search/eval_report.h"
#include "search/search.h"

namespace {

// clang-format off
constexpr SquareTable pawn_table = by_square({{
    { 0,  0,  0,  0,  0,  0,  0,  0},
    {50, 50, 50, 50, 50, 50, 50, 50},
    {30, 30, 30, 30, 30, 30, 30, 30},
    { 5,  5,  5,  8,  8,  5,  5,  5},
    { 3,  3,  3,  8,  8,  3,  3,  3},
    { 2,  2,  2,  2,  2,  2,  2,  2},
    { 0,  0,  0, -5, -5,  0,  0,  0},
    { 0,  0,  0,  0,  0,  0,  0,  0},
}});

constexpr SquareTable knightmate_pawn_table = by_square({{
    { 0,  0,  0,  0,   0, -30, 70,  0},
    {50, 50, 50, 50, -30,  70, 50, 50},
    {30, 30, 30, 30,  30, -30, 70, 30},
    { 5,  5,  5,  8,   8,   5,  5,  5},
    { 3,  3,  3,  8,   8,   3,  3,  3},
    { 2,  2,  2,  2,   2,   2,  2,  2},
    { 0,  0,  0, -5,  -5,   0,  0,  0},
    { 0,  0,  0,  0,   0,   0,  0,  0},
}});

constexpr SquareTable centre_table = by_square({{
    {0, 2, 3,  4,  4, 3, 2, 0},
    {2, 3, 4,  5,  5, 4, 3, 2},
    {3, 4, 5,  7,  7, 5, 4, 3},
    {4, 5, 7, 10, 10, 7, 5, 4},
    {4, 5, 7, 10, 10, 7, 5, 4},
    {3, 4, 5,  7,  7, 5, 4, 3},
    {2, 3, 4,  5,  5, 4, 3, 2},
    {0, 2, 3,  4,  4, 3, 2, 0},
}});

constexpr SquareTable knightmate_royal_table = by_square({{
    {0, 2, 3,  4,  4,   3,   2,  0},
    {2, 3, 4,  5,  5,   4, -30, 30},
    {3, 4, 5,  7,  7, -30,   4,  3},
    {4, 5, 7, 10, 10,   7,   5,  4},
    {4, 5, 7, 10, 10, -30,   5,  4},
    {3, 4, 5,  7,  7,   5, -10, 30},
    {2, 3, 4,  5,  5,   4,   3,  2},
    {0, 2, 3,  4,  4,   3,   2,  0},
}});
// clang-format on

constexpr int KING_VALUE = 400;
constexpr int KNIGHTMATE_ROYAL_VALUE = 2000;
constexpr int WHITE_QUEEN_VALUE = 920;
constexpr int BLACK_QUEEN_VALUE = 900;
constexpr int ROOK_VALUE = 520;
constexpr int MINOR_VALUE = 325;  // bishop, and the knight outside Knightmate's opening
constexpr int KNIGHTMATE_OPENING_KNIGHT_VALUE = 280;
constexpr int PAWN_VALUE = 100;
constexpr int CASTLED_KING_BONUS = 100;  // the king (royal piece) on g1 or g8
constexpr int KNIGHTMATE_OPENING_MOVES = 39;

// Knightmate's opening tables are in force at the board's ply.
bool knightmate_opening(const Board& board) { return knightmate && board.ply / 2 < KNIGHTMATE_OPENING_MOVES; }

int mirror(int square) { return square ^ 7; }

int file_distance(int a, int b) { return std::abs(file_of(a) - file_of(b)); }
int manhattan_distance(int a, int b) { return file_distance(a, b) + std::abs(rank_of(a) - rank_of(b)); }

}  // namespace

void build_piece_square_tables(Board& board) {
    board.compute_attacks();
    const int wk = board.white_maps.king, bk = board.black_maps.king;
    const bool opening = knightmate_opening(board);
    const SquareTable& pawns = opening ? knightmate_pawn_table : pawn_table;
    const int knight_value = opening ? KNIGHTMATE_OPENING_KNIGHT_VALUE : MINOR_VALUE;

    for (int s = 0; s < 64; s++) {
        const int file = file_of(s) + 1;  // index into the pawns-per-file maps
        const int king = opening ? knightmate_royal_table[s] + KNIGHTMATE_ROYAL_VALUE : centre_table[s] + KING_VALUE;
        piece_square(board)[WHITE_KING][s] = king;
        piece_square(board)[BLACK_KING][s] = -king;  // the same square, not mirrored
        piece_square(board)[WHITE_QUEEN][s] = centre_table[s] + WHITE_QUEEN_VALUE;
        piece_square(board)[BLACK_QUEEN][s] = -(centre_table[s] + BLACK_QUEEN_VALUE);
        piece_square(board)[WHITE_ROOK][s] = ROOK_VALUE + file_distance(s, bk);
        piece_square(board)[BLACK_ROOK][s] = -(ROOK_VALUE + file_distance(s, wk));
        piece_square(board)[WHITE_BISHOP][s] = MINOR_VALUE;
        piece_square(board)[BLACK_BISHOP][s] = -MINOR_VALUE;
        if (knightmate) {
            piece_square(board)[WHITE_KNIGHT][s] = knight_value + centre_table[s];
            piece_square(board)[BLACK_KNIGHT][s] = -(knight_value + centre_table[s]);
        } else {
            piece_square(board)[WHITE_KNIGHT][s] = MINOR_VALUE + centre_table[s] - manhattan_distance(s, bk);
            piece_square(board)[BLACK_KNIGHT][s] = -(MINOR_VALUE + centre_table[s] - manhattan_distance(s, wk));
        }
        // A pawn on a file without enemy pawns counts its advancement twice.
        int white_pawn = PAWN_VALUE + pawns[s];
        if (board.black_maps.pawns[file] == 0) white_pawn += pawn_table[s];
        int black_pawn = PAWN_VALUE + pawns[mirror(s)];
        if (board.white_maps.pawns[file] == 0) black_pawn += pawn_table[mirror(s)];
        piece_square(board)[WHITE_PAWN][s] = white_pawn;
        piece_square(board)[BLACK_PAWN][s] = -black_pawn;
    }
    piece_square(board)[WHITE_KING][G1] += CASTLED_KING_BONUS;
    piece_square(board)[BLACK_KING][G8] -= CASTLED_KING_BONUS;
    board.refresh_board_state();  // the kept sum was of the old values
}

int material_value(const Board& board, int piece) {
    const bool opening = knightmate_opening(board);
    const int white = is_black(piece) ? piece - BLACK_OFFSET : piece;
    int value = 0;
    switch (white) {
        case WHITE_KING: value = opening ? KNIGHTMATE_ROYAL_VALUE : KING_VALUE; break;
        case WHITE_QUEEN: value = piece == WHITE_QUEEN ? WHITE_QUEEN_VALUE : BLACK_QUEEN_VALUE; break;
        case WHITE_ROOK: value = ROOK_VALUE; break;
        case WHITE_BISHOP: value = MINOR_VALUE; break;
        case WHITE_KNIGHT: value = opening ? KNIGHTMATE_OPENING_KNIGHT_VALUE : MINOR_VALUE; break;
        case WHITE_PAWN: value = PAWN_VALUE; break;
        default: return 0;
    }
    return is_black(piece) ? -value : value;
}
