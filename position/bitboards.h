// Sets of squares as 64 bits (bit s for square s) and the steps between
// them, for code that treats many squares at once.
//
// With square = file * 8 + rank, a step of one rank up is a shift by 1 and
// one file right a shift by 8. A file step that leaves the board falls off
// the 64 bits; a rank step that leaves the board wraps into the next or the
// previous file, so each direction names the squares a step can land on
// without such a wrap and the step masks them.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "position/position.h"
#include "position/rays.h"

using Bitboard = uint64_t;

constexpr Bitboard RANK_1_SQUARES = 0x0101010101010101;  // a1, b1, ..., h1
constexpr Bitboard RANK_2_SQUARES = RANK_1_SQUARES << 1;
constexpr Bitboard RANK_7_SQUARES = RANK_1_SQUARES << 6;
constexpr Bitboard RANK_8_SQUARES = RANK_1_SQUARES << 7;
constexpr Bitboard ALL_SQUARES = ~Bitboard(0);

// One step or one jump: the square offset and the squares it may land on.
struct Direction {
    int offset;
    Bitboard landing;
};

// The landing squares of a step that changes the rank by rank_change.
constexpr Bitboard landing_of(int rank_change) {
    switch (rank_change) {
    case 2: return ~(RANK_1_SQUARES | RANK_2_SQUARES);
    case 1: return ~RANK_1_SQUARES;
    case -1: return ~RANK_8_SQUARES;
    case -2: return ~(RANK_7_SQUARES | RANK_8_SQUARES);
    default: return ALL_SQUARES;
    }
}

struct DirectionTable {
    Direction of[8];
};
constexpr DirectionTable list_directions(const int* df, const int* dr) {
    DirectionTable table{};
    for (int d = 0; d < 8; d++) table.of[d] = {df[d] * 8 + dr[d], landing_of(dr[d])};
    return table;
}

// STEP_DIRECTIONS.of[i] is the king step of direction bit 1 << i (i = 0 one
// rank up, offset +1; i = 1 up and right, +9 ...); JUMP_DIRECTIONS likewise
// for the knight jumps.
inline constexpr DirectionTable STEP_DIRECTIONS = list_directions(detail::STEP_FILE, detail::STEP_RANK);
inline constexpr DirectionTable JUMP_DIRECTIONS = list_directions(detail::JUMP_FILE, detail::JUMP_RANK);

// The word of Board::piece_set_words that holds the squares of piece code p.
constexpr uint8_t PIECE_SET_WORD[PIECE_CODES] = {0, 2, 4, 6, 8, 10, 12, 3, 5, 7, 9, 11, 13};

// The steps below work on a Bitboard and on a BitboardPair alike.
template <int OFFSET, typename Squares>
inline Squares shift_squares(Squares squares) {
    if constexpr (OFFSET > 0)
        return squares << OFFSET;
    else
        return squares >> -OFFSET;
}

// The squares one step (OFFSET, landing on LANDING) from any of the given
// squares.
template <int OFFSET, Bitboard LANDING, typename Squares>
inline Squares step_from(Squares squares) {
    return shift_squares<OFFSET>(squares) & LANDING;
}

// The given squares and every empty square behind them along the step, up
// to the first occupied one (which is left out): doubling steps of 1, 2 and
// 4 cover the longest ray of 7.
template <int OFFSET, Bitboard LANDING, typename Squares>
inline Squares fill_empty(Squares squares, Squares empty) {
    Squares open = empty & LANDING;
    squares |= open & shift_squares<OFFSET>(squares);
    open &= shift_squares<OFFSET>(open);
    squares |= open & shift_squares<2 * OFFSET>(squares);
    open &= shift_squares<2 * OFFSET>(open);
    squares |= open & shift_squares<4 * OFFSET>(squares);
    return squares;
}

// The squares of the board holding the piece code, found sixteen squares
// at a time.
inline Bitboard squares_holding(const Board& board, int piece) {
    const __m128i code = _mm_set1_epi8(char(piece));
    Bitboard found = 0;
    for (int i = 0; i < 4; i++) {
        const __m128i squares = _mm_loadu_si128(reinterpret_cast<const __m128i*>(board.position.board + 16 * i));
        found |= Bitboard(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(squares, code)))) << (16 * i);
    }
    return found;
}

// Byte f of the result is the number of set bits in byte f of squares: how
// many of the squares are on file f. A BitboardPair counts both lanes.
template <typename Squares>
inline Squares count_by_file(Squares squares) {
    squares -= (squares >> 1) & 0x5555555555555555;
    squares = (squares & 0x3333333333333333) + ((squares >> 2) & 0x3333333333333333);
    return (squares + (squares >> 4)) & 0x0F0F0F0F0F0F0F0F;
}

// Marks a hot function that counts squares: it is built twice, for
// processors with a population count instruction (which the compiler makes
// of a count written out in shifts and masks) and for those without, and
// the loader picks the one the processor runs. GCC also inlines every
// helper it calls into each build, so that they count with the instruction
// too; clang refuses that beside the two builds. Under ThreadSanitizer the
// loader's choice would run before the sanitizer is set up and crash, so
// its builds keep the one plain build.
#if defined(__SANITIZE_THREAD__)
#define OSTREL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OSTREL_THREAD_SANITIZER 1
#endif
#endif
#if defined(OSTREL_THREAD_SANITIZER)
#define COUNTING_CLONES
#elif defined(__clang__)
#define COUNTING_CLONES __attribute__((target_clones("popcnt", "default")))
#else
#define COUNTING_CLONES __attribute__((target_clones("popcnt", "default"), flatten))
#endif

// ---------------------------------------------------------------------------
// Per-square sets, from the lists of rays.h.

struct SquareSets {
    Bitboard of[64];
};
constexpr SquareSets target_sets(const TargetTable& table) {
    SquareSets sets{};
    for (int s = 0; s < 64; s++)
        for (int i = 0; i < table.of[s].count; i++) sets.of[s] |= Bitboard(1) << table.of[s].squares[i];
    return sets;
}
// STEP_SQUARES.of[s]: the squares one king step from s; JUMP_SQUARES the
// squares one knight jump away (from b1: a3, c3 and d2).
inline constexpr SquareSets STEP_SQUARES = target_sets(STEP_TARGETS);
inline constexpr SquareSets JUMP_SQUARES = target_sets(JUMP_TARGETS);

struct RaySets {
    Bitboard of[64][8];
};
constexpr RaySets ray_sets() {
    RaySets sets{};
    for (int s = 0; s < 64; s++)
        for (int i = 0; i < 8; i++)
            for (int k = 0; k < RAYS.of[s][i].length; k++) sets.of[s][i] |= Bitboard(1) << RAYS.of[s][i].squares[k];
    return sets;
}
// RAY_SQUARES.of[s][i]: the ray of direction index i from s to the edge,
// s itself left out (from a1, index 2: b1 ... h1).
inline constexpr RaySets RAY_SQUARES = ray_sets();

// The nearest of the squares along direction index I (indexes 0..3 step to
// higher squares, 4..7 to lower ones); squares must not be empty.
template <int I>
inline int nearest_along(Bitboard squares) {
    return I < 4 ? __builtin_ctzll(squares) : 63 - __builtin_clzll(squares);
}

// RAY_INDEX.of[a][b]: the direction index i of the ray from a that passes
// over b (RAY_SQUARES.of[a][i] holds b), or NO_RAY when b lies on no ray
// from a: from a1, b2 is on ray 1 and c2 on none.
constexpr int NO_RAY = -1;
struct RayIndexes {
    int8_t of[64][64];
};
constexpr RayIndexes ray_indexes() {
    RayIndexes indexes{};
    for (int a = 0; a < 64; a++)
        for (int b = 0; b < 64; b++) indexes.of[a][b] = NO_RAY;
    for (int a = 0; a < 64; a++)
        for (int i = 0; i < 8; i++)
            for (int k = 0; k < RAYS.of[a][i].length; k++) indexes.of[a][RAYS.of[a][i].squares[k]] = int8_t(i);
    return indexes;
}
inline constexpr RayIndexes RAY_INDEX = ray_indexes();

// nearest_along for a direction index found at run time.
inline int nearest_on_ray(int i, Bitboard squares) {
    return i < 4 ? __builtin_ctzll(squares) : 63 - __builtin_clzll(squares);
}

// The squares of the ray of direction index I from square up to and
// including the first occupied one.
template <int I>
inline Bitboard ray_to_blocker(int square, Bitboard occupied) {
    const Bitboard ray = RAY_SQUARES.of[square][I];
    const Bitboard blockers = ray & occupied;
    return blockers ? ray ^ RAY_SQUARES.of[nearest_along<I>(blockers)][I] : ray;
}

// ---------------------------------------------------------------------------
// Line tables: a slider's targets read line by line from fixed tables.
//
// The four lines through a square (its file, its rank, its two diagonals)
// hold two opposite rays each. What a slider reaches along a line depends
// only on which of the line's squares are occupied, and not on the last
// square of either ray (the ray reaches the edge either way): the rest is
// the line's mask, six squares at most, whose occupied ones index one of
// 64 target sets. A multiplication gathers them into the top byte of the
// product without carries, since no two partial products meet: one bit
// for each rank of a file or a diagonal, one for each file of a rank. A
// rook on d4 has b4, c4, e4, f4 and g4 as the mask of its rank and reads
// its targets along the rank from the entry for those of them occupied.
//
// Line index: 0 the file (rays 0 and 4), 1 the rank (rays 2 and 6), 2 the
// diagonal up-right and down-left (1 and 5), 3 the other (3 and 7).
constexpr int LINES = 4;
constexpr int LINE_ARRANGEMENTS = 64;  // the six inner squares of a line, occupied or not

// Adds the copies of a set shifted by whole files: squares of distinct
// ranks land on the top byte by rank (b4 and c6 on its bits 3 and 5).
constexpr uint64_t RANKS_GATHER = RANK_1_SQUARES;
// Brings the squares of rank 1 onto the top byte by file: file k's square
// (bit 8 * k) is shifted by 56 - 7 * k, to bit 56 + k. Shifted down by a
// rank, it gathers that rank's squares the same way.
constexpr uint64_t files_gather() {
    uint64_t factor = 0;
    for (int k = 0; k < 8; k++) factor |= uint64_t(1) << (56 - 7 * k);
    return factor;
}
// The top byte but its lowest bit (rank or file a, always outside a mask).
constexpr int GATHERED_SHIFT = 57;

struct LineEntry {
    Bitboard mask;    // the line's squares but the edge square of each ray
    uint64_t factor;  // RANKS_GATHER, or on a rank line files_gather() shifted down to it
};
struct LineTables {
    LineEntry entry[64][LINES];
    Bitboard targets[64][LINES][LINE_ARRANGEMENTS];  // the squares reached along the line
};
extern const LineTables LINE_TABLES;

// The index into an entry's targets for the occupied squares: bit j for
// the line's inner square of rank (file, on a rank line) j + 1.
constexpr int line_index(const LineEntry& entry, Bitboard occupied) {
    return int(((occupied & entry.mask) * entry.factor) >> GATHERED_SHIFT);
}

// The targets along line L from square among the occupied squares.
template <int L>
inline Bitboard line_targets(int square, Bitboard occupied) {
    return LINE_TABLES.targets[square][L][line_index(LINE_TABLES.entry[square][L], occupied)];
}

// What a rook (straight), a bishop (diagonal) and a queen (both) attack from
// square among the occupied squares: each ray up to and including its first
// occupied square.
inline Bitboard straight_targets(int square, Bitboard occupied) {
    return line_targets<0>(square, occupied) | line_targets<1>(square, occupied);
}
inline Bitboard diagonal_targets(int square, Bitboard occupied) {
    return line_targets<2>(square, occupied) | line_targets<3>(square, occupied);
}
