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

uint32_t nodes;
int root_ply;
int64_t deadline;
int last_root_score;
int64_t time_budget = int64_t(1) << 25;
int64_t least_search_time;
int64_t time_origin = NO_TIME_ORIGIN;
int post_thinking = 1;
int search_analysis;
SearchProgress search_progress;

int64_t wall_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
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

bool iteration_would_overrun(int64_t elapsed_ms, int64_t predicted_ms) {
    if (elapsed_ms < least_search_time) return false;
    return elapsed_ms + std::max(predicted_ms, time_budget / PREDICTION_FLOOR) > time_budget;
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

void print_thinking_numbers(int depth, int score, int64_t elapsed_ms) {
    const int centiseconds = int((elapsed_ms + 5) / 10);
    printf("%i %i %i %i ", depth, score, centiseconds, int(nodes));
}

// The variation, root move first; each move is made so that the next one is
// printed in its own position. pv_stack ends empty and the position is
// restored.
void print_variation() {
    while (pv_top > 0) {
        const Move move = pv_stack[--pv_top];
        print_move(move);
        putchar(' ');
        make_move(move);
    }
    while (ply > root_ply) unmake_move();
    putchar('\n');
}

// One completed iteration: the numbers, then the variation and the line
// end when post_thinking is set. An analysis without post_thinking prints
// nothing, so that its output holds whole lines only.
void print_iteration(int depth, int score, int64_t elapsed_ms) {
    if (search_analysis && !post_thinking) return;
    print_thinking_numbers(depth, score, elapsed_ms);
    if (post_thinking) print_variation();
}

// The score of one root move, searched with quiescence in the first
// iteration and alpha-beta after it.
int search_root_move(int depth, int alpha, int beta) {
    if (depth - 1 > 0) return -alpha_beta(depth - 1, -beta, -alpha);
    pv_top = 0;
    return -quiescence(-beta, -alpha);
}

// The node counts of the completed iterations, newest first, that the
// estimate of the next iteration reads.
struct IterationSizes {
    uint32_t size[PREDICTED_SIZES] = {};
    int count = 0;
    uint32_t mark = 0;  // nodes when the last completed iteration ended

    void add_iteration() {
        std::copy_backward(size, size + PREDICTED_SIZES - 1, size + PREDICTED_SIZES);
        size[0] = nodes - mark;
        mark = nodes;
        if (count < PREDICTED_SIZES) count++;
    }
};

// Whether deepening ends after a completed iteration: the deadline has
// passed, a stop was asked for, or there is a next iteration and it would
// probably end past the budget. elapsed_ms counts from the search's start,
// used_ms from the origin of the limits.
bool deepening_ends(int64_t now, int64_t elapsed_ms, int64_t used_ms, const IterationSizes& sizes, bool last) {
    if (now >= deadline || search_stop != SEARCH_GOES_ON) return true;
    if (last) return false;
    return iteration_would_overrun(used_ms, predict_iteration_ms(sizes.size, sizes.count, nodes, elapsed_ms));
}

}  // namespace

void print_thinking_line(int depth, int score, int64_t elapsed_ms, Move, bool last) {
    if (last)
        print_thinking_numbers(depth, score, elapsed_ms);
    else
        print_iteration(depth, score, elapsed_ms);
}

void (*thinking_printer)(int, int, int64_t, Move, bool) = print_thinking_line;

Move root_search(int max_depth) {
    nodes = 0;
    root_ply = ply;
    build_piece_square_tables();
    const int64_t start = search_clock();
    const int64_t origin = time_origin != NO_TIME_ORIGIN ? time_origin : start;
    time_origin = NO_TIME_ORIGIN;
    deadline = origin + time_budget;
    start_stop_state(origin);

    move_top = 0;
    generate_moves(0);
    sort_moves(0, move_top);
    Move best_move = NO_MOVE;
    if (max_depth < 1) {
        move_top = 0;
        last_root_score = 0;
        return NO_MOVE;
    }
    if (max_depth > MAX_SEARCH_DEPTH) max_depth = MAX_SEARCH_DEPTH;

    int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
    uint32_t node_mark = nodes;
    int iteration_score = INT_MIN;
    int completed_score = INT_MIN;  // score of the last completed iteration
    IterationSizes sizes;
    bool line_open = false;         // thinking numbers printed without a line end
    for (int depth = 1; depth <= max_depth; depth++) {
        iteration_score = INT_MIN;
        for (int i = 0; i < move_top;) {
            MoveEntry& entry = move_stack[i];
            make_move(entry.move);
            compute_attacks();
            if (mover_in_check()) {
                unmake_move();
                entry = move_stack[--move_top];  // dropped for good
                continue;
            }
            hash_history[ply] = position_hash();
            search_progress = {depth, i, move_top};
            const int score = search_root_move(depth, alpha, beta);
            unmake_move();
            if (search_unwinding) break;

            // A fail high, or a fail low of the first move, is searched again
            // with the full window. A window that is full already cannot be
            // widened, so its result stands.
            const bool full_window = alpha == -INFINITE_SCORE && beta == INFINITE_SCORE;
            if (!full_window && (score >= beta || (score <= alpha && i == 0))) {
                alpha = -INFINITE_SCORE;
                beta = INFINITE_SCORE;
                continue;
            }

            entry.key = subtree_key(nodes - node_mark);
            node_mark = nodes;
            if (score > iteration_score) {
                iteration_score = score;
                best_move = entry.move;
                alpha = score;
                beta = score + 1;
                std::swap(entry, move_stack[0]);
                if (pv_top < PV_STACK_SIZE) pv_stack[pv_top++] = best_move;
            }
            i++;
        }

        // Left inside the iteration: best_move is the last completed
        // iteration's, or a root move this one has already proved better.
        if (search_unwinding) {
            if (iteration_score == INT_MIN) iteration_score = completed_score;
            pv_top = 0;
            break;
        }
        completed_score = iteration_score;
        allow_stop_and_play();

        if (move_top <= 1) {
            // An analysis shows the only move; a game just plays it.
            if (search_analysis && move_top == 1)
                thinking_printer(depth, iteration_score, search_clock() - start, best_move, false);
            break;
        }

        sizes.add_iteration();
        const int64_t now = search_clock();
        const int64_t elapsed = now - start;
        if (deepening_ends(now, elapsed, now - origin, sizes, depth == max_depth)) {
            thinking_printer(depth, iteration_score, elapsed, best_move, true);
            break;
        }
        node_mark = nodes;
        thinking_printer(depth, iteration_score, elapsed, best_move, false);
        line_open = !post_thinking && !search_analysis;

        sort_moves(1, move_top);
        alpha = iteration_score - ASPIRATION_WINDOW;
        beta = iteration_score + ASPIRATION_WINDOW;
    }
    move_top = 0;
    // An abandoned search tells nothing about the position; it only ends
    // the line its thinking numbers have left open, since no move follows.
    if (search_stop == STOP_AND_ABANDON) {
        if (line_open) putchar('\n');
        return NO_MOVE;
    }
    last_root_score = iteration_score;
    return best_move;
}
