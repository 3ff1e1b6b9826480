/*
 * Defines the slot table, samples its use and zeroes it up to slots_written, which each clear
 * resets to HASHED_SLOTS.
 */
#include "search/slot.h"

#include <cstring>

Slot slot_table[SLOT_COUNT];

// Writers within the hashed slots need not raise this.
int slots_written = HASHED_SLOTS;

void clear_slot_table() {
    if (slots_written > HASHED_SLOTS)
        std::memset(slot_table + HASHED_SLOTS, 0, size_t(slots_written - HASHED_SLOTS) * sizeof(Slot));
    std::memset(slot_table, 0, HASHED_SLOTS * sizeof(Slot));
    slots_written = HASHED_SLOTS;
}

int hash_permille() {
    int used = 0;
    for (int i = 0; i < HASHFULL_SAMPLE; i++) used += slot_table[i].tt.depth != 0;
    return used * 1000 / HASHFULL_SAMPLE;
}
