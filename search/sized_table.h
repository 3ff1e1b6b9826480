// The transposition table the user sizes (UCI Hash, xboard memory). Until a
// size is set, or more than one thread searches, the search uses the
// classic slot table of search/slot.h and this table holds no memory.
//
// The table is an array of 64-byte buckets of four entries, allocated when
// the size is set and never while a search runs; a large one is left for
// the system to clear page by page as it is first used
// (search/table_memory.h). A position's bucket is
// picked by its 64-bit key (kept_wide_hash) scaled to the bucket count.
// Every entry holds the full key, so a false match needs two positions with
// the same 64 bits; it is stored XOR-ed with the entry's data, so that an
// entry half written by one thread while another reads it fails the key
// test instead of passing off one position's move and score as another's:
//   keyed = key ^ data
//   data  bits  0..15 move, 16..31 score (int16), 32..39 depth (0: empty),
//               40..41 bound + 1, 48..55 generation
// The threads read and write the two words with relaxed atomic accesses,
// which cost plain loads and stores.
//
// Entries stay from move to move; only clear_sized_table empties them. A
// store to a bucket without the position's entry replaces the entry worth
// least: empty first, then the shallowest, an entry losing
// AGE_WEIGHT plies of worth for every search since it was written.
#pragma once

#include <cstdint>

#include "position/position.h"

constexpr int BUCKET_ENTRIES = 4;
constexpr int MIN_TABLE_MB = 1;
constexpr int DEFAULT_TABLE_MB = 64;
// The largest table: the largest power of two of megabytes within three
// quarters of the machine's physical memory (16384 on a machine of 24 GB),
// read once.
int largest_table_mb();
constexpr int AGE_WEIGHT = 4;

struct SizedEntry {
    uint64_t keyed;  // the key XOR data
    uint64_t data;
};
struct alignas(64) SizedBucket {
    SizedEntry entry[BUCKET_ENTRIES];
};
static_assert(sizeof(SizedBucket) == 64, "a bucket is one cache line");

// What a probe found.
struct TableHit {
    Move move;
    int score;
    int depth;
    int bound;  // -1 upper bound, 0 exact, +1 lower bound
};

// The search reads and writes the sized table instead of the slot table.
extern bool sized_table_on;

// Allocates a table of megabytes (clamped to MIN_TABLE_MB..largest_table_mb())
// in place of the old one, empty, and turns sized_table_on on. False when
// the memory cannot be had: the old table stays.
bool set_table_megabytes(int64_t megabytes);
// Megabytes of the table in use, 0 before any size was set.
int table_megabytes();
// Empties every entry and restarts the generations. A large table is
// swapped for fresh memory, which takes no longer than a small one.
void clear_sized_table();
// A new search begins: entries written from now on are newer.
void new_table_generation();

// The entry of the position with key, if the table holds one.
bool probe_sized_table(uint64_t key, TableHit& hit);
// Stores what a node found, over the entry worth least.
void store_sized_table(uint64_t key, Move move, int score, int depth, int bound);
// The bucket of key, to ask the cache for it early.
const SizedBucket* sized_bucket(uint64_t key);

// Per mille of the first 1,000 entries written in the current search.
int table_hashfull();
