// Reading, merging and probing the opening book.
#include "book/book.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "moves/move.h"

int book_count;

namespace {

constexpr uint32_t COUNT_LIMIT = 0xFFFF;

BookEntry& record(int index) { return slot_table[index].book; }

bool record_less(const Slot& a, const Slot& b) {
    if (a.book.hash != b.book.hash) return a.book.hash < b.book.hash;
    return a.book.move < b.book.move;
}

void add_record(const Board& board, Move move) {
    if (book_count >= BOOK_LIMIT) return;  // dropped; the move is still played
    record(book_count++) = {board.position_hash(), move, 1};
    if (book_count > slots_written) slots_written = book_count;
    if (book_count == BOOK_LIMIT) book_merge();
}

}  // namespace

void book_add_line(Board& board, MoveStack& moves, const char* line) {
    const int start_ply = board.ply;
    const char* p = line;
    for (;;) {
        int consumed = 0;
        const Move move = parse_move(board, moves, p, &consumed);
        if (move == NO_MOVE) break;
        p += consumed;
        add_record(board, move);
        board.make_move(move);
    }
    while (board.ply > start_ply) board.unmake_move();
}

void book_merge() {
    std::sort(slot_table, slot_table + book_count, record_less);
    int kept = 0;
    for (int i = 0; i < book_count; i++) {
        const BookEntry& next = record(i);
        if (kept > 0 && record(kept - 1).hash == next.hash && record(kept - 1).move == next.move) {
            // Counts saturate: a wrapped count would lose the pair's weight.
            BookEntry& merged = record(kept - 1);
            merged.count = uint16_t(std::min<uint32_t>(COUNT_LIMIT, uint32_t(merged.count) + next.count));
        } else {
            record(kept++) = next;
        }
    }
    book_count = kept;
}

namespace {

// The last record whose hash is not above hash (0 when there is none); the
// book must not be empty.
int last_record_not_above(uint32_t hash) {
    int lo = 0, hi = book_count;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (hash < record(mid).hash)
            hi = mid;
        else
            lo = mid;
    }
    return lo;
}

// Only legal moves are offered: a record can come from another variant or a
// hash collision. A record without weight is passed over, so the sum of the
// offered counts is never zero.
bool is_candidate(Board& board, MoveStack& moves, const BookEntry& entry) {
    return entry.count != 0 && is_legal_move(board, moves, entry.move);
}

}  // namespace

bool book_has_move(Board& board, MoveStack& moves) {
    if (book_count == 0) return false;
    const uint32_t hash = board.position_hash();
    for (int i = last_record_not_above(hash); i >= 0 && record(i).hash == hash; i--)
        if (is_candidate(board, moves, record(i))) return true;
    return false;
}

int book_candidates(Board& board, MoveStack& moves, BookCandidate* candidates, int limit) {
    if (book_count == 0) return 0;
    const uint32_t hash = board.position_hash();
    int count = 0;
    for (int i = last_record_not_above(hash); i >= 0 && record(i).hash == hash && count < limit; i--)
        if (is_candidate(board, moves, record(i))) candidates[count++] = {record(i).move, int(record(i).count)};
    return count;
}

Move book_probe(Board& board, MoveStack& moves) {
    if (book_count == 0) return NO_MOVE;
    const uint32_t hash = board.position_hash();

    // Candidates from the highest move code down.
    int64_t sum = 0;
    Move chosen = NO_MOVE;
    bool first = true;
    for (int i = last_record_not_above(hash); i >= 0 && record(i).hash == hash; i--) {
        const BookEntry entry = record(i);
        if (!is_candidate(board, moves, entry)) continue;
        printf("%s (%d)", first ? "book:" : ",", int(entry.count));
        first = false;
        print_san(board, moves, entry.move);
        sum += entry.count;
        // Each candidate replaces the choice with chance count / sum so far,
        // which gives every candidate a chance in proportion to its count.
        const int32_t r = next_random();
        if (entry.count > r % sum) chosen = entry.move;
    }
    putchar('\n');
    return chosen;
}
