// Reading, merging and probing the opening book.
#include "book/book.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "book/book_file.h"
#include "moves/move.h"
#include "shell/line.h"

int book_count;

namespace {

constexpr uint32_t COUNT_LIMIT = 0xFFFF;

BookEntry& record(int index) { return slot_table[index].book; }

bool record_less(const Slot& a, const Slot& b) {
    if (a.book.hash != b.book.hash) return a.book.hash < b.book.hash;
    return a.book.move < b.book.move;
}

void add_record(Move move) {
    if (book_count >= BOOK_LIMIT) return;  // dropped; the move is still played
    record(book_count++) = {position_hash(), move, 1};
    if (book_count > slots_written) slots_written = book_count;
    if (book_count == BOOK_LIMIT) book_merge();
}

// Plays the moves of one line from the start position, recording each, and
// takes them all back.
void load_line(const char* line) {
    const int start_ply = ply;
    const char* p = line;
    for (;;) {
        int consumed = 0;
        const Move move = parse_move(p, &consumed);
        if (move == NO_MOVE) break;
        p += consumed;
        add_record(move);
        make_move(move);
    }
    while (ply > start_ply) unmake_move();
}

}  // namespace

void book_load(const char* name) {
    book_count = 0;
    const char* reason = "";
    std::FILE* file = open_book_file(name, &reason);
    if (file == nullptr) {
        printf("%s: %s\n", name, reason);
        return;
    }
    char line[LINE_BUFFER_SIZE];
    while (read_line(line, file) >= 0) load_line(line);
    std::fclose(file);
    book_merge();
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
bool is_candidate(const BookEntry& entry) { return entry.count != 0 && is_legal_move(entry.move); }

}  // namespace

bool book_has_move() {
    if (book_count == 0) return false;
    const uint32_t hash = position_hash();
    for (int i = last_record_not_above(hash); i >= 0 && record(i).hash == hash; i--)
        if (is_candidate(record(i))) return true;
    return false;
}

Move book_probe() {
    if (book_count == 0) return NO_MOVE;
    const uint32_t hash = position_hash();

    // Candidates from the highest move code down.
    int64_t sum = 0;
    Move chosen = NO_MOVE;
    bool first = true;
    for (int i = last_record_not_above(hash); i >= 0 && record(i).hash == hash; i--) {
        const BookEntry entry = record(i);
        if (!is_candidate(entry)) continue;
        printf("%s (%d)", first ? "book:" : ",", int(entry.count));
        first = false;
        print_san(entry.move);
        sum += entry.count;
        // Each candidate replaces the choice with chance count / sum so far,
        // which gives every candidate a chance in proportion to its count.
        const int32_t r = next_random();
        if (entry.count > r % sum) chosen = entry.move;
    }
    putchar('\n');
    return chosen;
}
