// Castling by rook files.
//
// A castling right (bit 1 << right of castle_flags) belongs to one rook:
// right 0 White's on the h-side of its king (short), 1 White's on the
// a-side (long), 2 and 3 Black's. Castling puts king and rook where normal
// castling does: short on g and f, long on c and d of the home rank; the
// king may stay where it is, or the rook. In normal chess the homes are
// always e1, h1, a1 and e8, h8, a8. In Chess960 the FEN reader takes them
// from the position it reads, and they stay the same for the whole game.
//
// This header includes nothing of the project but the move encoding and
// the square names.
#pragma once

#include <cstdint>

#include "moves/encoding.h"
#include "position/squares.h"

constexpr int CASTLING_RIGHTS = 4;
constexpr int CASTLING_RIGHT_SETS = 16;                  // every value of castle_flags
constexpr int SHORT_KING_FILE = 6, SHORT_ROOK_FILE = 5;  // g and f
constexpr int LONG_KING_FILE = 2, LONG_ROOK_FILE = 3;    // c and d

constexpr int castling_right(int colour, bool long_side) { return colour * 2 + (long_side ? 1 : 0); }
constexpr int home_rank(int colour) { return colour == 0 ? 0 : 7; }
constexpr bool is_long_castling_right(int right) { return (right & 1) != 0; }
// Where the king and the rook of a right land: g1 and f1 for right 0.
constexpr int castling_king_target(int right) {
    return (is_long_castling_right(right) ? LONG_KING_FILE : SHORT_KING_FILE) * 8 + home_rank(right >> 1);
}
constexpr int castling_rook_target(int right) {
    return (is_long_castling_right(right) ? LONG_ROOK_FILE : SHORT_ROOK_FILE) * 8 + home_rank(right >> 1);
}

// A castling move: SPECIAL_FLAG and the king's square on the first or last
// rank, which no other special move has (promotions start on the second
// or seventh rank, double steps and en passant in the middle). It goes from
// the king's home to its target; both are the same square when the king
// stays.
constexpr bool is_castling(Move move) {
    return (move & SPECIAL_FLAG) != 0 && (rank_of(move_from(move)) == 0 || rank_of(move_from(move)) == 7);
}
// The right a castling move uses, by its rank and its target's file.
constexpr int right_of_castling(Move move) {
    return castling_right(rank_of(move_from(move)) == 0 ? 0 : 1, file_of(move_to(move)) != SHORT_KING_FILE);
}

// What castling needs to know of the squares, worked out once for a game
// from the kings' and rooks' homes. In normal chess: king {e1, e8}, rook
// {h1, a1, h8, a8}, must_be_empty[0] {f1, g1}, must_be_empty[1] {b1, c1,
// d1}, passed[0] {f1}, passed[1] {d1}, lost the table castle_mask, keys
// all 0.
struct CastlingSquares {
    uint8_t king[2];                          // the home of each colour's king
    uint8_t rook[CASTLING_RIGHTS];            // the home of each right's rook
    uint64_t must_be_empty[CASTLING_RIGHTS];  // the squares from the king to its target and from
                                              // the rook to its target, but for king and rook
    uint64_t passed[CASTLING_RIGHTS];         // the squares between the king and its target,
                                              // which none of the other side may attack
    uint8_t lost[64];                         // the rights a move touching the square loses
    uint64_t keys[CASTLING_RIGHT_SETS];       // the hash key of each set of rights; 0 in normal chess
};

namespace detail {

// The squares of a rank from one file to another, both included.
constexpr uint64_t rank_span(int rank, int file_a, int file_b) {
    const int low = file_a < file_b ? file_a : file_b, high = file_a < file_b ? file_b : file_a;
    uint64_t squares = 0;
    for (int file = low; file <= high; file++) squares |= uint64_t(1) << (file * 8 + rank);
    return squares;
}

// A fixed 64-bit key for a right held by the rook on file: a finaliser
// over both numbers, so the random generator is not stepped.
constexpr uint64_t right_key(int right, int file) {
    uint64_t x = 0xC4A571E5ULL << 16 | uint64_t(right) << 8 | uint64_t(file);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 33;
    return x;
}

}  // namespace detail

// The squares for the homes king[colour] and rook[right]; with_keys gives
// each set of rights its key (Chess960), else every key is 0.
constexpr CastlingSquares castling_squares(const uint8_t* king, const uint8_t* rook, bool with_keys) {
    CastlingSquares c{};
    for (int colour = 0; colour < 2; colour++) c.king[colour] = king[colour];
    for (int right = 0; right < CASTLING_RIGHTS; right++) {
        const int colour = right >> 1, rank = home_rank(colour);
        const int king_target = castling_king_target(right);
        const uint64_t king_square = uint64_t(1) << king[colour], rook_square = uint64_t(1) << rook[right];
        const uint64_t king_path = detail::rank_span(rank, file_of(king[colour]), file_of(king_target));
        const uint64_t rook_path = detail::rank_span(rank, file_of(rook[right]), file_of(castling_rook_target(right)));
        c.rook[right] = rook[right];
        c.must_be_empty[right] = (king_path | rook_path) & ~king_square & ~rook_square;
        c.passed[right] = king_path & ~king_square & ~(uint64_t(1) << king_target);
        c.lost[king[colour]] |= uint8_t(1 << right);
        c.lost[rook[right]] |= uint8_t(1 << right);
    }
    for (int set = 0; set < CASTLING_RIGHT_SETS && with_keys; set++)
        for (int right = 0; right < CASTLING_RIGHTS; right++)
            if (set & (1 << right)) c.keys[set] ^= detail::right_key(right, file_of(rook[right]));
    return c;
}

constexpr uint8_t NORMAL_KING_HOMES[2] = {E1, E8};
constexpr uint8_t NORMAL_ROOK_HOMES[CASTLING_RIGHTS] = {H1, A1, H8, A8};
inline constexpr CastlingSquares NORMAL_CASTLING = castling_squares(NORMAL_KING_HOMES, NORMAL_ROOK_HOMES, false);
