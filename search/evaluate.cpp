// The static evaluation, from White's point of view: the piece-square terms
// of the root, pawn structure and rook files of the current position, board
// control, and a small noise term that varies from search to search.
#include <emmintrin.h>

#include <cstring>

#include "position/bitboards.h"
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

// The weights as bytes in square order, for White and mirrored for Black,
// so that board control is summed sixteen squares at a time.
struct ControlBytes {
    alignas(16) uint8_t white[64];
    alignas(16) uint8_t black[64];
};
constexpr ControlBytes make_control_bytes() {
    ControlBytes bytes{};
    for (int s = 0; s < 64; s++) {
        bytes.white[s] = uint8_t(control_weights[s]);
        bytes.black[s] = uint8_t(control_weights[s ^ 7]);
    }
    return bytes;
}
constexpr ControlBytes CONTROL_BYTES = make_control_bytes();

// For every square, control_weights of the square when White attacks it
// more often, minus the mirrored weight when Black does; nothing on a tie.
int board_control(const AttackMaps& white, const AttackMaps& black) {
    const __m128i zero = _mm_setzero_si128();
    __m128i white_sum = zero, black_sum = zero;
    for (int i = 0; i < 64; i += 16) {
        const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(white.attacks + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(black.attacks + i));
        // w > b (unsigned) exactly when the saturating w - b is not zero; the
        // masks mark the squares where it is zero.
        const __m128i white_not_more = _mm_cmpeq_epi8(_mm_subs_epu8(w, b), zero);
        const __m128i black_not_more = _mm_cmpeq_epi8(_mm_subs_epu8(b, w), zero);
        const __m128i white_weights = _mm_load_si128(reinterpret_cast<const __m128i*>(CONTROL_BYTES.white + i));
        const __m128i black_weights = _mm_load_si128(reinterpret_cast<const __m128i*>(CONTROL_BYTES.black + i));
        white_sum = _mm_add_epi64(white_sum, _mm_sad_epu8(_mm_andnot_si128(white_not_more, white_weights), zero));
        black_sum = _mm_add_epi64(black_sum, _mm_sad_epu8(_mm_andnot_si128(black_not_more, black_weights), zero));
    }
    const __m128i difference = _mm_sub_epi64(white_sum, black_sum);
    return int(_mm_cvtsi128_si64(difference) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(difference, difference)));
}

constexpr int DOUBLED_PAWN_PENALTY = 15;  // paid by each pawn of a doubled file
constexpr int PAWN_WEAKNESS_WEIGHT = 5;   // times the square of the weaknesses
constexpr int ROOK_FILE_BONUS = 10;       // half-open file; twice on an open one
constexpr int NOISE_RANGE = 17;           // noise is -8..+8

// What each pawn of own on a file (1..8) costs: the doubled-pawn penalty,
// and 5 * e * e for its weaknesses e (no own pawn on each neighbouring
// file, no enemy pawn on its own file).
inline int pawn_cost(const AttackMaps& own, const AttackMaps& enemy, int file) {
    const int e = (own.pawns[file - 1] == 0) + (own.pawns[file + 1] == 0) + (enemy.pawns[file] == 0);
    return (own.pawns[file] > 1 ? DOUBLED_PAWN_PENALTY : 0) + PAWN_WEAKNESS_WEIGHT * e * e;
}

inline int rook_file_bonus(const AttackMaps& own, const AttackMaps& enemy, int file) {
    if (own.pawns[file] != 0) return 0;
    return enemy.pawns[file] == 0 ? 2 * ROOK_FILE_BONUS : ROOK_FILE_BONUS;
}

// The pawn and rook terms, file by file: every pawn of a file pays the same,
// and so does every rook.
int file_terms(const AttackMaps& white, const AttackMaps& black) {
    const uint64_t white_rooks = count_by_file(squares_holding(WHITE_ROOK));
    const uint64_t black_rooks = count_by_file(squares_holding(BLACK_ROOK));
    int score = 0;
    for (int file = 1; file <= 8; file++) {
        if (white.pawns[file] != 0) score -= white.pawns[file] * pawn_cost(white, black, file);
        if (black.pawns[file] != 0) score += black.pawns[file] * pawn_cost(black, white, file);
        const int shift = 8 * (file - 1);
        score += int((white_rooks >> shift) & 0xFF) * rook_file_bonus(white, black, file);
        score -= int((black_rooks >> shift) & 0xFF) * rook_file_bonus(black, white, file);
    }
    return score;
}

}  // namespace

namespace {

// The piece-square sum is kept for a copy of the board, like the hash, and
// brought up to date on the squares that changed since the last
// evaluation. An empty copy has the sum 0, since piece_square[EMPTY] is 0.
uint8_t summed_board[64];
int square_sum;  // piece_square summed over summed_board

#ifdef OSTREL_CHECK_STATE
int full_square_sum() {
    int sum = 0;
    for (uint64_t occupied = occupied_squares(); occupied; occupied &= occupied - 1) {
        const int s = __builtin_ctzll(occupied);
        sum += piece_square[position.board[s]][s];
    }
    return sum;
}
#endif

int piece_square_sum() {
    for (Bitboard changed = squares_changed_since(summed_board); changed; changed &= changed - 1) {
        const int s = __builtin_ctzll(changed);
        square_sum += piece_square[position.board[s]][s] - piece_square[summed_board[s]][s];
        summed_board[s] = position.board[s];
    }
#ifdef OSTREL_CHECK_STATE
    if (square_sum != full_square_sum()) report_broken_state("the kept piece-square sum differs from a full sum");
#endif
    return square_sum;
}

}  // namespace

void forget_kept_terms() {
    std::memset(summed_board, EMPTY, sizeof summed_board);
    square_sum = 0;
    forget_kept_hash();
}

int evaluate() {
    int score = piece_square_sum();
    score += file_terms(white_maps, black_maps);
    score += board_control(white_maps, black_maps);
    const uint32_t noise = (kept_position_hash() ^ uint32_t(random_state)) % NOISE_RANGE;
    return score + int(noise) - NOISE_RANGE / 2;
}
