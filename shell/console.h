// The console: the command table and the loop that reads and dispatches
// lines, the command handlers, and the thinking line. Under xboard the same
// table and loop serve the protocol (shell/xboard.h adds its handlers).
// Every handler receives the whole input line, leading white space and
// command word included.
#pragma once

#include "search/search.h"

// One row of the command table.
struct Command {
    const char* name;  // nullptr in the terminating row
    void (*handler)(const char* line);
    const char* help;  // nullptr for a short form, or a word only GUIs send, that `help` does not list
};
constexpr int COMMAND_COUNT = 52;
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

// The thinking line of the console: "%i %i %i %i " (depth, score,
// centiseconds, nodes), then with post_thinking the variation (each move
// followed by a blank) and a line end. The last line of a search, and every
// line without post_thinking, is left without its end: the move that
// follows ends it.
void print_thinking_line(const Iteration& report);
// The same line with the score as given (xboard writes mates its own way).
void print_thinking_line(const Iteration& report, int score);
// After a search: ends the line its thinking numbers left open when the
// search was abandoned, since no move follows.
void finish_thinking_lines(const SearchResult& result);
// Ends a thinking line left open for a move when something else follows
// (a result), so that it starts a line of its own.
void end_thinking_line();
// The caller has ended the open thinking line itself ("\nmove ...") or
// starts a search whose lines are its own.
void thinking_line_ended();
// The console's poll: nothing is read while thinking, but an interrupt
// (interrupt_pending) stops the search as `?` would.
void listen_for_interrupt();
// The hooks of the console: its thinking line, an interrupt read while thinking.
constexpr SearchHooks CONSOLE_HOOKS = {print_thinking_line, listen_for_interrupt, finish_thinking_lines};

// The console and the loop.
void cmd_help(const char* line);
void cmd_quit(const char* line);

// Positions and moves.
void cmd_list(const char* line);
void cmd_undo(const char* line);
// Takes back two plies, the opponent's move and the computer's; the
// computer goes on playing the sides it played. With fewer than two plies
// to take back nothing changes.
void cmd_remove(const char* line);
// Board editing is not offered (setboard=1 replaces it): the answer is
// that the command is not legal now.
void cmd_edit(const char* line);
void cmd_fen(const char* line);
void cmd_move(const char* line);
// The line's first word has the shape of a move in a notation the parser
// reads ("e2e4", "e7e8q", "Nbd7", "exd5", "e8=Q", "O-O"), legal or not.
bool looks_like_move(const char* line);

// Showing the position and the game.
void cmd_board(const char* line);
void cmd_pgn(const char* line);
// The static evaluation of the current position, term by term
// (search/eval_report.h): the classic one, then the strong one.
void cmd_eval(const char* line);
struct EvalReport;
void print_evaluation_report(const EvalReport& report);
// The strong evaluation of board as a report (search/strong_eval.h).
struct Board;
void report_strong_terms(const Board& board, EvalReport& report);

// Games and searches.
void cmd_new(const char* line);
void cmd_go(const char* line);
void cmd_test(const char* line);
void cmd_sd(const char* line);
// `elo N` sets the level (held within its range; the top or `off` is full
// strength), `elo` shows it; both answer "elo N" or "elo off".
void cmd_elo(const char* line);
void cmd_search(const char* line);
void cmd_both(const char* line);
void cmd_force(const char* line);
void cmd_white(const char* line);
void cmd_black(const char* line);
void cmd_analyze(const char* line);
