#include "search/slot.h"

#include <cstring>

Slot slot_table[SLOT_COUNT];

void clear_slot_table() {
    std::memset(slot_table + HASHED_SLOTS, 0, (SLOT_COUNT - HASHED_SLOTS) * sizeof(Slot));
    std::memset(slot_table, 0, HASHED_SLOTS * sizeof(Slot));
}
