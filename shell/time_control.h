// Time control: the limits of the next search, from the clock or from a
// fixed time per move. Both set time_budget (no iteration is started that
// would probably end past it) and hard_time_limit (the search stops inside
// the tree once it is passed), in milliseconds from the search's start.
#pragma once

#include <cstdint>

// Clock mode: clock_ms left on the engine's clock, increment_ms added after
// each move, moves_to_go moves to the next time control (0: none).
void budget_from_clock(int64_t clock_ms, int64_t increment_ms, int moves_to_go);
// A fixed time per move of move_ms.
void budget_from_move_time(int64_t move_ms);
