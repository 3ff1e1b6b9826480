#include "search/slot.h"

#include <cstring>

Slot slot_table[SLOT_COUNT];

void clear_slot_table() {
    std::memset(slot_table + HASHED_SLOTS, 0, (SLOT_COUNT - HASHED_SLOTS) * sizeof(Slot));
    std::memset(slot_table, 0, HASHED_SLOTS * sizeof(Slot));
}

int hash_permille() {
    int used = 0;
    for (int i = 0; i < HASHFULL_SAMPLE; i++) used += slot_table[i].tt.depth != 0;
    return used * 1000 / HASHFULL_SAMPLE;
}
