/*
 * Keeps search results as pairs of 64-bit words in buckets chosen by key. Probes and stores both
 * recover an entry's key by XOR-ing its two words, and depth 0 marks an entry as empty. Both
 * public stores go through store_entry, which reuses the position's own entry or replaces the one
 * worth least. A size must be set before the first probe or store, since neither tests buckets for
 * null. Sizing and clearing swap or zero the memory without atomics, so no search may be running
 * then.
 */
#include "search/sized_table.h"

#include <atomic>
#include <cstring>

#include "search/table_memory.h"

namespace {

constexpr int BOUND_SHIFT = 40;
constexpr int GENERATION_SHIFT = 48;
constexpr int HASHFULL_BUCKETS = 250;  // 1,000 entries

uint64_t load(const uint64_t& word) { return std::atomic_ref<const uint64_t>(word).load(std::memory_order_relaxed); }
void store_word(uint64_t& word, uint64_t value) {
    std::atomic_ref<uint64_t>(word).store(value, std::memory_order_relaxed);
}

int depth_of(uint64_t data) { return int((data >> 32) & 0xFF); }
// The subtraction wraps in eight bits, so ages survive the counter's overflow: generation 2
// against an entry of 254 gives 4. An entry exactly 256 searches old counts as current.
int age_of(uint8_t generation, uint64_t data) { return uint8_t(generation - uint8_t(data >> GENERATION_SHIFT)); }

// The narrowing casts keep a negative score's sign bits out of the fields above: -5 is packed as
// 0xFFFB. Depth must be 1 to 255, since only its low byte is kept and 0 means empty.
uint64_t pack(uint8_t generation, Move move, int score, int depth, int bound) {
    return uint64_t(uint16_t(move)) | uint64_t(uint16_t(int16_t(score))) << 16 | uint64_t(uint8_t(depth)) << 32 |
           uint64_t(bound + 1) << BOUND_SHIFT | uint64_t(generation) << GENERATION_SHIFT;
}

// What an entry is worth keeping: the depth, less AGE_WEIGHT for every
// search since it was written; an empty entry is worth least.
int worth(uint8_t generation, uint64_t data) {
    const int depth = depth_of(data);
    // With AGE_WEIGHT 4, a depth 12 entry from three searches ago is worth 0 and goes before a
    // fresh one of depth 1.
    return depth == 0 ? -1000 : depth - AGE_WEIGHT * age_of(generation, data);
}

}  // namespace

bool SizedTable::set_megabytes(int64_t megabytes) {
    if (megabytes < MIN_TABLE_MB) megabytes = MIN_TABLE_MB;
    if (megabytes > largest_table_mb()) megabytes = largest_table_mb();
    const uint64_t count = uint64_t(megabytes) * 1024 * 1024 / sizeof(SizedBucket);
    // Asking for the size already held only turns the table on; entries and generation stay.
    if (buckets != nullptr && count == bucket_count) {
        on = true;
        return true;
    }
    // Mapped before the old table is released, so a failure leaves that one usable; for a moment
    // both exist.
    void* memory = map_table_memory(count * sizeof(SizedBucket));
    if (memory == nullptr) return false;
    release_table_memory(buckets, bucket_count * sizeof(SizedBucket));
    buckets = static_cast<SizedBucket*>(memory);
    bucket_count = count;
    megabytes_in_use = int(megabytes);
    on = true;
    generation = 0;
    // The memory is zero already; a small table is written through now.
    if (megabytes <= RESIDENT_TABLE_MB) clear();
    return true;
}

void SizedTable::clear() {
    generation = 0;
    if (buckets == nullptr) return;
    const uint64_t bytes = bucket_count * sizeof(SizedBucket);
    if (megabytes_in_use > RESIDENT_TABLE_MB) {
        void* fresh = map_table_memory(bytes);
        // Without fresh memory the old buckets are kept and zeroed in place below.
        if (fresh != nullptr) {
            release_table_memory(buckets, bytes);
            buckets = static_cast<SizedBucket*>(fresh);
            return;
        }
    }
    std::memset(static_cast<void*>(buckets), 0, bytes);
}

bool SizedTable::probe(uint64_t key, TableHit& hit) const {
    const SizedBucket* bucket = bucket_of(key);
    for (const SizedEntry& entry : bucket->entry) {
        const uint64_t data = load(entry.data);
        // A zeroed entry would match key 0, hence the depth test.
        if ((load(entry.keyed) ^ data) != key || depth_of(data) == 0) continue;
        hit.move = Move(data & 0xFFFF);
        hit.score = int16_t(uint16_t(data >> 16));
        hit.depth = depth_of(data);
        hit.bound = int((data >> BOUND_SHIFT) & 3) - 1;
        return true;
    }
    return false;
}

void SizedTable::store(uint64_t key, Move move, int score, int depth, int bound) {
    store_entry(key, move, score, depth, bound, false);
}

void SizedTable::store_keeping_deeper(uint64_t key, Move move, int score, int depth, int bound) {
    store_entry(key, move, score, depth, bound, true);
}

void SizedTable::store_entry(uint64_t key, Move move, int score, int depth, int bound, bool keep_deeper) {
    SizedBucket* bucket = buckets + bucket_index(key);
    SizedEntry* victim = &bucket->entry[0];
    int least = INT32_MAX;
    for (SizedEntry& entry : bucket->entry) {
        const uint64_t data = load(entry.data);
        if ((load(entry.keyed) ^ data) == key && depth_of(data) != 0) {
            // The position's own entry: a node without a move keeps the
            // move found before.
            if (move == NO_MOVE) move = Move(data & 0xFFFF);
            // An entry of this search from a search much deeper is worth
            // more than a bound from a shallow one.
            if (keep_deeper && bound != 0 && age_of(generation, data) == 0 && depth + KEPT_DEPTH_LEAD < depth_of(data))
                return;
            // Overrides a victim picked from earlier entries, so the position does not take a
            // second place.
            victim = &entry;
            break;
        }
        const int w = worth(generation, data);
        // On equal worth the earlier entry is replaced.
        if (w < least) {
            least = w;
            victim = &entry;
        }
    }
    const uint64_t data = pack(generation, move, score, depth, bound);
    store_word(victim->keyed, key ^ data);
    store_word(victim->data, data);
}

int SizedTable::hashfull() const {
    if (buckets == nullptr) return 0;
    const uint64_t count = bucket_count < HASHFULL_BUCKETS ? bucket_count : HASHFULL_BUCKETS;
    int used = 0;
    for (uint64_t b = 0; b < count; b++)
        for (const SizedEntry& entry : buckets[b].entry) {
            const uint64_t data = load(entry.data);
            if (depth_of(data) != 0 && age_of(generation, data) == 0) used++;
        }
    return int(used * 1000 / (count * BUCKET_ENTRIES));
}
