// The engine shell: start-up, the settings, the command table and loop, the
// command handlers and the game driver that plays the computer's moves.
//
// Settings are single globals that the commands change and the rest of the
// program reads. Those read below the shell live with their readers:
// `knightmate` in position/position.h, `xboard_mode` in moves/move.h,
// `time_budget` and `post_thinking` in search/search.h. The shell is the only layer that knows every other.
#pragma once

#include <cstdint>

#include "book/book.h"
#include "moves/move.h"
#include "position/position.h"
#include "search/search.h"
#include "shell/line.h"

constexpr char VERSION[] = "1.4.5";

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

constexpr int START_MAX_DEPTH = 4;
constexpr int64_t START_TIME_BUDGET = int64_t(1) << 25;  // ms, about 9.3 hours

// One row of the command table. The handler receives the whole input line,
// leading white space and command word included.
struct Command {
    const char* name;  // nullptr in the terminating row
    void (*handler)(const char* line);
    const char* help;  // nullptr for a short form that `help` does not list
};
constexpr int COMMAND_COUNT = 40;
extern const Command command_table[COMMAND_COUNT + 1];

// The row whose name is the line's first word (exact, case-sensitive), the
// terminating row when no name matches, nullptr when the line has no word.
const Command* find_command(const char* line);

// Reads and runs lines until input ends; returns the exit status.
int command_loop();
// Runs one line as the loop does: its handler (`exit` in analysis mode),
// then the game driver while the computer has the side to move, or in
// analysis mode the analysis.
void run_line(const char* line);

// Plays the computer's moves while it has the side to move.
void game_driver();

// The variant chosen last ("normal", "knightmate" or "nocastle"), as
// `variant` names it. The rules read `knightmate` alone: "nocastle" plays
// as "normal" does. The board and the game record say which it is.
extern const char* variant_name;
// The variant in force: Knightmate whenever its rules are on.
const char* variant_in_force();

// ---------------------------------------------------------------------------
// The game record. Its moves are the frames on the undo stack (game_moves,
// position/position.h); beside them the shell notes which sides the
// computer has played and a result once one is announced.
inline constexpr char WHITE_WINS[] = "1-0";
inline constexpr char BLACK_WINS[] = "0-1";
inline constexpr char DRAWN_GAME[] = "1/2-1/2";
inline constexpr char GAME_GOES_ON[] = "*";

// A game begins (`new`, a set-up position, `white`, `black`): no side
// played yet, no result.
void start_game_record();
// The computer is about to play a move for the side to move.
void note_computer_move();
// A result is announced at the current ply (game over, resignation,
// `result`). The first one stands while the game keeps that ply.
void note_result(const char* result);
// The text after "result" names the result (one of the four above), as an
// interface sends it: "result 1-0 {White mates}".
void note_result_line(const char* line);
// `undo` went back below the ply of the result: the game goes on again.
void forget_later_result();
// The computer plays the side now or has played it in this game.
bool computer_in_game(int side);
// The announced result, or else what the position says: mate, stalemate,
// or GAME_GOES_ON.
const char* game_result();

// Drops the book and empties the slot and history tables: the next search
// starts from nothing, as every search of the game driver does.
void clear_search_tables();

// The opening book file, read from the working directory.
constexpr char BOOK_FILE[] = "book.txt";
// What every new game does (`new`, `ucinewgame`): new hash keys, the start
// position, the book when load_book is set, and the generator seeded from
// the calendar time.
void start_new_game(bool load_book);
