// A weaker player's move: the choice among the root moves an iteration
// scored within its margin, and the mate in one no level overlooks.
#include <algorithm>

#include "search/search.h"

namespace {

// The margin in force when the best move scores best: the whole margin
// from 0 up, a quarter from -CHOICE_LOSING down, linear between.
int margin_for(int best, int margin) {
    if (best >= 0) return margin;
    const int loss = std::min(-best, CHOICE_LOSING);
    return margin - (margin - margin / 4) * loss / CHOICE_LOSING;
}

}  // namespace

Move choose_root_move(const ScoredMove* scored, int count, int lines, int margin, uint32_t random) {
    ScoredMove best[CHOICE_LIMIT];
    count = std::clamp(count, 0, CHOICE_LIMIT);
    if (count == 0) return NO_MOVE;
    std::copy(scored, scored + count, best);
    // Best first; equal scores keep their order.
    std::stable_sort(best, best + count, [](const ScoredMove& a, const ScoredMove& b) { return a.score > b.score; });
    if (is_mate_score(best[0].score) || lines <= 1 || margin <= 0) return best[0].move;
    margin = std::min(margin, CHOICE_MARGIN_LIMIT);
    const int in_force = margin_for(best[0].score, margin);
    uint32_t weight[CHOICE_LIMIT];
    uint32_t total = 0;
    int candidates = 0;
    for (int i = 0; i < count && i < lines; i++) {
        const int loss = best[0].score - best[i].score;
        if (loss > in_force || is_mate_score(best[i].score)) break;
        const uint32_t closeness = uint32_t(in_force + 1 - loss);
        weight[i] = closeness * closeness;
        total += weight[i];
        candidates++;
    }
    uint32_t draw = random % total;
    for (int i = 0; i < candidates; i++) {
        if (draw < weight[i]) return best[i].move;
        draw -= weight[i];
    }
    return best[0].move;
}

Move find_mate_in_one(Board& board, MoveStack& moves) {
    const int base = moves.move_top;
    generate_moves(board, moves, 0);
    Move mate = NO_MOVE;
    for (int i = base; i < moves.move_top && mate == NO_MOVE; i++) {
        const Move move = moves.move_stack[i].move;
        board.make_move(move);
        board.compute_attacks();
        if (!board.mover_in_check() && board.side_in_check() && !has_legal_move(board, moves)) mate = move;
        board.unmake_move();
    }
    moves.move_top = base;
    return mate;
}
