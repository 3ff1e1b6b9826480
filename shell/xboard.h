// The xboard/winboard protocol, version 2: its handlers in the command table
// of the console (shell/console.h), listening while the engine thinks, and
// analysis mode.
//
// Several handlers act only when the whole line is exactly their text: no
// blanks around it, no carriage return.
#pragma once

#include "search/search.h"

// ---------------------------------------------------------------------------
// The thinking line of xboard: the console's, with mates written as the
// protocol has them, 100000 + N for a mate in N moves and -100000 - N for
// being mated in N.
int xboard_score(int score);
void print_xboard_thinking(const Iteration& report);

// ---------------------------------------------------------------------------
// The handlers.
void cmd_xboard(const char* line);
void cmd_st(const char* line);
void cmd_time(const char* line);
void cmd_otim(const char* line);
void cmd_level(const char* line);
void cmd_protover(const char* line);
void cmd_post(const char* line);
void cmd_nopost(const char* line);
void cmd_ping(const char* line);
void cmd_result(const char* line);
void cmd_variant(const char* line);
void cmd_accepted(const char* line);
void cmd_rejected(const char* line);
void cmd_move_now(const char* line);
void cmd_nothing(const char* line);
// "option NAME=VALUE": the options the features announce.
void cmd_option(const char* line);
// "exclude MOVE", "exclude all", "include MOVE", "include all": the root
// moves an analysis leaves out, until the position changes.
void cmd_exclude(const char* line);
void cmd_include(const char* line);

// ---------------------------------------------------------------------------
// Listening while the engine thinks (protocol mode): the search's poll hook
// reads the lines that arrive, acts at once on those that concern the
// search under way, and leaves the others queued, in order, for the
// command loop.
//
// A queued line is judged as the loop will read it: cut to LINE_LIMIT
// characters, its first word looked up in the command table. Lines are
// taken oldest first; a line that stops the search for the loop ends the
// listening, since the lines after it belong to what comes after it.

// The listener of a game search in xboard mode, installed by `xboard`:
// `quit` leaves at once, `?` plays the best move found so far, new, force,
// result, setboard, fen, undo, remove, white, black, variant and edit stop
// the search without a move; every other line waits for the search's end.
void listen_to_xboard();

// The listener of an analysis: `quit` leaves, `.` prints the status line,
// and the lines that neither change the position nor start anything (post,
// nopost, ping, ?, hard, easy, otim, random, computer, memory, accepted,
// rejected) are run at once; any other line stops the analysis and goes to
// the command loop.
void listen_while_analyzing();

// ---------------------------------------------------------------------------
// Analysis mode, under a GUI only: `analyze` (after `xboard`) makes the
// engine think about the side to move without end and without playing.
// Every completed iteration prints one thinking line. A line that changes
// the position (a move, undo, new, setboard) stops the analysis; once the
// lines that have arrived are handled, the analysis starts again on the
// position they leave, from empty tables, so that the lines it prints
// depend on the position alone. An analysis that reached the depth cap, or
// a position with one legal move or none, prints what it has and waits.
// `exit` leaves analysis mode with the computer playing no side.

extern bool analysis_mode;  // between `analyze` and `exit`, protocol mode only

// The root moves of the current position that analyses leave out; a
// change of the list starts the analysis of the position again.
void exclude_move(const char* text);
void include_move(const char* text);
void exclude_all_moves();
void include_all_moves();

// `analyze` under a GUI.
void start_analysis();
// `exit` in analysis mode: the computer plays neither side afterwards.
void end_analysis();
// After every line in analysis mode: the computer plays no side, and the
// analysis of the current position runs to depth plies, unless lines
// are waiting to be handled first, input has ended, or the position has
// already been analysed to the end. Returns when a line stops it or when
// it has finished.
void continue_analysis(int depth);
// The answer to `.` during an analysis:
// "stat01: TIME NODES DEPTH MOVESLEFT TOTALMOVES", time in centiseconds,
// the root moves left to search at this depth and the root moves in all.
void print_analysis_status();
