// The strong search: a second search beside the classic one, chosen per
// search by SearchLimits::style. It runs under the classic root
// (search/root.cpp), which keeps the iterations, the lines, the time
// checks and the hooks for both; below the root it has a tree of its own:
// principal variation search over the sized transposition table, null
// move, singular extensions, late-move reductions, pruning by static
// exchange and by the static evaluation (strong_evaluate), and its own
// move ordering.
//
// Scores inside the strong tree count mates by plies from the root: a side
// mated d plies below the root scores -(MATE_SCORE - d). The root converts
// them to the classic count by moves (search/search.h) as they come up, and
// the table keeps them counted from the node that stored them.
//
// Each search thread keeps its StrongTables (search/strong_tables.h) in
// its value; every function of the tree takes the thread.
#pragma once

#include <cstdint>

#include "moves/move.h"
#include "search/search.h"
#include "search/strong_eval.h"
#include "search/strong_tables.h"

static_assert(NO_EVAL_SCORE == INFINITE_SCORE, "no evaluation reaches the bound of the windows");

// A new search begins at the thread's root: the board's placement values
// are filled (fill_strong_placement), the killers and the ply stack
// emptied, the histories aged.
void start_strong_search(SearchThread& thread);
// Every table emptied, as the bench and the tests start each position.
void clear_strong_tables(StrongTables& tables);

// The score of one root move, move, just made: searched to depth - 1 in
// the window (alpha, beta) with the root side's scores counted as the
// classic root counts them.
int strong_root_move(SearchThread& thread, Move move, int depth, int alpha, int beta);

// The root's window (alpha, beta) failed with score: a fail high of the
// first root move raises beta by widening past the score, a fail high of
// another (a null window) opens beta fully, a fail low lowers alpha by
// widening; widening doubles each time.
void widen_strong_window(int score, bool first_move, int& alpha, int& beta, int& widening);

// Fail-soft principal variation search of the thread's board, depth
// plies (0 or less: quiescence), in the window (alpha, beta); cut_node
// tells that a cutoff is expected.
int strong_search(SearchThread& thread, int depth, int alpha, int beta, bool cut_node);
int strong_quiescence(SearchThread& thread, int alpha, int beta);

// strong_evaluate(board), from the thread's cache when the position has
// been evaluated there before. The evaluation reads the piece sets, the
// side to move and the variant, which the key holds with its salt: the
// same board under Knightmate's rules is another position.
constexpr uint64_t KNIGHTMATE_EVAL_SALT = 0x6A09E667F3BCC909ULL;
inline int cached_evaluate(StrongTables& tables, const Board& board) {
    const uint64_t key = board.kept_wide_hash() ^ (knightmate ? KNIGHTMATE_EVAL_SALT : 0);
    EvalCacheEntry& entry = tables.eval_cache[key % EVAL_CACHE_ENTRIES];
    if (entry.key != key || key == 0) {  // 0 marks an empty entry
        entry.key = key;
        entry.eval = strong_evaluate(board, tables.pawn_cache);
    }
    return entry.eval;
}

// The static evaluation corrected by what the thread's searches found of
// positions with the same pawns and the same pieces (search/strong_tables.h):
// cached_evaluate plus eval_correction, short of the mate scores.
int corrected_evaluate(StrongTables& tables, const Board& board);
// The correction in centipawns the tables hold for board, within
// +-CORRECTION_LIMIT / CORRECTION_GRAIN.
int eval_correction(const StrongTables& tables, const Board& board);
// A search of depth plies from board found score (no mate) where its
// corrected evaluation was eval: the corrections move towards the
// difference, the further the deeper the search.
void record_correction(StrongTables& tables, const Board& board, int depth, int score, int eval);

// Static exchange evaluation of move in the board's position: what the
// mover wins (or loses, below 0) on its target square if both sides go on
// capturing there with their least valuable piece, each free to stop.
int static_exchange(const Board& board, Move move);
// Whether static_exchange(move) >= threshold, without the full sequence.
bool exchange_at_least(const Board& board, Move move, int threshold);
// The same, given the squares the side not to move attacks in the board's
// position (its attacked map), which answer most moves to a square that
// side does not reach.
bool exchange_at_least(const Board& board, Move move, int threshold, uint64_t other_side_attacks);

// ---------------------------------------------------------------------------
// Time. Under a clock the strong search plays by a budget of its own: an
// even share of the clock left plus the increment (strong
// budget_from_clock in shell/time_control.cpp), with a hard limit a few
// budgets long. Between iterations it stops once it has spent a part of
// the budget scaled by how unsettled the search is: more when the best
// move has changed in the last iterations, when the score has dropped and
// when the best move's subtree took a small part of the iteration's nodes;
// less when the best move has stood for several iterations.

// A completed iteration as the clock sees it: its depth, best move and
// score, the nodes of the best move's subtree and of the whole iteration,
// and the time used since the start of the move.
struct StrongIteration {
    int depth = 0;
    Move best = NO_MOVE;
    int score = 0;
    uint32_t best_nodes = 0;
    uint32_t nodes = 0;
    int64_t used_ms = 0;
};

// True when deepening should end after the iteration; the tables keep
// what the next call compares with.
bool strong_deepening_ends(StrongTables& tables, const SearchLimits& limits, const StrongIteration& iteration);
