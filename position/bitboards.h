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

template <int OFFSET>
inline Bitboard shift_squares(Bitboard squares) {
    if constexpr (OFFSET > 0)
        return squares << OFFSET;
    else
        return squares >> -OFFSET;
}

// The squares one step (OFFSET, landing on LANDING) from any of the given
// squares.
template <int OFFSET, Bitboard LANDING>
inline Bitboard step_from(Bitboard squares) {
    return shift_squares<OFFSET>(squares) & LANDING;
}

// The given squares and every empty square behind them along the step, up
// to the first occupied one (which is left out): doubling steps of 1, 2 and
// 4 cover the longest ray of 7.
template <int OFFSET, Bitboard LANDING>
inline Bitboard fill_empty(Bitboard squares, Bitboard empty) {
    Bitboard open = empty & LANDING;
    squares |= open & shift_squares<OFFSET>(squares);
    open &= shift_squares<OFFSET>(open);
    squares |= open & shift_squares<2 * OFFSET>(squares);
    open &= shift_squares<2 * OFFSET>(open);
    squares |= open & shift_squares<4 * OFFSET>(squares);
    return squares;
}

// The squares of the board holding each piece code, found sixteen squares
// at a time.
struct PieceSquares {
    Bitboard of[PIECE_CODES];  // of[EMPTY] is the empty squares
};
inline PieceSquares piece_squares() {
    __m128i chunks[4];
    for (int i = 0; i < 4; i++) chunks[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(position.board + 16 * i));
    PieceSquares squares;
    for (int piece = EMPTY; piece < PIECE_CODES; piece++) {
        const __m128i code = _mm_set1_epi8(char(piece));
        Bitboard found = 0;
        for (int i = 0; i < 4; i++)
            found |= Bitboard(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(chunks[i], code)))) << (16 * i);
        squares.of[piece] = found;
    }
    return squares;
}
