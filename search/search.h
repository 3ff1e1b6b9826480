// The search: evaluation tables, static evaluation and quiescence,
// alpha-beta with a transposition table, and the iterative-deepening root.
//
// Scores are signed, from the side to move's point of view. Windows are
// bounded by -32,000 and +32,000; a mated side scores -30,000 and a draw 0.
// Scores below -29,000 are mate scores and move one step toward zero every
// second ply on the way up, so a mate found sooner scores higher.
//
// Every search starts by building piece_square for its root position; the
// evaluation of every node reads those frozen terms. make_move and
// unmake_move keep the hash keys, the piece-square sum and the piece sets
// with the board; each node rebuilds the parts of the attack maps it reads
// after every move (compute_attacks_if_legal), and the pawn and rook file
// terms are reused while the pawns and rooks stay.
#pragma once

#include <cstdint>

#include "moves/move.h"
#include "search/slot.h"

constexpr int INFINITE_SCORE = 32000;  // bound of every window
constexpr int MATE_SCORE = 30000;      // a mated side scores -MATE_SCORE
constexpr int MATE_BOUND = 29000;      // scores below -MATE_BOUND are mate scores
constexpr int ASPIRATION_WINDOW = 33;  // half-width of the window around the last score

// ---------------------------------------------------------------------------
// Settings the search reads (changed by the protocol commands).
extern int64_t time_budget;  // milliseconds a search may use, from its start
extern int post_thinking;    // 1: thinking lines carry the principal variation
// Milliseconds from the start before which no search stops early to save
// time: 0 under a clock, where time saved now is spent later; half the move
// time with a fixed time per move, where time not used is lost.
extern int64_t least_search_time;
// 1 while the search analyses for a GUI: every completed iteration is one
// whole thinking line (none without post_thinking), the only move of a
// position is shown too, and the move found is not played.
extern int search_analysis;

// ---------------------------------------------------------------------------
// Stopping a search from inside the tree. Every POLL_NODES nodes the search
// reads the clock and calls the listener; either may set search_stop. From
// then on every node returns at once without storing anything, and the root
// ends the search. The first iteration is never left for STOP_AND_PLAY, so a
// search that plays always has a move; STOP_AND_ABANDON (nothing is played)
// acts at once.
constexpr uint32_t POLL_NODES = 4096;  // a power of two
// The first iteration, which no stop can end, is bounded in nodes instead:
// once the search has this many, quiescence stands pat for the rest of that
// iteration. Ordinary positions finish it far below (Kiwipete in 75,709
// nodes); in positions full of queens, where every queen may take a
// defended queen and be taken back, it would otherwise run for hours.
constexpr uint32_t FIRST_ITERATION_NODES = 131072;
enum SearchStop { SEARCH_GOES_ON, STOP_AND_PLAY, STOP_AND_ABANDON };
extern int search_stop;          // a SearchStop; root_search clears it at its start
extern int64_t hard_time_limit;  // milliseconds from the start after which the search stops
// Called by the poll, nullptr when nothing listens (the console). It may
// set search_stop, and it may end the process.
extern void (*search_listener)();

// ---------------------------------------------------------------------------
// Evaluation tables. piece_square[piece][square] (position/position.h),
// White's view (Black's entries are negative); row 0 (EMPTY) stays zero.
// Rebuilds piece_square from the current position, variant and ply, and
// takes the kept sum and keys afresh (refresh_board_state).
void build_piece_square_tables();

// Static evaluation from White's point of view. The maps of compute_attacks
// or compute_attacks_if_legal must describe the current position.
int evaluate();

// ---------------------------------------------------------------------------
// Search.
extern uint32_t nodes;         // alpha-beta and quiescence nodes of this search
extern int root_ply;           // ply at the root of the search
extern int64_t deadline;       // wall-clock millisecond at which deepening stops
extern int last_root_score;    // score of the last search, from its root side
extern Move pv_stack[PV_STACK_SIZE];
extern int pv_top;

// Stand pat, then captures (and promotions and castling) until quiet.
int quiescence(int alpha, int beta);
// Fail-soft alpha-beta to depth (1 or more) in the window (alpha, beta).
int alpha_beta(int depth, int alpha, int beta);
// Iterative deepening to max_depth (capped at MAX_SEARCH_DEPTH); returns the
// best move, or 0 when max_depth < 1, there is no legal move or the search
// was abandoned (search_stop is then STOP_AND_ABANDON; an abandoned search
// leaves last_root_score as it was).
Move root_search(int max_depth);
// Set by the poll when every node must return at once.
extern bool search_unwinding;
// What the root searches now, for status lines: the iteration's depth, the
// index in the root list of the move under search, and the list's length.
struct SearchProgress {
    int depth, move, moves;
};
extern SearchProgress search_progress;
// Milliseconds since the current (or last) search began.
int64_t search_elapsed_ms();
// The poll, called every POLL_NODES nodes: reads the clock against the hard
// limit and lets the listener read its input.
void poll_search();
// Starts the stop state of a search that began at start_ms.
void start_stop_state(int64_t start_ms);
// The first iteration is complete: from now on STOP_AND_PLAY unwinds.
void allow_stop_and_play();

// The thinking line of a completed iteration: its depth and score, the
// milliseconds since the search began and its best move. pv_stack holds the
// variation, root move on top (and the whole line only when the iteration's
// last searched root move was its best). last: the search ends after this
// iteration, on its deadline or a stop; the root position is current.
extern void (*thinking_printer)(int depth, int score, int64_t elapsed_ms, Move best_move, bool last);
// The line of the console and xboard: "%i %i %i %i " (depth, score,
// centiseconds, nodes), then with post_thinking the variation and a line
// end; a last line carries the numbers alone. An analysis without
// post_thinking prints nothing, so that its output holds whole lines only.
void print_thinking_line(int depth, int score, int64_t elapsed_ms, Move best_move, bool last);

// The ordering key of a root move whose last subtree had size nodes: larger
// trees get smaller keys. Sizes from 2,048 on are halved until below 2,048,
// each halving adding 2,048 to the part that is OR-ed in.
uint16_t subtree_key(uint32_t size);

// The search_clock reading that the limits of the next search count from,
// when its caller has spent time on the move before it (the game driver
// clears 64 MB of tables first); NO_TIME_ORIGIN: the search's own start.
// root_search reads it and sets it back to NO_TIME_ORIGIN. The thinking
// lines always count from the search's own start.
constexpr int64_t NO_TIME_ORIGIN = INT64_MIN;
extern int64_t time_origin;

// Milliseconds of the wall clock.
int64_t wall_clock_ms();
// The clock every limit of the search is measured on: wall_clock_ms, or a
// test's own clock.
extern int64_t (*search_clock)();

// ---------------------------------------------------------------------------
// Deepening against the budget. Between iterations the root estimates what
// the next iteration will cost and does not start it when it would probably
// end past time_budget; such a stop prints as a stop on the deadline does.
//
// The next iteration grows from the last by the mean growth of the last two
// steps, which evens out the odd-even swing of alpha-beta (from 5 to 9
// plies, a step costs typically 4 to 6 times the one before it); it runs at the speed
// the search has had so far.
constexpr int PREDICTED_SIZES = 3;       // iteration sizes the estimate reads
constexpr double FIRST_GROWTH = 6.0;     // growth assumed before two steps are known
constexpr double LEAST_GROWTH = 1.0;     // an iteration costs at least the one before it
constexpr double MOST_GROWTH = 16.0;     // a bound on the mean growth of two steps
constexpr int64_t PREDICTION_FLOOR = 10; // the next iteration costs at least budget / 10

// Milliseconds the next iteration will probably take. sizes holds the
// nodes of the last completed iterations, newest first, count of them (1 to
// PREDICTED_SIZES); searched and elapsed_ms are the search's nodes and time
// so far.
int64_t predict_iteration_ms(const uint32_t* sizes, int count, uint32_t searched, int64_t elapsed_ms);
// Whether an iteration predicted to take predicted_ms, started elapsed_ms
// after the start, would probably end past time_budget. The estimate is at
// least time_budget / PREDICTION_FLOOR, and nothing stops before
// least_search_time.
bool iteration_would_overrun(int64_t elapsed_ms, int64_t predicted_ms);
