#include "shell/time_control.h"

#include <algorithm>

#include "search/search.h"

namespace {

// Sets the three limits of the next search; a negative budget counts as 0,
// and least_ms is kept within 0 and the budget.
void set_limits(int64_t budget_ms, int64_t least_ms) {
    time_budget = std::max<int64_t>(budget_ms, 0);
    hard_time_limit = time_budget;
    least_search_time = std::clamp<int64_t>(least_ms, 0, time_budget);
}

}  // namespace

void budget_from_clock(int64_t clock_ms, int64_t increment_ms, int moves_to_go) {
    const int moves = moves_to_go > 0 ? std::min(moves_to_go, CLOCK_MOVES) : CLOCK_MOVES;
    const int64_t share = clock_ms / moves + std::max<int64_t>(increment_ms, 0);
    set_limits(std::min(share, clock_ms / CLOCK_SHARE) - MOVE_OVERHEAD_MS, 0);
}

void budget_from_move_time(int64_t move_ms) {
    set_limits(move_ms - MOVE_OVERHEAD_MS, move_ms / MOVE_TIME_SHARE);
}

int clock_moves_to_go(int moves_per_session, int moves_made) {
    if (moves_per_session <= 0) return 0;
    return moves_per_session - std::max(moves_made, 0) % moves_per_session;
}
