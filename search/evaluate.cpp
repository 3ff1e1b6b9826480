// The static evaluation, from White's point of view: the piece-square terms
// of the root, pawn structure and rook files of the current position, board
// control, and a small noise term that varies from search to search.
#include "search/board_table.h"
#include "search/search.h"

namespace {

// clang-format off
// Weight of controlling a square, from White's side; Black reads it mirrored.
constexpr SquareTable control_weights = by_square({{
    {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 3, 3, 3, 3, 2, 2},
    {2, 2, 3, 6, 6, 3, 2, 2},
    {1, 1, 2, 5, 5, 2, 1, 1},
    {1, 1, 2, 2, 2, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
}});
// clang-format on

constexpr int DOUBLED_PAWN_PENALTY = 15;  // paid by each pawn of a doubled file
constexpr int PAWN_WEAKNESS_WEIGHT = 5;   // times the square of the weaknesses
constexpr int ROOK_FILE_BONUS = 10;       // half-open file; twice on an open one
constexpr int NOISE_RANGE = 17;           // noise is -8..+8

// Weaknesses of a pawn: no own pawn on each neighbouring file, no enemy
// pawn on its own file (0..3); they cost 5 * e * e.
inline int pawn_weakness(const AttackMaps& own, const AttackMaps& enemy, int file) {
    const int e = (own.pawns[file - 1] == 0) + (own.pawns[file + 1] == 0) + (enemy.pawns[file] == 0);
    return PAWN_WEAKNESS_WEIGHT * e * e;
}

inline int rook_file_bonus(const AttackMaps& own, const AttackMaps& enemy, int file) {
    if (own.pawns[file] != 0) return 0;
    return enemy.pawns[file] == 0 ? 2 * ROOK_FILE_BONUS : ROOK_FILE_BONUS;
}

}  // namespace

int evaluate() {
    const uint8_t* board = position.board;
    const AttackMaps& white = white_maps;
    const AttackMaps& black = black_maps;
    int score = 0;
    uint32_t hash = 0;
    for (int s = 0; s < 64; s++) {
        const int piece = board[s];
        if (piece == EMPTY) continue;
        hash ^= zobrist_key(piece, s);
        score += piece_square[piece][s];
        const int file = file_of(s) + 1;
        switch (piece) {
        case WHITE_PAWN:
            if (white.pawns[file] > 1) score -= DOUBLED_PAWN_PENALTY;
            score -= pawn_weakness(white, black, file);
            break;
        case BLACK_PAWN:
            if (black.pawns[file] > 1) score += DOUBLED_PAWN_PENALTY;
            score += pawn_weakness(black, white, file);
            break;
        case WHITE_ROOK:
            score += rook_file_bonus(white, black, file);
            break;
        case BLACK_ROOK:
            score -= rook_file_bonus(black, white, file);
            break;
        default:
            break;
        }
    }

    for (int s = 0; s < 64; s++) {
        if (white.attacks[s] > black.attacks[s])
            score += control_weights[s];
        else if (black.attacks[s] > white.attacks[s])
            score -= control_weights[s ^ 7];
    }

    // The same value as position_hash, gathered in the pass above.
    if (side_to_move() == 0) hash ^= 1;
    const uint32_t noise = (hash ^ uint32_t(random_state)) % NOISE_RANGE;
    return score + int(noise) - NOISE_RANGE / 2;
}
