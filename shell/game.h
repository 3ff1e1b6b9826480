// The game layer under the three front ends (the console, xboard and UCI):
// the version and the variants, new games, the hand-over of the shared
// table from the book to the search, the books beside the search, the game
// driver that plays the computer's moves, and the game record. The input queue (shell/input.h),
// the lines (shell/line.h) and the time control (shell/time_control.h)
// belong to it too.
#pragma once

#include <csignal>

#include "book/book.h"
#include "book/polyglot.h"
#include "moves/move.h"
#include "position/position.h"
#include "search/search.h"
#include "shell/line.h"
#include "shell/settings.h"

constexpr char VERSION[] = "1.4.5";

// ---------------------------------------------------------------------------
// The game's position, and the stack its moves are generated on, with the
// history counters every search of the game starts from and leaves its
// own in (run_search). Only the game layer and the front ends change them;
// a search works on a copy of the board.
extern Board game_board;
extern MoveStack game_stack;

// ---------------------------------------------------------------------------
// Variants: the name xboard and the console give each, the name of UCI's
// UCI_Variant, whether Knightmate's rules are in force and whether
// Chess960's castling is, in the order xboard's feature lists them.
// NORMAL_VARIANT is the game a session starts with. UCI sets Chess960 by
// its option UCI_Chess960, so fischerandom has no UCI_Variant name; the
// console also knows it as chess960.
struct Variant {
    const char* name;      // "normal", "knightmate", "nocastle", "fischerandom"
    const char* uci_name;  // "chess", "knightmate", "nocastle"; nullptr: not a UCI_Variant
    int knightmate;
    int chess960;
    const char* other_name;  // a second name `variant` takes, or nullptr
};
inline constexpr Variant VARIANTS[] = {
    {"knightmate", "knightmate", 1, 0, nullptr},
    {"normal", "chess", 0, 0, nullptr},
    {"nocastle", "nocastle", 0, 0, nullptr},
    {"fischerandom", nullptr, 0, 1, "chess960"},
};
inline constexpr const Variant& NORMAL_VARIANT = VARIANTS[1];
// Puts the variant's rules in force for the games that follow: the rules,
// whether `new` loads a book, and variant_name.
void choose_variant(const Variant& variant);
// The variant in force: Knightmate whenever its rules are on, fischerandom
// whenever Chess960's castling is.
const char* variant_in_force();

// A Chess960 game from start position number (0 to 959), or from a random
// one for any other number: the position is set up and its number
// returned.
int set_up_chess960_start(int number);

// ---------------------------------------------------------------------------
// New games and the shared table.

// The opening book file, read from the working directory.
constexpr char BOOK_FILE[] = "book.txt";
// What every new game does (`new`, `ucinewgame`): new hash keys, an empty
// sized table, the start position, the book when load_book is set, and the
// generator seeded from the calendar time.
void start_new_game(bool load_book);
// A generator state of this process alone: the calendar clock to the
// nanosecond mixed with the process id, so that engines started in the
// same second (a tournament's games played side by side) draw differently.
int32_t process_random_state();
// Whether OSTREL_REPEATABLE is set (to anything but ""): a UCI session then
// seeds as the console does (start-up's fixed state, the calendar second at
// each new game), so that a run can be repeated move for move.
bool repeatable_session();
// Under UCI, at the start of the session and at every `ucinewgame`: the
// generator gets process_random_state, unless the session is repeatable.
void seed_session_generator();
// The book and the search share the slot table. Drops the book and empties
// the slot and history tables: the next search starts from nothing, as every
// search of the game driver does. Once the search has a sized table
// (search/sized_table.h), the slot table is the book's alone and is left as
// it is, and the sized table keeps what earlier moves found.
void clear_search_tables();
// Reads the book file into the slot table, the lines played from the
// game's position; a file that cannot be opened is reported in one line and
// leaves no book.
void book_load(const char* name);
// Drops a loaded book and empties the slot table it lived in, so that a
// search does not read book records as table entries (with the classic
// table); the history table and a table the search has filled stay.
void drop_book();

// ---------------------------------------------------------------------------
// The books beside the search. A .bin book (book/polyglot.h), named by
// `-bookfile PATH`, xboard's `option BookFile=PATH` or UCI's BookFile, has
// memory of its own and stays loaded across games; the text book of
// BOOK_FILE lives in the slot table and goes at the first search. Where both
// are loaded the .bin book is asked first and the text book only for a
// position the .bin book cannot answer.
//
// Book play ends after BookDepth plies, counted by `ply`: from the start
// position, or from a set-up position as if it were the start (ply 0 with
// white to move, 1 with black; its move number is not read).

constexpr int BOOK_DEPTH_LIMIT = 1024;  // the largest BookDepth; 0 means no limit
// The longest path of a .bin book, its terminating zero included: what the
// system allows a path.
constexpr int BOOK_PATH_SIZE = 4096;

// The .bin book asked for last (BookFile), "" for none; loaded when it
// could be used (polyglot_count above 0).
extern char book_file_name[BOOK_PATH_SIZE];
// The path `-bookfile` gave, nullptr without it: the default of BookFile.
extern const char* book_file_argument;
// What reading that path reported ("PATH: reason"), "" when it was read,
// none was given or another book has been asked for since; each front end
// reports it once, in its own form.
extern char book_file_report[POLYGLOT_REPORT_SIZE];
// BookDepth: the plies of a game in which the books are asked; 0 no limit.
extern int book_depth;

// Asks for the .bin book at path and loads it; "" drops the book. A book
// that cannot be used leaves none and returns false with "PATH: reason" in
// report (POLYGLOT_REPORT_SIZE bytes); nothing is printed.
bool choose_book_file(const char* path, char* report);
// Whether the books may still answer at the current ply.
bool within_book_depth();
// The book's move for the computer in a game of the console or xboard: the
// .bin book first (at every level), then the text book (at the levels that
// play the book, level_plays_book), each printing its candidates or, for
// the first position of the game that neither answers, an empty line. The
// .bin book, once it has had no answer, is not asked again until the next
// game (start_game_record) or book. NO_MOVE when no book answers.
Move game_book_move();
// A game begins: the .bin book is asked again.
void return_to_book();
// The move of the greatest weight that the .bin book, else the text book,
// holds for the current position, whatever the game's book play (its
// depth, the level, a book left); NO_MOVE when neither holds it.
Move likeliest_book_move();
// The answer to `bk`: one line for each of those moves, " SAN WEIGHT
// (SHARE%)" with its share of the weights, in the order the book lists
// them, or " no book moves"; an empty line ends the list.
void print_book_moves();

// ---------------------------------------------------------------------------
// The game driver.

// The hooks of the front end in force (the console's until `xboard`
// installs those of the xboard side), with which the game driver and
// `test` search.
extern SearchHooks front_end_hooks;
// The score of the last search (the game driver's or `test`'s), from its
// root side; a book move leaves it as it was. 0 at start-up.
extern int last_search_score;
// Runs a search as the front end in force shows it, and notes its score in
// last_search_score unless it was abandoned.
// At the console an interrupt (Ctrl-C) during the search stops it as `?`
// would under a GUI.
SearchResult search_for_game(const SearchLimits& limits);
// Interrupts. The handler only sets interrupt_pending, and only while a
// console search runs (interrupt_armed); the console's poll reads it. At
// the prompt, and in protocol mode, an interrupt changes nothing.
extern volatile std::sig_atomic_t interrupt_armed;
extern volatile std::sig_atomic_t interrupt_pending;
// The ply at which that search started (the root's), -1 before any.
extern int last_search_ply;
// The limits of a computer move whose time counts from origin_ms: max_depth
// under move_time_limits; under a clock a proven mate is played at once,
// and a depth that `sd` set is searched to the end.
SearchLimits game_move_limits(int64_t origin_ms);
// Plays the computer's moves while it has the side to move.
void game_driver();

// ---------------------------------------------------------------------------
// Draws (shell/game_draws.cpp).

// What the rules let the side to move claim here, judged from the game's
// moves since the last capture or pawn move (or the set-up position): the
// third time the same position stands with the same side to move, the same
// castling rights and the same chance to take en passant; else 100 plies
// without a capture or a pawn move. The position is left as it was.
enum DrawClaim { NO_CLAIM, REPETITION_CLAIM, FIFTY_MOVES_CLAIM };
DrawClaim claimable_draw();
// Whether the engine takes the game for a draw, for the side the computer
// plays (none: false). In normal chess a side that cannot mate (no pawn,
// queen or rook and one bishop or knight at most) cannot win. Otherwise
// the game is drawn from ply 80 on when the computer's last search, at
// most two plies ago, scored within 20 centipawns of 0.
bool judges_drawn();
// judges_drawn at the root of the search under way, which the listener
// answers an offer from, so that the answer does not depend on how far the
// search has come. judge_draw_at_root notes it before a search starts.
extern bool root_judged_drawn;
void judge_draw_at_root();
// Under a GUI at the computer's move: the engine offers a draw by the
// score rule of judges_drawn (a side that cannot mate offers nothing: it
// may still be mated), once in 20 plies at most.
bool offers_draw();

// ---------------------------------------------------------------------------
// The game record. Its moves are the frames on the undo stack (game_moves,
// position/position.h); beside them the shell notes which sides the
// computer has played and a result once one is announced.
inline constexpr char WHITE_WINS[] = "1-0";
inline constexpr char BLACK_WINS[] = "0-1";
inline constexpr char DRAWN_GAME[] = "1/2-1/2";
inline constexpr char GAME_GOES_ON[] = "*";

// A game begins (`new`, a set-up position, `white`, `black`): no side
// played yet, no result, and the .bin book is asked again.
void start_game_record();
// The computer is about to play a move for the side to move.
void note_computer_move();
// A result is announced at the current ply (game over, resignation,
// `result`). The first one stands while the game keeps that ply.
void note_result(const char* result);
// The text after "result" names the result (one of the four above), as an
// interface sends it: "result 1-0 {White mates}".
void note_result_line(const char* line);
// The computer has played its move: reply is what its search expects the
// opponent to answer in the position now, NO_MOVE for nothing.
void expect_reply(Move reply);
// That reply while the position is still the one it was expected in and
// it is legal there; NO_MOVE otherwise.
Move expected_reply_here();
// `undo` went back below the ply of the result: the game goes on again.
void forget_later_result();
// The computer plays the side now or has played it in this game.
bool computer_in_game(int side);
// The announced result, or else what the position says: mate, stalemate,
// or GAME_GOES_ON.
const char* game_result();
