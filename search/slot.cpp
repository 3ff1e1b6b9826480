#include "search/slot.h"

#include <cstring>

Slot slot_table[SLOT_COUNT];

void clear_slot_table() { std::memset(slot_table, 0, sizeof slot_table); }
