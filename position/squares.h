// Square numbers and the squares the rules name. Includes nothing, so that
// the move encoding (moves/encoding.h), which sits below the position, can
// name squares too.
//
// Squares run file by file: square = file * 8 + rank, so a1 = 0, a2 = 1,
// ..., a8 = 7, b1 = 8, ..., h8 = 63. Adding 1 goes one rank up, adding 8 one
// file to the right.
#pragma once

#include <cstdint>

constexpr int file_of(int square) { return square >> 3; }
constexpr int rank_of(int square) { return square & 7; }

// Squares the program names in its rules.
enum Square : uint8_t {
    A1 = 0, A8 = 7, B1 = 8, B8 = 15, C1 = 16, C8 = 23, D1 = 24, D8 = 31,
    E1 = 32, E8 = 39, F1 = 40, F8 = 47, G1 = 48, G8 = 55, H1 = 56, H8 = 63,
};
