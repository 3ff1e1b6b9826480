// The 960 start positions of Chess960 by their standard numbers.
//
// A start position is White's back rank, which Black mirrors, with the
// pawns on their usual squares. Its number N (0 to 959) places the pieces
// in this order, each on a square still free, counting files from a:
//   - the bishop on a light square: files b, d, f, h by N % 4;
//   - the bishop on a dark square: files a, c, e, g by (N / 4) % 4;
//   - the queen: the ((N / 16) % 6)th free square;
//   - the knights: one of the ten ways to take two of the five free squares,
//     by N / 96 (0 the first two, 1 the first and third, ..., 9 the last two);
//   - rook, king, rook on the three squares left, from a to h.
// Number 518 is the normal start (RNBQKBNR), number 0 is BBQNNRKR.
//
// Pure functions: they read and write nothing but their arguments.
#pragma once

constexpr int START_POSITION_COUNT = 960;
constexpr int NORMAL_START_NUMBER = 518;

// Whether number names a start position (0 to 959).
constexpr bool is_start_number(int number) { return number >= 0 && number < START_POSITION_COUNT; }

// White's back rank of start position number, from file a to file h, in
// the letters of a FEN ("BBQNNRKR"), and a terminating zero. False, and
// nothing written, for a number that names no start position.
constexpr int BACK_RANK_TEXT_SIZE = 9;
bool write_back_rank(int number, char* rank);

// The FEN of start position number, with every field: the castling
// rights as X-FEN writes them (KQkq, the outermost rooks), "- 0 1" after.
// False, and nothing written, for a number that names no start position.
constexpr int START_FEN_TEXT_SIZE = 64;
bool write_start_fen(int number, char* fen);
