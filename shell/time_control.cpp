#include "shell/time_control.h"

#include <algorithm>

#include "shell/settings.h"
#include "shell/strength.h"

namespace {

// The three limits of a search; a negative budget counts as 0, and least_ms
// is kept within 0 and the budget.
TimeLimits limits_of(int64_t budget_ms, int64_t least_ms) {
    TimeLimits limits;
    limits.budget_ms = std::max<int64_t>(budget_ms, 0);
    limits.hard_ms = limits.budget_ms;
    limits.least_ms = std::clamp<int64_t>(least_ms, 0, limits.budget_ms);
    return limits;
}

}  // namespace

TimeLimits budget_from_clock(int64_t clock_ms, int64_t increment_ms, int moves_to_go) {
    if (game_search_style() == SEARCH_STRONG) return strong_budget_from_clock(clock_ms, increment_ms, moves_to_go);
    const int moves = moves_to_go > 0 ? std::min(moves_to_go, CLOCK_MOVES) : CLOCK_MOVES;
    const int64_t share = clock_ms / moves + std::max<int64_t>(increment_ms, 0);
    return limits_of(std::min(share, clock_ms / CLOCK_SHARE) - MOVE_OVERHEAD_MS, 0);
}

TimeLimits strong_budget_from_clock(int64_t clock_ms, int64_t increment_ms, int moves_to_go) {
    const int moves = moves_to_go > 0 ? std::min(moves_to_go, STRONG_CLOCK_MOVES) : STRONG_CLOCK_MOVES;
    const int64_t increment = std::max<int64_t>(increment_ms, 0);
    const int64_t share = std::min(clock_ms / moves + increment, clock_ms / CLOCK_SHARE);
    TimeLimits limits;
    limits.budget_ms = std::max<int64_t>(share - MOVE_OVERHEAD_MS, 0);
    limits.hard_ms = std::max<int64_t>(std::min(share * STRONG_HARD_BUDGETS, clock_ms / STRONG_HARD_SHARE) - MOVE_OVERHEAD_MS,
                                       limits.budget_ms);
    return limits;
}

TimeLimits budget_from_move_time(int64_t move_ms) {
    // The strong search spends the whole move time: asked for a move in a
    // given time, it has no clock to save for later moves.
    if (game_search_style() == SEARCH_STRONG) return limits_of(move_ms - MOVE_OVERHEAD_MS, move_ms);
    return limits_of(move_ms - MOVE_OVERHEAD_MS, move_ms / MOVE_TIME_SHARE);
}

int clock_moves_to_go(int session_moves, int moves_made) {
    if (session_moves <= 0) return 0;
    return session_moves - std::max(moves_made, 0) % session_moves;
}

SearchLimits move_search_limits(int depth, const TimeLimits& time, int64_t origin_ms) {
    SearchLimits limits;
    limits.style = SearchStyle(search_style);
    limits.depth = depth;
    limits.budget_ms = time.budget_ms;
    limits.hard_ms = time.hard_ms;
    limits.least_ms = time.least_ms;
    limits.origin_ms = origin_ms;
    return limits;
}
