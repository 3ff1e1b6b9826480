// The search: evaluation tables, static evaluation and quiescence,
// alpha-beta with a transposition table, and the iterative-deepening root.
//
// Every search thread has one SearchThread value: its Board, its move stack
// with the history counters, its node count, its variations and its stop
// state. The search functions are its members and touch nothing of another
// thread's. The pool (search/threads.cpp) owns the values, the main
// thread's and the helpers', allocated when the number of threads is set
// and never while a search runs.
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

#include <climits>
#include <cstdint>

#include "moves/move.h"
#include "search/sized_table.h"
#include "search/slot.h"
#include "search/strong_tables.h"

constexpr int INFINITE_SCORE = 32000;  // bound of every window
constexpr int MATE_SCORE = 30000;      // a mated side scores -MATE_SCORE
constexpr int MATE_BOUND = 29000;      // scores below -MATE_BOUND are mate scores
constexpr int ASPIRATION_WINDOW = 33;  // half-width of the window around the last score

inline bool is_mate_score(int score) { return score > MATE_BOUND || score < -MATE_BOUND; }
// Moves to mate of a mate score: the root side mates on its n-th move at
// MATE_SCORE - (n - 1) (30,000 mates in 1, 29,999 in 2), and is mated on
// the opponent's n-th move at the negative of that.
inline int mate_in_moves(int score) {
    const int n = MATE_SCORE - (score < 0 ? -score : score) + 1;
    return n < 1 ? 1 : n;
}

// ---------------------------------------------------------------------------
// Running a search. A front end fills one SearchLimits, calls run_search
// with the game's Board and reads one SearchResult; in between the search reports every completed
// iteration through SearchHooks::iteration and lets SearchHooks::poll read
// input. The search itself prints nothing.

// Milliseconds that stand for no time limit: about 9.3 hours.
constexpr int64_t NO_TIME_LIMIT = int64_t(1) << 25;
// The search_clock reading the limits count from when the caller has not
// spent time on the move before the search: the search's own start.
constexpr int64_t NO_TIME_ORIGIN = INT64_MIN;

// Lines a search can give at most (MultiPV): as many as a GUI offers.
constexpr int MULTI_PV_LIMIT = 32;
// Root moves a search can be held to: a whole root list.
constexpr int CHOSEN_MOVES_LIMIT = MAX_MOVES_PER_LIST;

// Which tree the root searches below it: the classic alpha-beta, or the
// strong search (search/strong.h). The front end chooses it per search.
enum SearchStyle : int { SEARCH_CLASSIC, SEARCH_STRONG };

// What a search may do. The times are milliseconds from origin_ms.
struct SearchLimits {
    // The search this one is: every thread of it, helpers included, and
    // the root's deepening and windows follow it to the end, a ponder hit
    // too.
    SearchStyle style = SEARCH_CLASSIC;
    int depth = MAX_SEARCH_DEPTH;      // iterations; below 1 nothing is searched
    int64_t budget_ms = NO_TIME_LIMIT; // no iteration is started that would probably end past it
    int64_t hard_ms = NO_TIME_LIMIT;   // the search stops inside the tree once it has passed
    // Before it the search does not stop early to save time: 0 under a
    // clock, where time saved now is spent later; half the move time with a
    // fixed time per move, where time not used is lost.
    int64_t least_ms = 0;
    // The search_clock reading the times count from, when the caller has
    // spent time on the move already (clearing the tables); NO_TIME_ORIGIN:
    // the search's own start. The thinking lines always count from the
    // search's own start.
    int64_t origin_ms = NO_TIME_ORIGIN;
    uint32_t nodes = 0;                // 0: no limit; else the search plays once it has searched this many
    // The node limit is read every FINE_POLL_NODES nodes instead of every
    // POLL_NODES, for limits of a few thousand nodes.
    bool fine_node_limit = false;
    // An analysis shows every completed iteration, the only move of a
    // position too; what it finds is not played.
    bool analysis = false;
    // The search ends once an iteration has proved a mate for the side to
    // move that deeper iterations cannot shorten (a game under a clock).
    bool play_proven_mate = false;
    // The best `lines` root moves (1 to MULTI_PV_LIMIT) get exact scores and
    // variations; with 1 the root searches for the best move alone.
    int lines = 1;
    // With only_chosen, the root searches only the legal moves among
    // chosen[0..chosen_count-1]; none of them legal: nothing is searched.
    bool only_chosen = false;
    int chosen_count = 0;
    Move chosen[CHOSEN_MOVES_LIMIT];
    // Above 0: the search ends once it has proved a mate in at most this
    // many moves for the side to move, and searches no deeper than the
    // iteration that finds every mate that short (mate_search_depth).
    int mate = 0;
    // A ponder search: until ponder_hit it has no time limit and ends on no
    // proven mate, whatever the times above say; the depth and node limits
    // hold from the start.
    bool ponder = false;
    // A weaker player's choice (shell/strength.h): with a margin above 0
    // the move played is drawn by choice_random among the lines of the
    // last completed iteration within choice_margin centipawns of the best
    // (choose_root_move), and a mate in one is always played. 0: the best
    // move, as at full strength.
    int choice_margin = 0;
    uint32_t choice_random = 0;
    // The lines the iterations report, when fewer than `lines` (a choice
    // among several lines under a GUI that asked for one); 0: all of them.
    int shown_lines = 0;
};

// The iteration that finds every mate in moves moves: the mated side's
// node must be searched, one ply past the mating move.
inline int mate_search_depth(int moves) { return moves > MAX_SEARCH_DEPTH / 2 ? MAX_SEARCH_DEPTH : 2 * moves; }

// One root move with the exact score an iteration gave it.
struct ScoredMove {
    Move move;
    int score;
};
// The most root moves a weaker player's choice keeps.
constexpr int CHOICE_LIMIT = 8;
// The widest margin, in centipawns.
constexpr int CHOICE_MARGIN_LIMIT = 1000;
// Scores at or below -CHOICE_LOSING make the margin shrink: a player who
// is losing looks for the best defence, not for variety. At -CHOICE_LOSING
// it is a quarter, and it grows linearly back to the whole margin at 0.
constexpr int CHOICE_LOSING = 300;
// The move to play among count scored moves (1 to CHOICE_LIMIT, any order):
// the best one when its score is a mate score either way; else one of the
// best `lines` whose score is within the margin of the best (shrunk when
// the best is bad), drawn by random with weights that favour the better
// ones: (margin + 1 - loss) squared, loss being what it scores below the
// best.
Move choose_root_move(const ScoredMove* scored, int count, int lines, int margin, uint32_t random);
// A move of the board's position that mates at once, or NO_MOVE.
Move find_mate_in_one(Board& board, MoveStack& moves);

// The variation of an iteration, root move first: the line the search
// found, each move legal in the position it is played from. No line is
// longer than the deepest alpha-beta node.
constexpr int VARIATION_LIMIT = ALPHA_BETA_PLY_LIMIT + 1;
struct Variation {
    Move moves[VARIATION_LIMIT];
    int length = 0;
};

// The line a thinking line shows, into shown: searched as the search found
// it, then, while the table names a legal best move for the position
// reached, that move, until a position of the line comes again, the table
// has no entry (a mate or a stalemate has none with a move) or the line
// holds VARIATION_LIMIT moves. Only for display: the table is read, never
// written, and nothing the search keeps or counts changes. searched must
// be playable from the board's position, which is left as it was; moves
// holds the lists of the legality tests, above its top.
void complete_line(Board& board, MoveStack& moves, const Variation& searched, Variation& shown);
// The table's entry of the board's position (the sized table when it is
// on, else its slot); no node is counted and nothing is stored.
bool probe_current_entry(const Board& board, TableHit& hit);

// One line of an iteration with several: a root move, its exact score and
// its variation (the move first).
struct SearchLine {
    Move move = NO_MOVE;
    int score = 0;
    Variation pv;
};

// Why a search ended.
enum SearchEnd {
    END_NO_MOVE,      // no legal move, or a depth below 1: nothing was searched
    END_DEPTH,        // the last iteration allowed was completed
    END_ONLY_MOVE,    // the root had one legal move
    END_TIME,         // the deadline passed, or the next iteration would have overrun the budget
    END_MATE,         // a mate was proved that no deeper iteration can shorten (play_proven_mate),
                      // or one as short as the limits' mate asked for
    END_STOPPED,      // a stop to play (STOP_AND_PLAY), the hard limit or the node limit
    END_ABANDONED,    // a stop without a move (STOP_AND_ABANDON)
};

// What a search found. An abandoned search has no move, and its score,
// depth and variation tell nothing.
struct SearchResult {
    Move move = NO_MOVE;   // the move to play
    int score = 0;         // from the side to move's point of view
    int depth = 0;         // iterations completed
    uint32_t nodes = 0;    // alpha-beta and quiescence nodes
    int64_t elapsed_ms = 0;  // from the search's own start
    Variation pv;          // the last variation reported
    SearchEnd end = END_NO_MOVE;
};

// One completed iteration. pv is its variation, best_move first. last: the
// search ends after this iteration, on its deadline or a stop. The search
// runs on its own copy of the root Board; the caller's stays as it was. With several lines asked for,
// lines[0..line_count-1] are they, best first (lines[0] is best_move's);
// else line_count is 0 and the fields above are the one line.
struct Iteration {
    int depth;
    int score;
    int64_t elapsed_ms;  // since the search's own start
    uint32_t nodes;
    Move best_move;
    const Variation& pv;
    bool last;
    int seldepth = 0;    // the deepest ply below the root reached so far, quiescence included
    const SearchLine* lines = nullptr;
    int line_count = 0;
};

// The root starts searching a move: number counts from 1 in the order the
// moves of this pass are searched; elapsed_ms is the limits' time at the
// search's last reading of the clock (no extra reading is taken for it).
struct RootMoveReport {
    int depth;
    Move move;
    int number;
    int64_t elapsed_ms;
};

struct SearchHooks {
    // Called for every completed iteration; nullptr: nobody listens.
    void (*iteration)(const Iteration& report) = nullptr;
    // Called every POLL_NODES nodes; it may call request_stop, and it may
    // end the process. nullptr: nothing is read during the search.
    void (*poll)() = nullptr;
    // Called once the search has ended, before run_search returns.
    void (*finished)(const SearchResult& result) = nullptr;
    // Called as the root starts each move; nullptr: nobody listens.
    void (*root_move)(const RootMoveReport& report) = nullptr;
};

// Iterative deepening within the limits on the main search thread, from a
// copy of root. history holds the HISTORY_SIZE counters the caller keeps
// from search to search: the search orders its moves by them and leaves
// its own in them.
SearchResult run_search(const Board& root, uint16_t* history, const SearchLimits& limits, const SearchHooks& hooks);

// The ponder search under way has been told its move is the one played: from
// now on it runs under the budget, hard limit, least time and
// play_proven_mate of limits, counted from limits.origin_ms (NO_TIME_ORIGIN:
// from now). The iterations completed so far stand, and the time they took
// counts only from that origin on. Called from the poll hook; does nothing
// unless a ponder search is under way and has not been hit yet.
void ponder_hit(const SearchLimits& limits);
// A ponder search is under way and has not been hit yet.
bool ponder_pending();

// ---------------------------------------------------------------------------
// Several threads (Lazy SMP, search/threads.cpp). With one thread, the
// default, run_search is the search of one thread and nothing else runs.
// With more, run_search starts the helpers on its root once it has one,
// and stops them before it returns; the helpers share the sized table
// (search/sized_table.h), which several threads turn on. Every Iteration,
// SearchStatus and SearchResult counts the nodes of all threads.
constexpr int MAX_SEARCH_THREADS = 256;
// Joins the old helpers and starts count - 1 new ones (count clamped to
// 1..MAX_SEARCH_THREADS), each with a SearchThread value of its own; never
// called during a search.
void set_search_threads(int count);
int search_threads();
struct SearchThread;
// The main thread's value, which run_search searches on.
SearchThread& main_search_thread();
// The value of the helper in slot index (1 to search_threads() - 1), as its
// last search left it; read only between searches.
const SearchThread& helper_search_thread(int index);
// The helpers copy main's Board, history counters and style, and search
// the position to depth.
void start_helpers(const SearchThread& main, int depth);
// Stops the helpers, waits until each has left its search, and returns
// their nodes.
uint32_t stop_helpers();
// The helpers' nodes so far (as of their last poll).
uint32_t helper_node_count();

// ---------------------------------------------------------------------------
// Stopping a search from inside the tree. Every POLL_NODES nodes the search
// reads the clock and calls the poll hook; either may ask for a stop. From
// then on every node returns at once without storing anything, and the root
// ends the search. Every stop acts at once, in the first iteration too: a
// search that plays then plays the best root move searched to its end, or,
// before the first is, the move under search, the first legal one of the
// root's order. Only the node limit waits for the first iteration's end.
// STOP_AND_ABANDON plays nothing.
constexpr uint32_t POLL_NODES = 4096;  // a power of two
constexpr uint32_t FINE_POLL_NODES = 64;  // a power of two, under fine_node_limit
// The first iteration, which a search to depth 1 or under a node limit
// always completes, is bounded in nodes: once the search has this many,
// quiescence stands pat for the rest of that iteration. Ordinary positions finish it far below (Kiwipete in 75,709
// nodes); in positions full of queens, where every queen may take a
// defended queen and be taken back, it would otherwise run for hours.
constexpr uint32_t FIRST_ITERATION_NODES = 131072;
enum SearchStop { SEARCH_GOES_ON, STOP_AND_PLAY, STOP_AND_ABANDON };
// Asks the main thread's search under way to stop (SearchThread::request_stop).
void request_stop(int how);
// The SearchStop of the main thread's search; run_search clears it at its
// start.
int search_stop_asked();

// The limits' time at the main thread's last reading of the clock.
int64_t last_clock_reading_ms();

// What the root searches now, for status lines.
struct SearchStatus {
    int64_t elapsed_ms;  // wall-clock milliseconds since the limits' origin
    uint32_t nodes;
    int depth;           // the iteration under way
    // Root moves this iteration has searched before the one under way, of
    // moves in all: the root list's length, or with several lines the sum
    // of the moves each line's pass searches.
    int move;
    int moves;
};
// The main thread's search, with the helpers' nodes.
SearchStatus search_status();

// Milliseconds of a monotonic clock, which a change of the system's time
// does not move; only differences of its readings mean anything.
int64_t wall_clock_ms();
// The clock every limit of the search is measured on: wall_clock_ms, or a
// test's own clock.
extern int64_t (*search_clock)();

// ---------------------------------------------------------------------------
// Evaluation tables. piece_square[piece][square]: the evaluation's term for
// that piece on that square, White's view (Black's entries are negative);
// row 0 (EMPTY) stays zero. It is the position's square_values under the
// evaluation's name, so that make_move keeps its sum over the board
// (square_sum, which evaluate starts from) with no call into the search.
// Each Board has its own.
inline auto& piece_square(Board& board) { return board.square_values; }
// Rebuilds the board's piece_square from its position, the variant and its
// ply, and takes the kept sum and keys afresh (refresh_board_state).
void build_piece_square_tables(Board& board);

// ---------------------------------------------------------------------------
// The state of one search thread.

// What the evaluation's pawn and rook file terms are computed from: the
// pawns per file and the rooks of both sides.
struct FileInputs {
    uint64_t white_pawns, black_pawns;  // per file, file a in the lowest byte
    uint64_t white_rooks, black_rooks;
};

struct SearchThread {
    Board board;       // the root position, and the path the search walks
    MoveStack moves;   // the lists of every node, with the history counters
    uint32_t nodes = 0;    // alpha-beta and quiescence nodes of this search
    int root_ply = 0;      // ply at the root of the search
    int sel_depth = 0;     // the deepest ply below the root this search has reached
    // The variations, collected as the scores come back up the tree:
    // variation[d] is the line of the open-window node d plies below the
    // root, from its best move on. A node empties its child's line before
    // it searches a move and takes the child's line behind the move when
    // the move raises alpha, so every line is one that was searched, move
    // by move.
    Variation variation[VARIATION_LIMIT + 1];
    // The lines of the iteration under way, in the order their passes ran;
    // best first once the iteration is complete.
    SearchLine search_lines[MULTI_PV_LIMIT];

    // The pawn and rook file terms of the last evaluation, kept with what
    // they were computed from and used again while that stays the same.
    // No pawns and no rooks give 0.
    FileInputs file_inputs = {};
    int kept_file_terms = 0;

    // The stop state (search/stop.cpp).
    int search_stop = SEARCH_GOES_ON;  // a SearchStop, written by request_stop
    bool search_unwinding = false;     // set by the poll when every node must return at once
    bool first_iteration = false;      // the first iteration is under way
    uint32_t poll_mask = POLL_NODES - 1;  // nodes between polls, less one
    int64_t search_start_ms = 0;   // search_clock millisecond the limits count from
    int64_t hard_limit_ms = 0;     // the limits' hard_ms
    uint32_t node_limit = 0;       // the limits' nodes, 0 for none
    void (*poll_hook)() = nullptr; // the hooks' poll, nullptr for none
    bool may_stop_for_nodes = false;  // the first iteration is complete
    bool nodes_spent = false;         // the node limit was reached in the first iteration
    SearchStatus root_progress = {};
    int64_t last_reading_ms = 0;   // search_clock at its last reading by the search

    // The time limits of the search under way: those it was given, or
    // while a ponder search waits for its hit none; ponder_hit sets them
    // anew. Only the main thread ponders and is hit.
    SearchLimits active_limits;
    int64_t active_origin = 0;    // search_clock reading the active limits count from
    int64_t active_deadline = 0;  // active_origin + the active budget
    bool waiting_for_hit = false; // a ponder search runs and has not been hit

    // 0 in the main thread; 1.. in a helper, its slot in the pool. A
    // helper's search starts no helpers and polls the pool's stop.
    int helper_index = 0;
    // The sized table every thread shares: the pool's.
    SizedTable* table = &sized_table();
    // The style of the search under way, from its limits; a helper's is
    // the main thread's (start_helpers).
    SearchStyle style = SEARCH_CLASSIC;
    bool strong_style() const { return style == SEARCH_STRONG; }
    // The strong search's killers, histories and ply stack (search/strong.h).
    StrongTables strong = {};

    // Iterative deepening within the limits from board, which it leaves as
    // it found it.
    SearchResult search(const SearchLimits& limits, const SearchHooks& hooks);
    // What every search does first: the counters start from 0 at the
    // board's ply, and the evaluation's tables and the maps are built for
    // the board's position. alpha_beta and quiescence may be called after it.
    void start_at_root();
    // Stand pat, then captures (and promotions and castling) until quiet.
    int quiescence(int alpha, int beta);
    // Fail-soft alpha-beta to depth (1 or more) in the window (alpha, beta).
    int alpha_beta(int depth, int alpha, int beta);
    // Static evaluation from White's point of view. The maps of
    // compute_attacks or compute_attacks_if_legal must describe the board.
    int evaluate();
    // The line of node d becomes move, then the line its child left.
    void take_line(int d, Move move);

    // The poll, called every POLL_NODES nodes: reads the clock against the
    // hard limit and the nodes against the node limit, and calls the poll
    // hook (in a helper: reports its nodes and reads the pool's stop).
    void poll_search();
    // Starts the stop state of a search whose limits count from origin_ms.
    void start_stop_state(const SearchLimits& limits, int64_t origin_ms, void (*poll)());
    // The hard limit is hard_ms from origin_ms from now on (a ponder hit).
    void set_hard_limit(int64_t hard_ms, int64_t origin_ms);
    // Asks the search under way to stop: STOP_AND_PLAY unless a stop is
    // already asked for, STOP_AND_ABANDON always.
    void request_stop(int how);
    // The first iteration is complete: from now on the node limit stops.
    void allow_stop_for_nodes();
    // The root's progress, for search_status.
    void note_root_progress(int depth, int move, int root_moves);
    // The ponder search under way has been hit (ponder_hit).
    void ponder_hit(const SearchLimits& limits);
    void set_active_limits(const SearchLimits& limits, int64_t origin);
};

// A helper's poll: its nodes for the main thread's reports, and the stop.
void poll_helper(SearchThread& helper);

// The ordering key of a root move whose last subtree had size nodes: larger
// trees get smaller keys. Sizes from 2,048 on are halved until below 2,048,
// each halving adding 2,048 to the part that is OR-ed in.
uint16_t subtree_key(uint32_t size);

// ---------------------------------------------------------------------------
// Deepening against the budget. Between iterations the root estimates what
// the next iteration will cost and does not start it when it would probably
// end past the budget; it is reported as a stop on the deadline is.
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
// after the origin of the limits, would probably end past their budget. The
// estimate is at least budget_ms / PREDICTION_FLOOR, and nothing stops
// before least_ms.
bool iteration_would_overrun(const SearchLimits& limits, int64_t elapsed_ms, int64_t predicted_ms);
