// Moves: the move stack with its ordering keys, the generator, the
// legality test, and move notation out and in.
//
// The layer sits on the position (position/position.h). One small part of
// it sits below: the move encoding (moves/encoding.h), which make_move
// reads.
//
// A MoveStack is a value: one stack of (move, key) entries serves every ply
// of one search thread (or of the game layer, which generates on the main
// thread's). A caller remembers move_top as the base of its list,
// generates, sorts where order matters (or picks the best remaining entry,
// which gives the same order), and takes entries from the top down,
// setting move_top to the entry it takes before using it; whatever
// generates meanwhile pushes above the entries still waiting. A caller that
// abandons its list sets move_top back to the base. Every consumer leaves
// move_top where it found it.
//
// The key of an entry folds all move ordering into 16 bits: a base from the
// victim, the mover and whether the destination is attacked, OR the move's
// history counter. Lists are sorted ascending and consumed from the top, so
// the highest key is tried first.
#pragma once

#include <xmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "position/position.h"

struct MoveEntry {
    Move move;
    uint16_t key;  // ordering key; higher is tried first
};
static_assert(sizeof(MoveEntry) == 4, "entries are sorted as 4-byte units");

// history_table[from * 64 + to]: how much that move has been the best move
// of a search node (depth squared per node, all divided by 16 when one
// passes 511). Bits 14 and 15 mark the transposition-table move while a
// node generates.
constexpr int HISTORY_SIZE = 4096;
constexpr uint16_t HASH_MOVE_MARK = 0xC000;

// Value of the piece on a destination for move ordering, by Piece code.
// Kings are worth 0, so a king's step onto an attacked square costs nothing.
constexpr int capture_value[PIECE_CODES] = {0,    0, 4608, 2560, 1536, 1536, 512,
                                            0, 4608, 2560, 1536, 1536, 512};

constexpr uint16_t QUIET_KEY = 5120;    // base of a move to an empty square
constexpr uint16_t CAPTURE_KEY = 5632;  // base of a capture, plus the victim

// Order of entries: key ascending, then move ascending. qsort comparator.
int compare_move_entries(const void* a, const void* b);

// Key and move side by side: comparing these numbers is comparing entries.
inline uint32_t entry_order(const MoveEntry& entry) { return uint32_t(entry.key) << 16 | entry.move; }

// Read sixteen bytes at a time, an entry is the 32-bit number entry_order
// gives: the move in the low half, the key in the high one.
static_assert(offsetof(MoveEntry, move) == 0 && offsetof(MoveEntry, key) == 2, "an entry reads as key << 16 | move");

namespace detail {
// SSE2 compares signed numbers; with the top bit flipped, the orders
// compare as signed numbers the way they compare as unsigned ones.
constexpr uint32_t ORDER_FLIP = 0x80000000;
inline __m128i entry_orders(const MoveEntry* entries) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries)), _mm_set1_epi32(int(ORDER_FLIP)));
}
inline __m128i larger_of(__m128i a, __m128i b) {
    const __m128i a_larger = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(a_larger, a), _mm_andnot_si128(a_larger, b));
}
// The largest order among entries [first, last), which must not be empty.
inline uint32_t largest_order(const MoveEntry* move_stack, int first, int last) {
    __m128i best = _mm_set1_epi32(int(ORDER_FLIP));  // order 0, flipped
    int i = first;
    for (; i + 4 <= last; i += 4) best = larger_of(best, entry_orders(move_stack + i));
    best = larger_of(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
    best = larger_of(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
    uint32_t order = uint32_t(_mm_cvtsi128_si32(best)) ^ ORDER_FLIP;
    for (; i < last; i++) order = entry_order(move_stack[i]) > order ? entry_order(move_stack[i]) : order;
    return order;
}
// The lowest index from first on whose entry has the order; one must. The
// first 64 entries are compared without a branch on the outcome, four bits
// of matches at a time, since where the entry lies is anybody's guess.
inline int first_with_order(const MoveEntry* move_stack, int first, int last, uint32_t order) {
    const __m128i wanted = _mm_set1_epi32(int(order ^ ORDER_FLIP));
    const int end = last - first > 64 ? first + 64 : last;
    uint64_t found = 0;
    int i = first;
    for (; i + 4 <= end; i += 4) {
        const int matches = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(entry_orders(move_stack + i), wanted)));
        found |= uint64_t(matches) << (i - first);
    }
    if (found != 0) return first + __builtin_ctzll(found);
    while (entry_order(move_stack[i]) != order) i++;
    return i;
}
}  // namespace detail

// The stack of one thread, with the counters that order it.
struct MoveStack {
    MoveEntry move_stack[MOVE_STACK_SIZE];
    int move_top = 0;  // index of the first free entry; the lists lie below it
    // Threshold of the generation in progress: ordinary entries whose base
    // falls below it are not pushed. 0 gives every move, CAPTURE_KEY the
    // quiescence list.
    uint16_t key_threshold = 0;
    uint16_t history_table[HISTORY_SIZE] = {};

    // Free entries above move_top. A search node generates only while a
    // whole list (MAX_MOVES_PER_LIST) still fits.
    int move_stack_room() const { return MOVE_STACK_SIZE - move_top; }
    // Sorts entries [first, last) in the order of compare_move_entries.
    void sort_moves(int first, int last);
    // Pops the entry that sorting [first, move_top) would have left on top
    // (the highest key, then the highest move) by swapping it with the top
    // entry. The order is total, so taking entries this way tries them in
    // exactly the sorted order, without sorting the entries a cutoff never
    // reaches. Four entries are compared at a time.
    Move take_best_move(int first) {
        const uint32_t order = detail::largest_order(move_stack, first, move_top);
        MoveEntry* const taken = move_stack + detail::first_with_order(move_stack, first, move_top, order);
        MoveEntry* const top = move_stack + move_top - 1;
        const Move move = taken->move;
        *taken = *top;
        move_top--;
        return move;
    }
};

// Takes the entries [first, move_top) of a list one by one in the order of
// take_best_move. Most lists end after a move or two (a cutoff), so the
// first ones are picked; a list that goes on is then sorted once, which
// leaves the rest in the same order, and taken from the top.
struct MovePicker {
    static constexpr int PICKS_BEFORE_SORT = 2;
    int first;
    int picked = 0;

    explicit MovePicker(int first_entry) : first(first_entry) {}
    // The next entry; the list must not be empty.
    Move next(MoveStack& moves) {
        if (picked < PICKS_BEFORE_SORT) {
            picked++;
            return moves.take_best_move(first);
        }
        if (picked == PICKS_BEFORE_SORT) {
            moves.sort_moves(first, moves.move_top);
            picked++;
        }
        return moves.move_stack[--moves.move_top].move;
    }
};

// ---------------------------------------------------------------------------
// Generator. Pushes the pseudo-legal moves of the board's side to move on
// the stack; the maps of compute_attacks must describe the position (it
// reads only the attacked squares and the kings, which
// compute_attacks_if_legal writes too, besides the piece sets that make and
// unmake keep).
void generate_moves(const Board& board, MoveStack& moves, uint16_t threshold);

// ---------------------------------------------------------------------------
// Legality and output. Those that generate push above move_top and leave it
// as they found it.

// 1 when the move (of the side to move) leaves the mover's king attacked.
// The position is restored; the maps are left describing the position after
// the move.
int is_illegal(Board& board, Move move);
// Whether move is generated in the position and not illegal.
bool is_legal_move(Board& board, MoveStack& moves, Move move);
// Whether the side to move has a legal move. The maps must describe the
// position; they are left describing another one.
bool has_legal_move(Board& board, MoveStack& moves);

// How promotions are written: in the console's letters, or in the letters
// a GUI reads (the xboard protocol's).
enum MoveNotation { CONSOLE_NOTATION, GUI_NOTATION };

void print_square(int square);  // "e4"
// The letter of a piece in standard notation, for either colour: K, Q, R,
// B, N or P (in Knightmate too: K is the royal piece, N the king-stepper).
inline char piece_letter(int piece) {
    const char letter = PIECE_LETTERS[piece];
    return letter >= 'a' ? char(letter - 'a' + 'A') : letter;
}
// "e2e4", "e7e8=Q"; reads the board. In Knightmate in GUI_NOTATION a
// promotion to the king-stepping piece is written "=M", the letter GUIs
// give it. In Chess960 castling is "O-O" or "O-O-O", which the king's
// squares could not tell apart from a king step or name when it stays.
void print_move(const Board& board, Move move, MoveNotation notation);
// The form of UCI: "e2e4", "e7e8q"; in Knightmate a promotion to the
// king-stepping piece is "e7e8m". Reads the board.
void print_uci_move(const Board& board, Move move);
// The square UCI names as a move's destination: in Chess960 castling is
// the king taking its own rook ("e1h1"), elsewhere the move's own target.
int uci_destination(const Board& board, Move move);
// The same text into text, which holds UCI_MOVE_TEXT_SIZE bytes.
constexpr int UCI_MOVE_TEXT_SIZE = 6;
void write_uci_move(const Board& board, Move move, char* text);
// The move, generated in the position, is a promotion.
bool is_promotion(const Board& board, Move move);
// Standard notation, letters by piece code in every variant: "Nbd2",
// "exd6", "O-O", "Rxa8+", "Qh5#". The move must be legal here; the
// position, the stacks and move_top come back as they were.
void print_san(Board& board, MoveStack& moves, Move move);
// The same text into text, which holds SAN_TEXT_SIZE bytes: the longest
// move is a piece with file and rank, a capture and a check mark
// ("Qh4xe1#", 7 characters), or a pawn capture promoting ("exd8=Q+").
constexpr int SAN_TEXT_SIZE = 16;
void write_san(Board& board, MoveStack& moves, Move move, char* text);

// ---------------------------------------------------------------------------
// Input. Reads one move from the front of text (standard algebraic,
// coordinate or castling notation, then any "+#!?" marks) and returns the
// legal move it names, or NO_MOVE when it names none or more than one.
// *consumed receives the characters read, leading white space included.
Move parse_move(Board& board, MoveStack& moves, const char* text, int* consumed);
