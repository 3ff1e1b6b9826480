// The engine's settings: single globals that the commands change and the
// rest of the program reads. The one read below the shell lives with its
// readers: `knightmate` in position/position.h. What the game layer keeps beside them (the game driver, the
// record, new games, the variants) is in shell/game.h.
#pragma once

#include <cstdint>

#include "moves/move.h"
#include "shell/time_control.h"

// Protocol mode, switched on by `xboard` and never off: the command loop
// prints no prompt, and moves are written in the letters a GUI reads.
extern int xboard_mode;
// How the game layer writes moves: a GUI's letters under xboard.
inline MoveNotation move_notation() { return xboard_mode ? GUI_NOTATION : CONSOLE_NOTATION; }

extern int max_depth;           // plies searched for each computer move
extern int book_enabled;        // 0 in Knightmate: `new` loads no book
extern int book_option;         // the program was started with "-book" last
extern int computer_side[2];    // [0] white, [1] black: played by the computer
extern int clock_centiseconds;  // the engine's clock, from `time` and `level`
extern int increment_seconds;   // increment per move, from `level`
extern int moves_per_session;   // moves per time control, from `level` (0: the clock is never filled again)
extern int move_time_mode;      // 1 after `st` (a fixed time per move), 0 after `level` (a clock)
extern int64_t move_time_ms;    // the time per move `st` gave
extern int depth_from_sd;       // `sd` has set max_depth since the last `new`: `time` keeps it
extern int post_thinking;       // 1: thinking lines carry the principal variation
extern int multi_pv;            // MultiPV: the lines every search shows (the game driver's, an analysis, UCI's `go`)
// The Search option, a SearchStyle: the search of every move played at
// full strength, of analyses, hints and `test`. A level above the classic
// search's top plays the strong search whatever it says (shell/strength.h).
extern int search_style;
// Sets search_style. Strong turns the sized table on at its default size
// when no size has been set, since the strong search keeps its entries
// there (ensure_strong_table).
void choose_search_style(int style);
// The sized table on at its default size unless a size has been set.
void ensure_strong_table();
// The time limits of the computer's next move (and of `test`), as the last
// `st` or `time` set them: no limit until then.
extern TimeLimits move_time_limits;

// The variant chosen last ("normal", "knightmate" or "nocastle"), as
// `variant` names it. The rules read `knightmate` alone: "nocastle" plays
// as "normal" does. The board and the game record say which it is.
extern const char* variant_name;

constexpr int START_MAX_DEPTH = 4;
