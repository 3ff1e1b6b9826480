// Keys, loading and probing of .bin opening books.
#include "book/polyglot.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <new>

#include "book/book_file.h"
#include "book/polyglot_keys.h"
#include "moves/move.h"

PolyglotEntry* polyglot_entries = nullptr;
int polyglot_count = 0;

namespace {

// polyglot_kind[p]: the format's number for the engine's piece code p
// (pawn 0, knight 2, bishop 4, rook 6, queen 8, king 10, plus 1 for white);
// EMPTY has none and is never looked up.
// clang-format off
constexpr int polyglot_kind[PIECE_CODES] = {
    -1,
    11, 9, 7, 5, 3, 1,   // white king, queen, rook, bishop, knight, pawn
    10, 8, 6, 4, 2, 0,   // black king, queen, rook, bishop, knight, pawn
};
// clang-format on

// The format counts squares rank by rank: e4 is 3 * 8 + 4 = 28.
constexpr int format_square(int square) { return rank_of(square) * 8 + file_of(square); }
constexpr int engine_square(int format) { return (format & 7) * 8 + (format >> 3); }

// The file of a pawn that has just made a double step with a pawn of the
// side to move beside it, or -1. ep_square names the pawn only after a
// double step across an attacked square, which a pawn beside it always
// attacks; `white` and `black` can leave it naming a square where no such
// pawn stands for the side now to move, which counts as none.
int en_passant_file(const Board& board) {
    const int ep = board.position.ep_square;
    if (ep == 0) return -1;
    const bool white = board.side_to_move() == 0;
    const int taken = white ? BLACK_PAWN : WHITE_PAWN, own = white ? WHITE_PAWN : BLACK_PAWN;
    if (board.position.board[ep] != taken || rank_of(ep) != (white ? 4 : 3)) return -1;
    const int file = file_of(ep);
    const uint8_t* pieces = board.position.board;
    if ((file > 0 && pieces[ep - 8] == own) || (file < 7 && pieces[ep + 8] == own)) return file;
    return -1;
}

}  // namespace

uint64_t polyglot_key(const Board& board) {
    uint64_t key = 0;
    for (int s = 0; s < 64; s++) {
        const int piece = board.position.board[s];
        if (piece != EMPTY) key ^= POLYGLOT_RANDOMS[POLYGLOT_PIECE_BASE + 64 * polyglot_kind[piece] + format_square(s)];
    }
    // The engine's castling bits come in the format's order: white short,
    // white long, black short, black long.
    for (int right = 0; right < 4; right++)
        if (board.position.castle_flags & (1 << right)) key ^= POLYGLOT_RANDOMS[POLYGLOT_CASTLE_BASE + right];
    const int file = en_passant_file(board);
    if (file >= 0) key ^= POLYGLOT_RANDOMS[POLYGLOT_EN_PASSANT_BASE + file];
    if (board.side_to_move() == 0) key ^= POLYGLOT_RANDOMS[POLYGLOT_TURN];
    return key;
}

// ---------------------------------------------------------------------------
// Loading.

void polyglot_close() {
    delete[] polyglot_entries;
    polyglot_entries = nullptr;
    polyglot_count = 0;
}

namespace {

// The big-endian number in bytes [0, size).
uint64_t read_big_endian(const unsigned char* bytes, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; i++) value = value << 8 | bytes[i];
    return value;
}

// Turns each entry's 16 file bytes, read into its place, into its fields.
void decode_entries(PolyglotEntry* entries, int count) {
    for (int i = 0; i < count; i++) {
        unsigned char bytes[POLYGLOT_ENTRY_BYTES];
        std::memcpy(bytes, &entries[i], POLYGLOT_ENTRY_BYTES);
        entries[i].key = read_big_endian(bytes, 8);
        entries[i].move = uint16_t(read_big_endian(bytes + 8, 2));
        entries[i].weight = uint16_t(read_big_endian(bytes + 10, 2));
        entries[i].learn = uint32_t(read_big_endian(bytes + 12, 4));
    }
}

// The first entry whose key is below the one before it, or 0 when the keys
// never go down.
int first_unsorted(const PolyglotEntry* entries, int count) {
    for (int i = 1; i < count; i++)
        if (entries[i].key < entries[i - 1].key) return i;
    return 0;
}

// Reads the regular file into a table of its own; nullptr with the reason
// in report when it cannot. *count receives the entries read.
PolyglotEntry* read_entries(std::FILE* file, const char* path, char* report, int* count) {
    struct stat status;
    if (fstat(fileno(file), &status) != 0) {
        std::snprintf(report, POLYGLOT_REPORT_SIZE, "%s: %s", path, std::strerror(errno));
        return nullptr;
    }
    const int64_t size = status.st_size;
    if (size == 0) {
        std::snprintf(report, POLYGLOT_REPORT_SIZE, "%s: empty, no book entries", path);
        return nullptr;
    }
    if (size % POLYGLOT_ENTRY_BYTES != 0) {
        std::snprintf(report, POLYGLOT_REPORT_SIZE, "%s: size %" PRId64 " bytes is not a multiple of %d", path, size,
                      POLYGLOT_ENTRY_BYTES);
        return nullptr;
    }
    if (size / POLYGLOT_ENTRY_BYTES > POLYGLOT_ENTRY_LIMIT) {
        std::snprintf(report, POLYGLOT_REPORT_SIZE, "%s: size %" PRId64 " bytes is above the limit of %d entries",
                      path, size, POLYGLOT_ENTRY_LIMIT);
        return nullptr;
    }
    const int entries_in_file = int(size / POLYGLOT_ENTRY_BYTES);
    PolyglotEntry* entries = new (std::nothrow) PolyglotEntry[entries_in_file];
    if (entries == nullptr) {
        std::snprintf(report, POLYGLOT_REPORT_SIZE, "%s: %s", path, std::strerror(ENOMEM));
        return nullptr;
    }
    const size_t read = std::fread(entries, POLYGLOT_ENTRY_BYTES, size_t(entries_in_file), file);
    if (read != size_t(entries_in_file)) {
        if (std::ferror(file))
            std::snprintf(report, POLYGLOT_REPORT_SIZE, "%s: %s", path, std::strerror(errno));
        else
            std::snprintf(report, POLYGLOT_REPORT_SIZE, "%s: ended after %zu of %d entries", path, read,
                          entries_in_file);
        delete[] entries;
        return nullptr;
    }
    decode_entries(entries, entries_in_file);
    const int unsorted = first_unsorted(entries, entries_in_file);
    if (unsorted != 0) {
        std::snprintf(report, POLYGLOT_REPORT_SIZE, "%s: not sorted by key (entry %d has a lower key than entry %d)",
                      path, unsorted, unsorted - 1);
        delete[] entries;
        return nullptr;
    }
    *count = entries_in_file;
    return entries;
}

}  // namespace

bool polyglot_load(const char* path, char* report) {
    polyglot_close();
    const char* reason = "";
    std::FILE* file = open_book_file(path, &reason);
    if (file == nullptr) {
        std::snprintf(report, POLYGLOT_REPORT_SIZE, "%s: %s", path, reason);
        return false;
    }
    int count = 0;
    PolyglotEntry* entries = read_entries(file, path, report, &count);
    std::fclose(file);
    if (entries == nullptr) return false;
    polyglot_entries = entries;
    polyglot_count = count;
    return true;
}

// ---------------------------------------------------------------------------
// Probing.

namespace {

constexpr int PROMOTION_FIELD_SHIFT = 12;
constexpr int FORMAT_QUEEN = 4;  // the promotion field of a queen; knight 1

// A promotion field f of 1..4 (knight .. queen) is the engine's selector
// 4 - f (queen 0, rook 1, bishop 2, knight 3).
constexpr Move promotion_bits(int field) { return Move((FORMAT_QUEEN - field) << PROMOTION_SHIFT); }

// The format writes castling as the king on its home square taking its own
// rook in the corner; the engine writes it as the king's two-square step.
// Any other move keeps its destination.
int castling_destination(const Board& board, int from, int to) {
    const bool white = board.side_to_move() == 0;
    if (from != (white ? E1 : E8) || board.position.board[from] != (white ? WHITE_KING : BLACK_KING)) return to;
    if (to == (white ? H1 : H8)) return white ? G1 : G8;
    if (to == (white ? A1 : A8)) return white ? C1 : C8;
    return to;
}

// The entries of the board's position: [*first, *last).
void entries_of_position(const Board& board, int* first, int* last) {
    const uint64_t key = polyglot_key(board);
    const auto below = [](const PolyglotEntry& entry, uint64_t k) { return entry.key < k; };
    const auto above = [](uint64_t k, const PolyglotEntry& entry) { return k < entry.key; };
    const PolyglotEntry* begin = polyglot_entries;
    const PolyglotEntry* end = begin + polyglot_count;
    const PolyglotEntry* lower = std::lower_bound(begin, end, key, below);
    *first = int(lower - begin);
    *last = int(std::upper_bound(lower, end, key, above) - begin);
}

// The entry's move when it may be played: weight above 0 and legal here.
Move candidate_move(Board& board, MoveStack& moves, const PolyglotEntry& entry) {
    return entry.weight == 0 ? NO_MOVE : polyglot_move(board, moves, entry.move);
}

bool book_in_use() { return polyglot_count > 0 && !knightmate && !chess960; }

}  // namespace

Move polyglot_move(Board& board, MoveStack& moves, uint16_t encoded) {
    const int to = engine_square(encoded & 63), from = engine_square((encoded >> 6) & 63);
    const int promotion = encoded >> PROMOTION_FIELD_SHIFT;
    if (from == to || promotion > FORMAT_QUEEN) return NO_MOVE;
    const Move plain = make_plain(from, castling_destination(board, from, to));
    if (promotion != 0) {
        const Move promoting = SPECIAL_FLAG | promotion_bits(promotion) | plain;
        return is_legal_move(board, moves, promoting) ? promoting : NO_MOVE;
    }
    // Castling, en passant and the double steps that open an en passant
    // chance carry the flag; a promotion without its piece is neither.
    if (is_legal_move(board, moves, plain)) return plain;
    const Move special = SPECIAL_FLAG | plain;
    return is_legal_move(board, moves, special) && !is_promotion(board, special) ? special : NO_MOVE;
}

bool polyglot_has_move(Board& board, MoveStack& moves) {
    if (!book_in_use()) return false;
    int first = 0, last = 0;
    entries_of_position(board, &first, &last);
    for (int i = first; i < last; i++)
        if (candidate_move(board, moves, polyglot_entries[i]) != NO_MOVE) return true;
    return false;
}

int polyglot_candidates(Board& board, MoveStack& moves, BookCandidate* candidates, int limit) {
    if (!book_in_use()) return 0;
    int first = 0, last = 0;
    entries_of_position(board, &first, &last);
    int count = 0;
    for (int i = first; i < last && count < limit; i++) {
        const Move move = candidate_move(board, moves, polyglot_entries[i]);
        if (move != NO_MOVE) candidates[count++] = {move, int(polyglot_entries[i].weight)};
    }
    return count;
}

Move polyglot_probe(Board& board, MoveStack& moves) {
    if (!book_in_use()) return NO_MOVE;
    int first = 0, last = 0;
    entries_of_position(board, &first, &last);

    int64_t sum = 0;
    Move chosen = NO_MOVE;
    bool first_printed = false;
    for (int i = first; i < last; i++) {
        const PolyglotEntry& entry = polyglot_entries[i];
        const Move move = candidate_move(board, moves, entry);
        if (move == NO_MOVE) continue;
        printf("%s (%d)", first_printed ? "," : "book:", int(entry.weight));
        first_printed = true;
        print_san(board, moves, move);
        sum += entry.weight;
        // Each candidate replaces the choice with chance weight / sum so
        // far, which gives every candidate a chance in proportion to its
        // weight.
        const int32_t r = next_random();
        if (entry.weight > r % sum) chosen = move;
    }
    putchar('\n');
    return chosen;
}
