// The corrections of the strong search's static evaluation: the tables'
// keys, what a node's evaluation gains from them, and how a search's
// result teaches them.
#include <algorithm>
#include <cstdlib>

#include "search/strong.h"

namespace {

// Odd multipliers that spread a set of squares over all 64 bits, one for
// each piece kind (and one more for the second side's pawns).
constexpr uint64_t KIND_MIX[PIECE_KINDS + 1] = {
    0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL, 0xD6E8FEB86659FD93ULL,
    0xFF51AFD7ED558CCDULL, 0xC4CEB9FE1A85EC53ULL, 0x94D049BB133111EBULL, 0xBF58476D1CE4E5B9ULL,
};

// The entry of a mixed key: its top bits once more mixed.
int entry_of(uint64_t mixed) {
    mixed ^= mixed >> 31;
    return int((mixed * KIND_MIX[0]) >> (64 - CORRECTION_BITS));
}

int pawn_entry(const PieceSets& sets) {
    return entry_of(sets.of[WHITE_PAWN][0] * KIND_MIX[WHITE_PAWN] ^ sets.of[WHITE_PAWN][1] * KIND_MIX[PIECE_KINDS]);
}

// The pieces of side other than pawns, the royal piece among them.
int pieces_entry(const PieceSets& sets, int side) {
    uint64_t mixed = 0;
    for (int kind = WHITE_KING; kind < WHITE_PAWN; kind++) mixed ^= sets.of[kind][side] * KIND_MIX[kind];
    return entry_of(mixed);
}

// Where board's three counters are, for its side to move.
struct CorrectionEntries {
    int side;
    int pawns;
    int pieces[2];
};
CorrectionEntries entries_of(const Board& board) {
    const PieceSets& sets = board.piece_sets;
    return {board.side_to_move(), pawn_entry(sets), {pieces_entry(sets, 0), pieces_entry(sets, 1)}};
}

// A search of depth moves a counter this share of the difference it found,
// in 1/CORRECTION_RATE_SCALE: a ply's search 2/128, a deep one 16/128.
constexpr int CORRECTION_DEPTH_CAP = 16;
constexpr int CORRECTION_RATE_SCALE = 128;
// One result moves a counter at most this far.
constexpr int CORRECTION_STEP_LIMIT = CORRECTION_LIMIT / 4;

// Like the histories, the counter moves by the step less its share of
// the bound, so that it never leaves +-CORRECTION_LIMIT.
void move_counter(int16_t& counter, int step) {
    counter = int16_t(counter + step - counter * std::abs(step) / CORRECTION_LIMIT);
}

}  // namespace

int eval_correction(const StrongTables& tables, const Board& board) {
    const CorrectionEntries e = entries_of(board);
    const EvalCorrection& c = tables.correction;
    const int sum = 2 * c.pawns[e.side][e.pawns] + c.pieces[e.side][0][e.pieces[0]] + c.pieces[e.side][1][e.pieces[1]];
    return sum / (4 * CORRECTION_GRAIN);
}

int corrected_evaluate(StrongTables& tables, const Board& board) {
    const int eval = cached_evaluate(tables, board) + eval_correction(tables, board);
    return std::clamp(eval, -MATE_BOUND + 1, MATE_BOUND - 1);
}

void record_correction(StrongTables& tables, const Board& board, int depth, int score, int eval) {
    const int weight = std::clamp(depth + 1, 1, CORRECTION_DEPTH_CAP);
    const int step = std::clamp((score - eval) * CORRECTION_GRAIN * weight / CORRECTION_RATE_SCALE, -CORRECTION_STEP_LIMIT,
                                CORRECTION_STEP_LIMIT);
    const CorrectionEntries e = entries_of(board);
    EvalCorrection& c = tables.correction;
    move_counter(c.pawns[e.side][e.pawns], step);
    move_counter(c.pieces[e.side][0][e.pieces[0]], step);
    move_counter(c.pieces[e.side][1][e.pieces[1]], step);
}
