// The opening book: lines of moves from the start position, read from a
// text file into the slot table as (position hash, move, count) records,
// sorted by hash and merged, and probed before every computer move.
//
// Records are hashed with the keys of the game that loaded them, so `new`
// reads the file again after drawing its keys. The book lives until the
// first computer move it cannot answer; the game driver then drops it
// (book_count = 0) and hands the slot table to the search.
#pragma once

#include "book/candidates.h"
#include "moves/move.h"
#include "search/slot.h"

constexpr int BOOK_LIMIT = SLOT_COUNT;  // the most records the table holds
extern int book_count;                  // records 0..book_count-1 are the book

// Plays the moves of one line of the book file from the board's position,
// recording each, and takes them all back. The line ends at the first text
// that is no legal move. The records are unsorted until book_merge.
void book_add_line(Board& board, MoveStack& moves, const char* line);
// Sorts the records by hash and move and merges equal ones.
void book_merge();
// Prints the candidates of the board's position ("book: (7)e4, (3)d4") and
// picks one at random in proportion to its count; prints an empty line and
// returns 0 when the position is not in the book, returns 0 silently when
// there is no book.
Move book_probe(Board& board, MoveStack& moves);
// Whether book_probe would offer a move here; prints nothing.
bool book_has_move(Board& board, MoveStack& moves);
// The moves book_probe would offer here, in its order, with their counts,
// into candidates (room for limit); returns how many. Prints nothing and
// draws no number.
int book_candidates(Board& board, MoveStack& moves, BookCandidate* candidates, int limit);
