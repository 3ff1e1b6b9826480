// The slot table: 8,000,000 records of 8 bytes, shared in time by the
// opening book and the transposition table. From `new` until the first
// computer move the book cannot answer, slots 0..book_count-1 hold sorted
// BookEntry records; the game driver then clears the whole table and the
// search uses it as TtEntry records until the next book is loaded.
#pragma once

#include <cstdint>

#include "position/position.h"

// A transposition-table record, found at slot (hash >> 16) % SLOT_COUNT.
struct TtEntry {
    uint16_t check;  // low 16 bits of the position's hash
    Move move;       // best move found; 0 when the node had no legal move
    int16_t score;   // from the side to move's point of view
    int8_t bound;    // -1 upper bound (failed low), 0 exact, +1 lower bound
    int8_t depth;    // remaining depth searched, 1 or more; 0 in a cleared slot
};

// An opening-book record: one (position, move) pair of the book file.
struct BookEntry {
    uint32_t hash;   // position_hash of the position before the move
    Move move;
    uint16_t count;  // how often the pair occurs, saturating at 65,535
};

union Slot {
    TtEntry tt;
    BookEntry book;
};
static_assert(sizeof(Slot) == 8, "a slot is 8 bytes");

constexpr int SLOT_COUNT = 8000000;
extern Slot slot_table[SLOT_COUNT];

// The slots a 32-bit hash can name as (hash >> 16) % SLOT_COUNT: the first
// 65,536.
constexpr int HASHED_SLOTS = 1 << 16;
static_assert(HASHED_SLOTS <= SLOT_COUNT, "every hashed slot is in the table");

// Per mille of the transposition table in use: of the first
// HASHFULL_SAMPLE hashed slots, those a search has stored into.
constexpr int HASHFULL_SAMPLE = 1000;
static_assert(HASHFULL_SAMPLE <= HASHED_SLOTS, "the sample lies among the hashed slots");
int hash_permille();

// Slots from the first that may hold something other than zeros: the
// hashed slots once a search has run, the book's records once a book has
// been read. Whoever writes a slot past it raises it.
extern int slots_written;
// Zeroes the table: every slot that may have been written, the hashed
// slots last, so that the search that follows a clear finds them in the
// cache. The rest is zero already (the table starts so), which keeps the
// clear before a move within a small part of a 10 ms clock unless a book
// was read into the table.
void clear_slot_table();
