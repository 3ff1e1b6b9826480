// What the strong search adds to the shared root: each thread's tables,
// their start, and the score of a root move with its mates counted as the
// root counts them.
#include <algorithm>
#include <cstring>

#include "search/strong.h"
#include "search/strong_eval.h"

namespace {

constexpr int HISTORY_AGE_SHIFT = 1;  // the histories halve from search to search

// A mate score of the tree, from the root side's view, counted by plies
// from the root, as the root counts it: by moves (search/search.h).
int to_root_count(int score) {
    if (score > MATE_BOUND) {
        const int moves = (MATE_SCORE - score + 1) / 2;
        return MATE_SCORE - moves + 1;
    }
    if (score < -MATE_BOUND) {
        const int moves = (MATE_SCORE + score + 1) / 2;
        return -(MATE_SCORE - moves + 1);
    }
    return score;
}

// The inverse for the bounds of a window: a mate in n moves is 2n - 1
// plies away, being mated on the opponent's n-th move 2n plies.
int to_tree_count(int score) {
    int tree = score;
    if (score > MATE_BOUND) tree = MATE_SCORE - (2 * (MATE_SCORE - score + 1) - 1);
    if (score < -MATE_BOUND) tree = -(MATE_SCORE - 2 * (MATE_SCORE + score + 1));
    return std::clamp(tree, -INFINITE_SCORE, INFINITE_SCORE);
}

}  // namespace

void clear_strong_tables(StrongTables& tables) { std::memset(&tables, 0, sizeof tables); }

void start_strong_search(SearchThread& thread) {
    StrongTables& tables = thread.strong;
    fill_strong_placement(thread.board);
    for (auto& side : tables.history)
        for (int16_t& counter : side) counter = int16_t(counter >> HISTORY_AGE_SHIFT);
    for (auto& piece : tables.capture_history)
        for (auto& square : piece)
            for (int16_t& counter : square) counter = int16_t(counter >> HISTORY_AGE_SHIFT);
    for (StrongPly& record : tables.stack) record = {NO_EVAL_SCORE, EMPTY, 0, NO_MOVE, {NO_MOVE, NO_MOVE}, NO_MOVE};
    tables.stack[2].static_eval = thread.board.side_in_check() ? NO_EVAL_SCORE : corrected_evaluate(tables, thread.board);
    tables.last_best = NO_MOVE;
    tables.last_score = 0;
    tables.best_changes = 0;
    tables.best_stable = 0;
}

int strong_root_move(SearchThread& thread, Move move, int depth, int alpha, int beta) {
    StrongPly& root = thread.strong.stack[2];
    root.move = move;
    root.moved_piece = thread.board.position.board[move_to(move)];
    root.moved_to = uint8_t(move_to(move));
    const bool open_window = beta - alpha > 1;
    const int score = -strong_search(thread, depth - 1, -to_tree_count(beta), -to_tree_count(alpha), !open_window);
    return to_root_count(score);
}

void widen_strong_window(int score, bool first_move, int& alpha, int& beta, int& widening) {
    if (score >= beta)
        beta = first_move ? std::min(score + widening, INFINITE_SCORE) : INFINITE_SCORE;
    else
        alpha = std::max(score - widening, -INFINITE_SCORE);
    // From twice the bound on every widening opens its side fully, so the
    // doubling stops there instead of overflowing.
    widening = std::min(widening, INFINITE_SCORE) * 2;
}
