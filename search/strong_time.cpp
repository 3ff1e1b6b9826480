// When the strong search stops deepening under a clock: once it has spent
// a part of its budget, the part growing while the best move changes, when
// the score falls from one iteration to the next and when the best move
// took few of the iteration's nodes, and shrinking while the best move
// stands.
#include <algorithm>

#include "search/strong.h"

namespace {

// An iteration ends the search once this share of the scaled budget is
// spent: the next one would most likely take the rest and more.
constexpr double SPENT_SHARE = 0.7;
// Each change of the best move adds this to best_changes (in quarters);
// best_changes halves every iteration, and every quarter scales the budget
// by 1/8 more.
constexpr int CHANGE_WEIGHT = 8;
constexpr double CHANGE_SCALE = 0.125;
constexpr double MOST_CHANGE_SCALE = 2.0;
// A score lower than the last iteration's by this many centipawns scales
// the budget by one half more, up to FALL_SCALE_LIMIT.
constexpr double FALL_STEP = 100.0;
constexpr double FALL_SCALE_LIMIT = 1.6;
// The budget's scale after best_stable iterations that kept the best move:
// a move that has stood through the last few iterations will most likely
// stand through the next one too.
constexpr double STABLE_SCALES[] = {1.0, 1.0, 0.95, 0.9, 0.85, 0.8};
constexpr int STABLE_LIMIT = int(sizeof STABLE_SCALES / sizeof STABLE_SCALES[0]) - 1;
// The budget's scale by the share of the iteration's nodes that the best
// move's subtree took: NODE_SCALE_BASE when it took them all, NODE_SCALE_SLOPE
// more for every part of them the other moves took. A best move that
// needed most of the work is well ahead; one the others outweigh is
// threatened by them.
constexpr double NODE_SCALE_BASE = 0.7;
constexpr double NODE_SCALE_SLOPE = 1.0;

}  // namespace

bool strong_deepening_ends(StrongTables& tables, const SearchLimits& limits, const StrongIteration& iteration) {
    tables.best_changes /= 2;
    const bool changed = tables.last_best != NO_MOVE && iteration.best != tables.last_best;
    if (changed) tables.best_changes += CHANGE_WEIGHT;
    tables.best_stable = changed || tables.last_best == NO_MOVE ? 0 : std::min(tables.best_stable + 1, STABLE_LIMIT);
    const int fall = iteration.depth > 1 && !is_mate_score(iteration.score) ? tables.last_score - iteration.score : 0;
    tables.last_best = iteration.best;
    tables.last_score = iteration.score;
    if (iteration.used_ms < limits.least_ms) return false;
    const double change_scale = std::min(1.0 + CHANGE_SCALE * tables.best_changes, MOST_CHANGE_SCALE);
    const double fall_scale = std::clamp(1.0 + 0.5 * fall / FALL_STEP, 1.0, FALL_SCALE_LIMIT);
    const double stable_scale = STABLE_SCALES[tables.best_stable];
    const double best_share =
        iteration.nodes > 0 ? std::min(double(iteration.best_nodes) / double(iteration.nodes), 1.0) : 1.0;
    const double node_scale = NODE_SCALE_BASE + NODE_SCALE_SLOPE * (1.0 - best_share);
    const double scale = change_scale * fall_scale * stable_scale * node_scale;
    const double target = std::min(double(limits.budget_ms) * scale, double(limits.hard_ms));
    return double(iteration.used_ms) >= target * SPENT_SHARE;
}
