#include "shell/time_control.h"

#include "search/search.h"

namespace {

constexpr int CLOCK_MOVES = 40;  // moves the clock is shared over without a time control

}  // namespace

void budget_from_clock(int64_t clock_ms, int64_t increment_ms, int moves_to_go) {
    const int moves = moves_to_go > 0 ? moves_to_go : CLOCK_MOVES;
    time_budget = clock_ms / moves + increment_ms;
    hard_time_limit = time_budget;
}

void budget_from_move_time(int64_t move_ms) {
    time_budget = move_ms;
    hard_time_limit = move_ms;
}
