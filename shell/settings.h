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

constexpr int START_MAX_DEPTH = 4;
constexpr int64_t START_TIME_BUDGET = int64_t(1) << 25;  // ms, about 9.3 hours

// One row of the command table. The handler receives the whole input line,
// leading white space and command word included.
struct Command {
    const char* name;  // nullptr in the terminating row
    void (*handler)(const char* line);
    const char* help;
};
constexpr int COMMAND_COUNT = 37;
extern const Command command_table[COMMAND_COUNT + 1];

// The row whose name is the line's first word (exact, case-sensitive), the
// terminating row when no name matches, nullptr when the line has no word.
const Command* find_command(const char* line);

// Reads and runs lines until input ends; returns the exit status.
int command_loop();

// Plays the computer's moves while it has the side to move.
void game_driver();

// The opening book file, read from the working directory.
constexpr char BOOK_FILE[] = "book.txt";
// What every new game does (`new`, `ucinewgame`): new hash keys, the start
// position, the book when load_book is set, and the generator seeded from
// the calendar time.
void start_new_game(bool load_book);
