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
// store_keeping_deeper leaves the position's entry alone when it is more
// than this many plies deeper than the new bound.
constexpr int KEPT_DEPTH_LEAD = 2;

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

// The table, as one value: the pool of search threads (search/threads.cpp)
// owns the one the search uses, and every thread reads and writes it.
struct SizedTable {
    SizedBucket* buckets = nullptr;  // bucket_count buckets, nullptr before any size was set
    uint64_t bucket_count = 0;
    int megabytes_in_use = 0;
    uint8_t generation = 0;  // of the search under way, written between searches
    // The search reads and writes this table instead of the slot table.
    bool on = false;

    // Allocates a table of megabytes (clamped to
    // MIN_TABLE_MB..largest_table_mb()) in place of the old one, empty, and
    // turns on on. False when the memory cannot be had: the old table stays.
    bool set_megabytes(int64_t megabytes);
    // Empties every entry and restarts the generations. A large table is
    // swapped for fresh memory, which takes no longer than a small one.
    void clear();
    // The entry of the position with key, if the table holds one.
    bool probe(uint64_t key, TableHit& hit) const;
    // Stores what a node found, over the entry worth least.
    void store(uint64_t key, Move move, int score, int depth, int bound);
    // The same, except that the position's own entry of this search stays
    // when it is more than KEPT_DEPTH_LEAD deeper and the new one is only a
    // bound (the strong search's rule).
    void store_keeping_deeper(uint64_t key, Move move, int score, int depth, int bound);
    // The bucket of key: its 64 bits scaled to the bucket count. The
    // search asks the cache for it early.
    uint64_t bucket_index(uint64_t key) const { return uint64_t((unsigned __int128)key * bucket_count >> 64); }
    const SizedBucket* bucket_of(uint64_t key) const { return buckets + bucket_index(key); }
    // Per mille of the first 1,000 entries written in the current search.
    int hashfull() const;

private:
    void store_entry(uint64_t key, Move move, int score, int depth, int bound, bool keep_deeper);
};

// The pool's table.
SizedTable& sized_table();

// The same, for the front ends and the tests.
inline bool sized_table_on() { return sized_table().on; }
inline bool set_table_megabytes(int64_t megabytes) { return sized_table().set_megabytes(megabytes); }
// Megabytes of the table in use, 0 before any size was set.
inline int table_megabytes() { return sized_table().megabytes_in_use; }
inline void clear_sized_table() { sized_table().clear(); }
// A new search begins: entries written from now on are newer.
inline void new_table_generation() { sized_table().generation++; }
inline bool probe_sized_table(uint64_t key, TableHit& hit) { return sized_table().probe(key, hit); }
inline void store_sized_table(uint64_t key, Move move, int score, int depth, int bound) {
    sized_table().store(key, move, score, depth, bound);
}
inline int table_hashfull() { return sized_table().hashfull(); }
