// The UCI front end, the third beside the console and xboard. The console
// hands over to it on a line whose first word is `uci`; from then on every
// line is a UCI command, read whole (up to INPUT_LINE_SIZE - 1 characters),
// and everything printed is UCI: no prompt, and messages go out as
// "info string ...".
//
// It works on the same position, search and book as the other front ends.
// The GUI's position is kept as the text it was set up from (a FEN or the
// start position) and the moves played from it, so that a `position` that
// fails half-way, new hash keys or a book load can set the last good one up
// again. Every `go` searches like a computer move of the game driver: the
// books first (with OwnBook, within BookDepth: the .bin book, then the text
// book), else cleared tables and iterative deepening. The .bin book is
// asked at every `go`, since each names its position anew.
#pragma once

#include <string_view>

#include "moves/move.h"
#include "search/search.h"

// Runs the UCI session from the `uci` line on, until input ends or `quit`;
// returns the exit status.
int uci_loop();
// Starts the session: the defaults the options announce, the search's
// listener and thinking-line printer, and the answer to `uci`. The console's
// prompt has no line end: it is ended first.
void start_uci_session();
// Acts on one UCI line outside a search (the loop's dispatch; the fuzz
// targets call it too).
void uci_line(const char* line);
// The next line for the loop, into line (INPUT_LINE_SIZE bytes): the line
// the wait after `go infinite` kept back, else the next line of input; a
// line too long is answered and skipped. Returns false when input has
// ended (status EXIT_SUCCESS) or reading failed (EXIT_FAILURE).
bool uci_next_line(char* line, int& status);

// The listener of a UCI search: answers isready at once, stops on stop;
// see WhileSearching for the other lines (quit among them).
void listen_to_uci();

// ---------------------------------------------------------------------------
// Shared by the files of the front end.

// The next word at p after blanks, and p moved past it; empty at the end.
std::string_view next_word(const char*& p);
// Words equal, ignoring the case of ASCII letters.
bool same_word(std::string_view a, std::string_view b);

// The commands of UCI. While a search runs, those that ACT_AT_ONCE run from
// the listener; one that NEEDS_IDLE waits for the search to end, and stands
// for `stop` after `go infinite` (a GUI must send `stop` first; the engine
// would otherwise wait for ever); any other line waits for the search too.
enum WhileSearching { ACTS_AT_ONCE, NEEDS_IDLE };
struct UciCommand {
    const char* name;
    void (*handler)(const char* args);  // args: the line after the command word
    int while_searching;                // a WhileSearching
};
// The command the line's first word names, nullptr for none (and for a
// blank line); *args receives the rest of the line.
const UciCommand* find_uci_command(const char* line, const char** args);
// A line read while the engine waited for `stop`, to be run by the loop
// once the best move has been given.
void run_after_go(const char* line);
// Answers a line longer than INPUT_LINE_SIZE - 1 characters.
void report_cut_line();

// Options of UCI alone, as setoption left them (shell/options.h has the
// table). BookFile, BookDepth and MultiPV are the game layer's
// book_file_name, book_depth and multi_pv (shell/game.h, shell/settings.h).
extern int uci_own_book;   // OwnBook, 0 or 1: the books answer `go` while they can
extern int uci_ponder;     // Ponder, 0 or 1: the GUI may ponder; every best move names the reply expected
extern int uci_chess960;   // UCI_Chess960, 0 or 1: castling by the rooks' files, as the king taking its rook
extern bool uci_book_due;  // the book is (re)read before the next search

// The position commands (shell/uci_position.cpp).
void uci_position(const char* args);
// Sets up the last good position again (after new keys, a book load, a
// failed `position`).
void restore_uci_position();
// Makes the start position the last good one and sets it up.
void reset_uci_position();
// The legal move of the current position that the UCI text names
// ("e2e4", "e7e8q", in Knightmate "e7e8m"), or NO_MOVE.
Move parse_uci_move(std::string_view text);

// Searching (shell/uci_go.cpp).
void uci_go(const char* args);
// `stop`: a search, or the wait after `go infinite`, gives its move now.
void uci_stop(const char* args);
// `ponderhit`: the `go ponder` under way becomes a search under that `go`'s
// limits, counted from now; its time so far is free. Ignored without one.
void uci_ponderhit(const char* args);
// Reads the text book when it is due, OwnBook is on, the variant allows it
// and text_book_wanted.
void load_book_if_due();
// The text book goes with OwnBook unless a BookFile names a .bin book and
// the program was not started with "-book" last.
bool text_book_wanted();
// The thinking line of UCI: "info depth D score cp S|mate N time T nodes N
// nps R pv ...", one for each line of an iteration with several, each with
// "multipv K" after the depth. Once the search has run
// UCI_DETAIL_MS, "seldepth S" follows the depth and "hashfull H" the nps.
void print_uci_thinking(const Iteration& report);
// "info depth D currmove M currmovenumber K" as the root starts each move,
// once the search has run UCI_DETAIL_MS.
void print_uci_root_move(const RootMoveReport& report);
constexpr int64_t UCI_DETAIL_MS = 1000;
// The hooks of a UCI search: its info lines and its listener.
constexpr SearchHooks UCI_SEARCH_HOOKS = {print_uci_thinking, listen_to_uci, nullptr, print_uci_root_move};
// The hooks `go` searches with: UCI_SEARCH_HOOKS, unless a test puts its
// own in.
extern SearchHooks uci_search_hooks;
