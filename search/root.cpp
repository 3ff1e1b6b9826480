// The root search: iterative deepening with an aspiration window, root
// moves reordered by the size of their subtrees, thinking output, and the
// time budget tested between iterations, where no iteration is started that
// would probably end past it.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

#include "search/search.h"
#include "search/sized_table.h"
#include "search/strong.h"

int64_t wall_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t (*search_clock)() = wall_clock_ms;

int64_t predict_iteration_ms(const uint32_t* sizes, int count, uint32_t searched, int64_t elapsed_ms) {
    if (count < 1 || searched == 0 || elapsed_ms <= 0) return 0;
    double growth = FIRST_GROWTH;
    if (count >= 3 && sizes[2] > 0)
        growth = std::sqrt(double(sizes[0]) / double(sizes[2]));
    else if (count == 2 && sizes[1] > 0)
        growth = double(sizes[0]) / double(sizes[1]);
    growth = std::clamp(growth, LEAST_GROWTH, MOST_GROWTH);
    return int64_t(double(sizes[0]) * growth * double(elapsed_ms) / double(searched));
}

bool iteration_would_overrun(const SearchLimits& limits, int64_t elapsed_ms, int64_t predicted_ms) {
    if (elapsed_ms < limits.least_ms) return false;
    return elapsed_ms + std::max(predicted_ms, limits.budget_ms / PREDICTION_FLOOR) > limits.budget_ms;
}

uint16_t subtree_key(uint32_t size) {
    uint32_t halvings = 0;
    while (size >= 2048) {
        size >>= 1;
        halvings += 2048;
    }
    return uint16_t(~(halvings | size));
}

namespace {

// The score of one root move, the move just made: by the strong tree when
// it is chosen, else with quiescence in the first iteration and
// alpha-beta after it.
int search_root_move(SearchThread& thread, Move move, int depth, int alpha, int beta) {
    thread.variation[1].length = 0;
    if (thread.strong_style()) return strong_root_move(thread, move, depth, alpha, beta);
    if (depth - 1 > 0) return -thread.alpha_beta(depth - 1, -beta, -alpha);
    return -thread.quiescence(-beta, -alpha);
}

// The node counts of the completed iterations, newest first, that the
// estimate of the next iteration reads.
struct IterationSizes {
    uint32_t size[PREDICTED_SIZES] = {};
    int count = 0;
    uint32_t mark = 0;  // nodes when the last completed iteration ended

    void add_iteration(uint32_t nodes) {
        std::copy_backward(size, size + PREDICTED_SIZES - 1, size + PREDICTED_SIZES);
        size[0] = nodes - mark;
        mark = nodes;
        if (count < PREDICTED_SIZES) count++;
    }
};

// Whether deepening ends after a completed iteration: the deadline has
// passed, a stop was asked for, or there is a next iteration and it would
// probably end past the budget. elapsed_ms counts from the search's start,
// used_ms from the origin of the limits. The strong search under a clock
// (a hard limit beyond the budget) has a rule of its own, which reads the
// iteration's depth, best move, score and the nodes of the best move's
// subtree; the rest of iteration is filled here.
bool deepening_ends(SearchThread& thread, int64_t now, int64_t elapsed_ms, const IterationSizes& sizes, bool last,
                    StrongIteration iteration) {
    const SearchLimits& limits = thread.active_limits;
    if (thread.strong_style() && limits.hard_ms > limits.budget_ms) {
        if (thread.search_stop != SEARCH_GOES_ON) return true;
        iteration.nodes = sizes.size[0];
        iteration.used_ms = now - thread.active_origin;
        return !last && strong_deepening_ends(thread.strong, limits, iteration);
    }
    if (now >= thread.active_deadline || thread.search_stop != SEARCH_GOES_ON) return true;
    if (last) return false;
    const int64_t used_ms = now - thread.active_origin;
    return iteration_would_overrun(thread.active_limits, used_ms,
                                   predict_iteration_ms(sizes.size, sizes.count, thread.nodes, elapsed_ms));
}

uint32_t add_nodes(uint32_t a, uint32_t b) { return a > UINT32_MAX - b ? UINT32_MAX : a + b; }

// The thread's nodes and the helpers' so far.
uint32_t all_nodes(const SearchThread& thread) { return add_nodes(thread.nodes, helper_node_count()); }

// A mate in n moves is 2n - 1 plies deep. An iteration of depth plies has
// searched every line to that depth, so once it reaches the mate no
// shorter one remains to be found; a mate beyond it was found through
// check extensions, and a deeper iteration may still find a shorter one.
bool proves_shortest_mate(int score, int depth) {
    return score > MATE_BOUND && 2 * mate_in_moves(score) - 1 <= depth;
}

// Drops from the root list every move that is not among the chosen ones.
void keep_chosen_moves(MoveStack& moves, const SearchLimits& limits) {
    const int count = std::clamp(limits.chosen_count, 0, CHOSEN_MOVES_LIMIT);
    for (int i = 0; i < moves.move_top;) {
        if (std::find(limits.chosen, limits.chosen + count, moves.move_stack[i].move) != limits.chosen + count)
            i++;
        else
            moves.move_stack[i] = moves.move_stack[--moves.move_top];
    }
}

// The root moves the passes before line's search in one iteration: line
// k's pass searches the moves from k on.
int moves_before_pass(int line, int root_moves) { return line * root_moves - line * (line - 1) / 2; }

// Puts the completed lines in order of score, best first, and the root
// list's first entries with them, so that line k's move is entry k.
void sort_lines(SearchThread& thread, int count) {
    SearchLine* const search_lines = thread.search_lines;
    MoveEntry* const move_stack = thread.moves.move_stack;
    for (int k = 1; k < count; k++)
        for (int j = k; j > 0 && search_lines[j].score > search_lines[j - 1].score; j--) {
            std::swap(search_lines[j], search_lines[j - 1]);
            std::swap(move_stack[j], move_stack[j - 1]);
        }
}

// The limits ask for a mate this short, and the score is one.
bool finds_asked_mate(const SearchLimits& limits, int score) {
    return limits.mate > 0 && score > MATE_BOUND && mate_in_moves(score) <= limits.mate;
}

// The move a weaker player plays after the search: a mate in one, else a
// choice among the lines of the last completed iteration, unless the
// search stopped inside an iteration that had found a better move than
// theirs. count lines, best first; mate_found tells a mate in one.
Move weaker_choice(SearchThread& thread, const SearchLimits& limits, const ScoredMove* lines, int count, Move searched, bool& mate_found) {
    const Move mate = find_mate_in_one(thread.board, thread.moves);
    mate_found = mate != NO_MOVE;
    if (mate_found) return mate;
    if (count == 0 || lines[0].move != searched) return searched;
    return choose_root_move(lines, count, count, limits.choice_margin, limits.choice_random);
}

}  // namespace

void SearchThread::set_active_limits(const SearchLimits& limits, int64_t origin) {
    active_limits = limits;
    active_origin = origin;
    active_deadline = origin + limits.budget_ms;
}

bool ponder_pending() { return main_search_thread().waiting_for_hit; }

void ponder_hit(const SearchLimits& limits) { main_search_thread().ponder_hit(limits); }

void SearchThread::ponder_hit(const SearchLimits& limits) {
    if (!waiting_for_hit) return;
    waiting_for_hit = false;
    SearchLimits timed = active_limits;
    timed.budget_ms = limits.budget_ms;
    timed.hard_ms = limits.hard_ms;
    timed.least_ms = limits.least_ms;
    timed.play_proven_mate = limits.play_proven_mate;
    timed.ponder = false;
    const int64_t origin = limits.origin_ms != NO_TIME_ORIGIN ? limits.origin_ms : search_clock();
    set_active_limits(timed, origin);
    set_hard_limit(timed.hard_ms, origin);
}

SearchResult run_search(const Board& root, uint16_t* history, const SearchLimits& limits, const SearchHooks& hooks) {
    SearchThread& main = main_search_thread();
    main.board = root;
    std::copy(history, history + HISTORY_SIZE, main.moves.history_table);
    const SearchResult result = main.search(limits, hooks);
    std::copy(main.moves.history_table, main.moves.history_table + HISTORY_SIZE, history);
    return result;
}

void SearchThread::start_at_root() {
    nodes = 0;
    sel_depth = 0;
    root_ply = board.ply;
    build_piece_square_tables(board);
    if (strong_style()) start_strong_search(*this);
}

SearchResult SearchThread::search(const SearchLimits& limits, const SearchHooks& hooks) {
    SearchResult result;
    style = limits.style;
    start_at_root();
    const int64_t start = search_clock();
    const int64_t origin = limits.origin_ms != NO_TIME_ORIGIN ? limits.origin_ms : start;
    SearchLimits given = limits;
    if (limits.ponder) {
        given.budget_ms = given.hard_ms = NO_TIME_LIMIT;
        given.least_ms = 0;
        given.play_proven_mate = false;
    }
    set_active_limits(given, origin);
    waiting_for_hit = limits.ponder;
    start_stop_state(given, origin, hooks.poll);

    moves.move_top = 0;
    generate_moves(board, moves, 0);
    if (limits.only_chosen) keep_chosen_moves(moves, limits);
    moves.sort_moves(0, moves.move_top);
    if (limits.depth < 1) {
        moves.move_top = 0;
        waiting_for_hit = false;
        return result;
    }
    int max_depth = limits.depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : limits.depth;
    if (limits.mate > 0) max_depth = std::min(max_depth, mate_search_depth(limits.mate));
    const int lines = std::clamp(limits.lines, 1, MULTI_PV_LIMIT);
    // With several lines, the lines the root list has moves for.
    const auto line_count = [&] { return lines > 1 ? std::min(lines, moves.move_top) : 0; };
    // The lines reported: fewer when a weaker player's choice asked for
    // more lines than the front end shows.
    const int shown = limits.shown_lines > 0 ? std::min(limits.shown_lines, lines) : lines;
    // Of the searched lines of an iteration, those reported; 0: the one
    // line of the fields of the report.
    const auto shown_count = [&](int searched) { return shown > 1 ? std::min(shown, searched) : 0; };
    // A weaker player's choice: the lines of the last completed iteration.
    const bool choosing = limits.choice_margin > 0;
    ScoredMove chosen_lines[CHOICE_LIMIT];
    int chosen_line_count = 0;
    const bool main_thread = helper_index == 0;
    if (table->on && main_thread) table->generation++;
    if (main_thread) start_helpers(*this, max_depth);
    // The root's line is the best move's: it stands until a better one.
    Variation& root_line = variation[0];
    root_line.length = 0;
    Move reported_move = NO_MOVE;  // the best move of the last report
    // searched: the lines this iteration has searched to their end,
    // search_lines[0..searched-1].
    const auto report = [&](int depth, int score, int64_t elapsed, bool last, int searched) {
        result.pv = root_line;
        reported_move = result.move;
        if (hooks.iteration != nullptr)
            hooks.iteration({depth, score, elapsed, all_nodes(*this), result.move, result.pv, last, sel_depth, search_lines,
                             shown_count(searched)});
    };

    int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
    uint32_t node_mark = nodes;
    uint32_t best_nodes = 0;  // the nodes of the best move's subtree in this iteration
    int iteration_score = INT_MIN;
    int completed_score = INT_MIN;  // score of the last completed iteration
    IterationSizes sizes;
    for (int depth = 1; depth <= max_depth; depth++) {
        iteration_score = INT_MIN;
        best_nodes = 0;
        // Line k's pass searches the root moves from k on, those the passes
        // of the better lines have not taken; line 0's is the search for
        // the best move.
        int line = 0;
        int widening = ASPIRATION_WINDOW;  // the strong search's next widening
        for (; line < lines && line < moves.move_top; line++) {
            const int first = line;
            int pass_score = INT_MIN;
            int& best_score = first == 0 ? iteration_score : pass_score;
            if (first > 0) {
                alpha = -INFINITE_SCORE;
                beta = INFINITE_SCORE;
            }
            for (int i = first; i < moves.move_top;) {
                MoveEntry& entry = moves.move_stack[i];
                board.make_move(entry.move);
                board.compute_attacks();
                if (board.mover_in_check()) {
                    board.unmake_move();
                    entry = moves.move_stack[--moves.move_top];  // dropped for good
                    continue;
                }
                board.hash_history[board.ply] = board.position_hash();
                const int root_moves = moves.move_top;
                note_root_progress(depth, moves_before_pass(first, root_moves) + i - first,
                                   moves_before_pass(lines > 1 ? std::min(lines, root_moves) : 1, root_moves));
                if (hooks.root_move != nullptr)
                    hooks.root_move({depth, entry.move, i - first + 1, last_reading_ms - search_start_ms});
                const int score = search_root_move(*this, entry.move, depth, alpha, beta);
                board.unmake_move();
                if (search_unwinding) break;

                // A fail high, or a fail low of the first move, is searched
                // again with the full window (the strong search widens the
                // side that failed, step by step). A window that is full
                // already cannot be widened, so its result stands.
                const bool full_window = alpha == -INFINITE_SCORE && beta == INFINITE_SCORE;
                if (!full_window && (score >= beta || (score <= alpha && i == first))) {
                    if (strong_style()) {
                        widen_strong_window(score, i == first, alpha, beta, widening);
                    } else {
                        alpha = -INFINITE_SCORE;
                        beta = INFINITE_SCORE;
                    }
                    continue;
                }

                const uint32_t subtree = nodes - node_mark;
                entry.key = subtree_key(subtree);
                node_mark = nodes;
                if (score > best_score) {
                    best_score = score;
                    if (first == 0) {
                        result.move = entry.move;
                        best_nodes = subtree;
                    }
                    alpha = score;
                    beta = score + 1;
                    std::swap(entry, moves.move_stack[first]);
                    take_line(0, moves.move_stack[first].move);
                }
                i++;
            }
            if (search_unwinding) break;
            if (lines > 1) search_lines[first] = {moves.move_stack[first].move, best_score, root_line};
        }

        // Left inside the iteration: the move is the last completed
        // iteration's, or a root move this one has already proved better.
        // A first iteration left before any move was searched to its end
        // plays the move it was searching, the first legal one of the
        // root's order, with no score known.
        // A pass of a later line leaves the first line as it was.
        if (search_unwinding) {
            if (iteration_score == INT_MIN) iteration_score = completed_score;
            if (line > 0) root_line = search_lines[0].pv;
            if (result.move == NO_MOVE && moves.move_top > 0) {
                result.move = moves.move_stack[0].move;
                iteration_score = 0;
            }
            result.end = search_stop == STOP_AND_ABANDON ? END_ABANDONED : END_STOPPED;
            // A move this iteration proved better is the one played: the
            // last line shows it, with the part of the iteration searched.
            // With several lines, those are the lines whose passes this
            // iteration completed, or the first line as far as it got; the
            // lines of the passes not run are not shown.
            if (result.end == END_STOPPED && result.move != reported_move && root_line.length > 0) {
                if (lines > 1 && line == 0) search_lines[0] = {result.move, iteration_score, root_line};
                report(depth, iteration_score, search_clock() - start, true, std::max(line, 1));
            }
            break;
        }
        if (lines > 1 && moves.move_top > 0) {
            sort_lines(*this, line_count());
            result.move = search_lines[0].move;
            iteration_score = search_lines[0].score;
            root_line = search_lines[0].pv;
        }
        if (choosing) {
            chosen_line_count = std::min(line_count(), CHOICE_LIMIT);
            for (int k = 0; k < chosen_line_count; k++)
                chosen_lines[k] = {search_lines[k].move, search_lines[k].score};
        }
        completed_score = iteration_score;
        result.depth = depth;
        allow_stop_for_nodes();

        // A search held to one chosen move goes on deepening it.
        if (moves.move_top == 0 || (moves.move_top == 1 && !limits.only_chosen)) {
            // An analysis shows the only move; a game just plays it.
            if (limits.analysis && moves.move_top == 1)
                report(depth, iteration_score, search_clock() - start, false, line_count());
            result.end = moves.move_top == 1 ? END_ONLY_MOVE : END_NO_MOVE;
            break;
        }

        if ((active_limits.play_proven_mate && proves_shortest_mate(iteration_score, depth)) ||
            finds_asked_mate(limits, iteration_score)) {
            report(depth, iteration_score, search_clock() - start, true, line_count());
            result.end = END_MATE;
            break;
        }

        sizes.add_iteration(nodes);
        const int64_t now = search_clock();
        const int64_t elapsed = now - start;
        const StrongIteration iteration = {depth, result.move, iteration_score, best_nodes};
        if (deepening_ends(*this, now, elapsed, sizes, depth == max_depth, iteration)) {
            report(depth, iteration_score, elapsed, true, line_count());
            result.end = search_stop == SEARCH_GOES_ON ? (depth == max_depth ? END_DEPTH : END_TIME)
                         : search_stop == STOP_AND_ABANDON ? END_ABANDONED : END_STOPPED;
            break;
        }
        node_mark = nodes;
        if (depth == max_depth) result.end = END_DEPTH;
        report(depth, iteration_score, elapsed, false, line_count());

        moves.sort_moves(lines > 1 ? std::min(lines, moves.move_top) : 1, moves.move_top);
        alpha = iteration_score - ASPIRATION_WINDOW;
        beta = iteration_score + ASPIRATION_WINDOW;
    }
    moves.move_top = 0;
    waiting_for_hit = false;
    result.pv = root_line;
    bool mated_in_one = false;
    if (choosing && result.end != END_ABANDONED && result.move != NO_MOVE) {
        const Move chosen = weaker_choice(*this, limits, chosen_lines, chosen_line_count, result.move, mated_in_one);
        if (chosen != result.move) {
            result.move = chosen;
            result.pv.moves[0] = chosen;
            result.pv.length = 1;
        }
    }
    result.nodes = main_thread ? add_nodes(nodes, stop_helpers()) : nodes;
    result.elapsed_ms = search_clock() - start;
    if (result.end == END_ABANDONED)
        result.move = NO_MOVE;
    else
        result.score = iteration_score;
    // A weaker player's mate in one, found after a search too shallow to
    // prove it, is still a mate: the front end announces it as one.
    if (mated_in_one && result.move != NO_MOVE) result.score = MATE_SCORE;
    if (hooks.finished != nullptr) hooks.finished(result);
    return result;
}
