// When the strong search stops deepening under a clock: once it has spent
// a part of its budget, the part growing while the best move changes and
// when the score falls from one iteration to the next.
#include <algorithm>

#include "search/strong.h"

namespace {

// An iteration ends the search once this share of the scaled budget is
// spent: the next one would most likely take the rest and more.
constexpr double SPENT_SHARE = 0.55;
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

}  // namespace

bool strong_deepening_ends(StrongTables& tables, const SearchLimits& limits, int depth, Move best, int score,
                           int64_t used_ms) {
    tables.best_changes /= 2;
    if (tables.last_best != NO_MOVE && best != tables.last_best) tables.best_changes += CHANGE_WEIGHT;
    const int fall = depth > 1 && !is_mate_score(score) ? tables.last_score - score : 0;
    tables.last_best = best;
    tables.last_score = score;
    if (used_ms < limits.least_ms) return false;
    const double change_scale = std::min(1.0 + CHANGE_SCALE * tables.best_changes, MOST_CHANGE_SCALE);
    const double fall_scale = std::clamp(1.0 + 0.5 * fall / FALL_STEP, 1.0, FALL_SCALE_LIMIT);
    const double target = std::min(double(limits.budget_ms) * change_scale * fall_scale, double(limits.hard_ms));
    return double(used_ms) >= target * SPENT_SHARE;
}
