// The strong search's tables, which each search thread keeps in its value
// (SearchThread::strong): the killers and the ply stack, emptied at the
// start of each search, and the histories, kept from move to move and
// aged. search/strong.h says how the strong search uses them.
#pragma once

#include <cstdint>

#include "moves/move.h"
#include "position/limits.h"
#include "search/strong_eval.h"

// Plies below the root the strong tree keeps per-ply records for: the
// alpha-beta limit, and quiescence past it reads none.
constexpr int STRONG_PLY_LIMIT = ALPHA_BETA_PLY_LIMIT + 8;

// History counters stay within +-HISTORY_BOUND: each update moves a counter
// a share of the way to the bound (bonus - counter * |bonus| / bound).
constexpr int STRONG_HISTORY_BOUND = 16384;

// The static_eval of a node in check, which has none: the bound of every
// window (INFINITE_SCORE), which no evaluation reaches.
constexpr int NO_EVAL_SCORE = 32000;

// The evaluations of positions met before, by key: a position comes up
// again and again, through transpositions, the searches again after a
// reduction or a null window, and the next iteration. Entry
// key % EVAL_CACHE_ENTRIES holds the last one stored there; 32,768 entries
// of 16 bytes, 512 kB, keep most of a search's recent evaluations.
constexpr int EVAL_CACHE_ENTRIES = 1 << 15;
struct EvalCacheEntry {
    uint64_t key;  // the position's key with the variant's folded in; 0 empty
    int32_t eval;  // strong_evaluate of the position
};

// The corrections of the static evaluation: what the searches of
// positions found above or below their evaluation, learnt by the side to
// move for a key of the pawns of both sides (pawns) and for a key of each
// side's other pieces (pieces[side to move][whose]). A counter holds
// 1/CORRECTION_GRAIN centipawns within +-CORRECTION_LIMIT (64 centipawns);
// the correction is half the pawns' counter plus a quarter of each pieces'
// counter, so it stays within the same bound. 16,384 entries a key keep
// apart the structures of a game and its searches; the three tables take
// 192 kB.
constexpr int CORRECTION_BITS = 14;
constexpr int CORRECTION_ENTRIES = 1 << CORRECTION_BITS;
constexpr int CORRECTION_GRAIN = 256;
constexpr int CORRECTION_LIMIT = 64 * CORRECTION_GRAIN;
struct EvalCorrection {
    int16_t pawns[2][CORRECTION_ENTRIES];
    int16_t pieces[2][2][CORRECTION_ENTRIES];
};

// What the tree keeps for each ply of the path.
struct StrongPly {
    int static_eval;       // the evaluation of the node (side to move's view); NO_EVAL_SCORE in check
    uint8_t moved_piece;   // the piece code of the move made from this node, EMPTY for a null move
    uint8_t moved_to;      // its destination
    Move move;             // the move made from this node, NO_MOVE for a null move
    Move killers[2];       // quiet moves that cut off at this ply, newest first
    Move excluded;         // the move a search of this node leaves out (the singular test), else NO_MOVE
};

struct StrongTables {
    // history[side][from * 64 + to]: how often a quiet move has cut off.
    int16_t history[2][4096];
    // counter_move[piece][to]: the quiet reply that refuted the move of
    // piece to to.
    Move counter_move[PIECE_CODES][64];
    // continuation[p1][t1][p2][t2]: how good the quiet move of p2 to t2 has
    // been after the move of p1 to t1, one or two plies before.
    int16_t continuation[PIECE_CODES][64][PIECE_CODES][64];
    // capture_history[piece][to][victim kind]: how often the capture of
    // that victim by piece on to has cut off.
    int16_t capture_history[PIECE_CODES][64][PIECE_KINDS];
    // stack[d + 2]: ply d below the root; the two entries before the root
    // stand for moves that were not made.
    StrongPly stack[STRONG_PLY_LIMIT + 4];
    // Kept from move to move like the histories, emptied with the tables.
    EvalCorrection correction;

    EvalCacheEntry eval_cache[EVAL_CACHE_ENTRIES];
    PawnCache pawn_cache;

    // The time manager's view of the iterations (strong_time.cpp).
    Move last_best;
    int last_score;
    int best_changes;  // changes of the best move, in quarters, halved every iteration
    int best_stable;   // iterations in a row that have kept last_best, 0 after a change
};

