// Opening books in the .bin format: a file of 16-byte entries, every field
// written highest byte first, sorted by key, lowest first.
//
//   bytes 0..7    key      polyglot_key of the position before the move
//   bytes 8..9    move     the move, encoded as below
//   bytes 10..11  weight   how much the move is to be preferred; 0 never
//   bytes 12..15  learn    kept but not read
//
// The move field (squares here count rank * 8 + file, a1 = 0, b1 = 1):
//
//   bit  15 | 14 13 12 | 11 10  9 |  8  7  6 |  5  4  3 |  2  1  0
//         0 |  promo   | from rank| from file|  to rank |  to file
//
//   promo      0 none, 1 knight, 2 bishop, 3 rook, 4 queen
//   castling   written as the king taking its own rook: e1h1, e1a1, e8h8,
//              e8a8
//
// polyglot_load reads the whole file once into memory of its own, allocated
// there and nowhere else, so the book never shares the slot table with the
// search and stays loaded across games and searches until the next load or
// polyglot_close. Probing allocates nothing. The format numbers the pieces
// of normal chess only, so in Knightmate the book is never consulted.
#pragma once

#include <cstdint>

#include "book/candidates.h"
#include "moves/move.h"

// One entry, decoded to the machine's byte order at load time.
struct PolyglotEntry {
    uint64_t key;
    uint16_t move;    // the move field as the file holds it
    uint16_t weight;
    uint32_t learn;
};
static_assert(sizeof(PolyglotEntry) == 16, "an entry is read in place of its 16 file bytes");

constexpr int POLYGLOT_ENTRY_BYTES = 16;
// The most entries a book may hold: 16,777,216 entries, 256 MB, far beyond
// any published book (the usual ones hold some hundred thousand), so that a
// file named by mistake cannot claim all memory.
constexpr int POLYGLOT_ENTRY_LIMIT = 1 << 24;
// A load report: the path, at most 4,095 bytes as the system allows, then
// ": " and the longest reason with its numbers.
constexpr int POLYGLOT_REPORT_SIZE = 4096 + 128;

// The loaded book: entries 0..polyglot_count-1, sorted by key; nullptr and
// 0 when no book is loaded.
extern PolyglotEntry* polyglot_entries;
extern int polyglot_count;

// The key of the current position: the XOR of the published random numbers
// for each piece on its square, each castling right held, the file of a
// pawn that has just made a double step when a pawn of the side to move
// stands beside it (whether or not taking it would be legal), and white to
// move. Start position: 0x463b96181691fc9c.
uint64_t polyglot_key(const Board& board);

// Replaces the book with the file at path. A file that cannot be opened or
// read, is empty, larger than the limit, not a multiple of 16 bytes long or
// not sorted by key leaves no book and returns false, with one line in
// report (POLYGLOT_REPORT_SIZE bytes, no newline): "PATH: reason". Prints
// nothing; on success report is left as it was.
bool polyglot_load(const char* path, char* report);
// Drops the book and frees its memory.
void polyglot_close();

// The engine's move for an entry's move field in the current position, when
// that move is legal here by is_legal_move: castling as the king taking its
// rook becomes the king's two-square step, a promotion piece its selector.
// NO_MOVE for a move that is not legal here or cannot be read (a1a1,
// promotion 5 or more, a promotion without its piece).
Move polyglot_move(Board& board, MoveStack& moves, uint16_t encoded);

// Prints the candidates of the current position in file order, with their
// weights ("book: (30)e4, (10)d4"), passing over entries of weight 0 and
// entries whose move is not legal here, and picks one at random in
// proportion to its weight, drawing one next_random() per candidate.
// Prints an empty line and returns NO_MOVE when the position has no
// candidate; returns NO_MOVE silently when no book is loaded or in
// Knightmate.
Move polyglot_probe(Board& board, MoveStack& moves);
// Whether polyglot_probe would offer a move here; prints nothing.
bool polyglot_has_move(Board& board, MoveStack& moves);
// The moves polyglot_probe would offer here, in file order, with their
// weights, into candidates (room for limit); returns how many. Prints
// nothing and draws no number.
int polyglot_candidates(Board& board, MoveStack& moves, BookCandidate* candidates, int limit);
