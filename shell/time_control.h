// Time control: the time limits of the next search, from the clock or from
// a fixed time per move: its budget (no iteration is started that would
// probably end past it), its hard limit (the search stops inside the tree
// once it is passed) and the least time (before it the search does not stop
// early to save time), in milliseconds from the start of the move.
//
// A move costs the GUI's clock more than its search: the lines before it,
// the clearing of the tables and the pipe both ways. MOVE_OVERHEAD_MS is
// kept back from every move for that.
//
// Clock mode: a move may use an even share of the clock over the moves to
// the next time control (CLOCK_MOVES when there is none) plus the
// increment, but never more than a quarter of what is left, so that no
// clock runs out even without an increment. The hard limit is the budget
// itself: a move never takes longer than its budget.
//
// Per-move mode: a move may use the whole move time less the overhead, and
// the search does not stop early to save time before half of it is gone,
// since time not used is lost.
#pragma once

#include <cstdint>

#include "search/search.h"

constexpr int64_t MOVE_OVERHEAD_MS = 50;  // kept back from every move for the GUI, the pipe and the tables
constexpr int CLOCK_MOVES = 30;           // moves the clock is shared over without a time control
constexpr int CLOCK_SHARE = 4;            // a move never takes more than a quarter of the clock
constexpr int MOVE_TIME_SHARE = 2;        // per move, no early stop before half of the move time

struct TimeLimits {
    int64_t budget_ms = NO_TIME_LIMIT;
    int64_t hard_ms = NO_TIME_LIMIT;
    int64_t least_ms = 0;
};

// Clock mode: clock_ms left on the engine's clock, increment_ms added after
// each move, moves_to_go moves to the next time control (0: none). When
// the game's next move plays the strong search (game_search_style in
// shell/strength.h), strong_budget_from_clock.
[[nodiscard]] TimeLimits budget_from_clock(int64_t clock_ms, int64_t increment_ms, int moves_to_go);

// The strong search's clock: a budget of an even share of the clock over
// STRONG_CLOCK_MOVES moves (or the moves to go) plus the increment, never
// more than a quarter of the clock, and a hard limit of
// STRONG_HARD_BUDGETS budgets but never more than a third of the clock;
// the search itself decides within them when to stop (search/strong.h).
// Early moves, with most of the clock left, take the larger shares, and
// the clock settles where its share of it is about the overhead, so that a
// game with an increment ends with a little time left.
constexpr int STRONG_CLOCK_MOVES = 22;
constexpr int STRONG_HARD_BUDGETS = 4;
constexpr int STRONG_HARD_SHARE = 3;
[[nodiscard]] TimeLimits strong_budget_from_clock(int64_t clock_ms, int64_t increment_ms, int moves_to_go);
// A fixed time per move of move_ms.
[[nodiscard]] TimeLimits budget_from_move_time(int64_t move_ms);
// The search limits of a move: depth plies within the time limits, which
// count from origin_ms (NO_TIME_ORIGIN: the search's own start), by the
// search the Search option chose (a level may change it, limit_to_level).
SearchLimits move_search_limits(int depth, const TimeLimits& time, int64_t origin_ms);

// The moves to play before the clock is filled again, this one included,
// when it is filled every session_moves moves and moves_made of them
// have been played; 0 when it is never filled (session_moves 0 or
// below).
int clock_moves_to_go(int session_moves, int moves_made);
