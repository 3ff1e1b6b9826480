// The order of the stack's entries.
#include <algorithm>

#include "moves/move.h"

int compare_move_entries(const void* a, const void* b) {
    const MoveEntry& x = *static_cast<const MoveEntry*>(a);
    const MoveEntry& y = *static_cast<const MoveEntry*>(b);
    if (x.key < y.key) return -1;
    if (x.key > y.key) return 1;
    return int(x.move) - int(y.move);
}

namespace {

// Lists up to this length are sorted by insertion, which beats a general
// sort on the short lists of the search. The order is total, so both give
// the same result.
constexpr int INSERTION_SORT_LIMIT = 64;

}  // namespace

void MoveStack::sort_moves(int first, int last) {
    if (last - first > INSERTION_SORT_LIMIT) {
        std::sort(move_stack + first, move_stack + last,
                  [](const MoveEntry& a, const MoveEntry& b) { return entry_order(a) < entry_order(b); });
        return;
    }
    // The entries as their orders, the smallest first so that the insertion
    // needs no test for the start of the list.
    const int count = last - first;
    if (count < 2) return;
    uint32_t orders[INSERTION_SORT_LIMIT];
    int smallest = 0;
    for (int i = 0; i < count; i++) {
        orders[i] = entry_order(move_stack[first + i]);
        if (orders[i] < orders[smallest]) smallest = i;
    }
    std::swap(orders[0], orders[smallest]);
    for (int i = 2; i < count; i++) {
        const uint32_t order = orders[i];
        int j = i;
        for (; orders[j - 1] > order; j--) orders[j] = orders[j - 1];
        orders[j] = order;
    }
    for (int i = 0; i < count; i++) move_stack[first + i] = {Move(orders[i] & 0xFFFF), uint16_t(orders[i] >> 16)};
}
