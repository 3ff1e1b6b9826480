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
    for (int i = first + 1; i < last; i++) {
        const MoveEntry entry = move_stack[i];
        const uint32_t order = entry_order(entry);
        int j = i;
        for (; j > first && entry_order(move_stack[j - 1]) > order; j--) move_stack[j] = move_stack[j - 1];
        move_stack[j] = entry;
    }
}
