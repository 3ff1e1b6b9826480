// The xboard/winboard protocol, version 2: its handlers in the command table
// of the console (shell/console.h), the engine options, listening while the
// engine thinks, and analysis mode.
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
// "exclude MOVE", "exclude all", "include MOVE", "include all": the root
// moves an analysis leaves out, until the position changes.
void cmd_exclude(const char* line);
void cmd_include(const char* line);
void cmd_hard(const char* line);
void cmd_easy(const char* line);

// What a player asks during a game (shell/xboard_requests.cpp).
// `draw`: the opponent offers a draw. Under a GUI the engine accepts with
// "offer draw" when it judges the game drawn (judges_drawn, shell/game.h)
// and otherwise says nothing; at the console it answers "draw declined",
// or ends the game as drawn by agreement.
void cmd_draw(const char* line);
// `draw` during a search: answered at once, from the judgement at the root.
void answer_draw_during_search();
// `hint`: "Hint: MOVE", the move the engine expects from the player: the
// reply its last search expected, else the books' likeliest move, else
// that of a short search; nothing when it has none.
void cmd_hint(const char* line);
// `hint` while pondering: the reply being pondered.
void answer_hint_while_pondering();
// `bk`: the books' moves for the position with their weights, each line
// starting with a blank, an empty line at the end (print_book_moves).
void cmd_bk(const char* line);

// `time` read for the engine's move at ply engine_ply: the clock, and the
// time limits of that move.
void read_engine_clock(const char* line, int engine_ply);

// ---------------------------------------------------------------------------
// Engine options (shell/xboard_options.cpp), read from the table of
// options (shell/options.h).

// `option NAME=VALUE`: sets the option of that name. An unknown name, a
// line without '=' (but for a button) and a value not of the option's kind
// are answered with "Error (unknown option): LINE" or "Error (bad value):
// LINE"; a number beyond the bounds is held to them and said on a line of
// its own ("MultiPV takes a number from 1 to 32: 50 held to 32"); a setting
// that cannot be made goes to report_to_user.
void cmd_option(const char* line);
// memory N: a sized transposition table of N megabytes for the search, the
// option Hash. cores N: N search threads, the option Threads. Answered as
// `option` is, under their own names.
void cmd_memory(const char* line);
void cmd_cores(const char* line);
// One `feature option="NAME CONTROL"` line per option, with its value now.
void print_option_features();
// A message for the user: "tellusererror TEXT" under a GUI, which shows it
// in a window of its own, the plain text at the console.
void report_to_user(const char* text);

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
// `quit` leaves at once, `?` plays the best move found so far, `draw` is
// answered at once (answer_draw_during_search), new, force,
// result, setboard, fen, undo, remove, white, black, variant and edit stop
// the search without a move; every other line waits for the search's end.
void listen_to_xboard();

// ---------------------------------------------------------------------------
// Pondering, under a GUI after `hard`: once the computer has sent its move,
// the reply its variation expects is played on the board and the position
// after it is searched with no time limit while the opponent thinks.
//
// The opponent's move decides. The expected reply (in coordinates or in
// standard notation) is a hit: the reply stays on the board, and the same
// search goes on as the computer's next move, under the limits the last
// `time` gives, counted from when the computer's own move was sent; it
// plays as soon as they allow. Any other move is a miss: the search is
// dropped, the reply taken back, and the move runs as usual. `time`,
// `otim`, `ping`, post, nopost, `draw`, `hint` (the reply pondered on) and
// the lines that change nothing are run at once; `quit` leaves; every other line (new, force, undo, remove,
// setboard, result, easy ...) stops the search without a move and then
// runs from the queue. Nothing is pondered without an expected reply, or
// when the game would be over after it.

extern bool ponder_on;  // between `hard` and `easy`; off at start-up

// After the computer's move, sent at sent_ms on search_clock, with the
// opponent to move: ponders reply when pondering is on and reply is legal.
// Returns true on a hit, with the search's result in played (the reply is
// then on the board); false when nothing was pondered or the ponder ended
// without a move (the reply is then taken back unless it was played).
bool ponder_reply(Move reply, int64_t sent_ms, SearchResult& played);

// The listener of a ponder search: the lines above until the opponent's
// move, then listen_to_xboard's.
void listen_while_pondering();
// What the opponent's move did to the ponder search under way.
enum PonderOutcome { PONDER_WAITS, PONDER_HIT, PONDER_DROPPED };
extern int ponder_outcome;  // a PonderOutcome
// The expected reply as the opponent may write it: "e7e8q", "e8=Q+".
extern char ponder_coordinates[UCI_MOVE_TEXT_SIZE];
extern char ponder_san[SAN_TEXT_SIZE];
// The limits of the computer's move once the reply has come.
extern int64_t ponder_sent_ms;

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
