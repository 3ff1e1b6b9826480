// The root search: iterative deepening with an aspiration window, root
// moves reordered by the size of their subtrees, thinking output, and the
// time budget tested between iterations.
#include <chrono>
#include <climits>
#include <cstdio>
#include <utility>

#include "search/search.h"

uint32_t nodes;
int root_ply;
int64_t deadline;
int last_root_score;
int64_t time_budget = int64_t(1) << 25;
int post_thinking = 1;

int64_t wall_clock_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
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

// The score of one root move, searched with quiescence in the first
// iteration and alpha-beta after it.
int search_root_move(int depth, int alpha, int beta) {
    if (depth - 1 > 0) return -alpha_beta(depth - 1, -beta, -alpha);
    pv_top = 0;
    return -quiescence(-beta, -alpha);
}

}  // namespace

void print_thinking_line(int depth, int score, int64_t elapsed_ms, Move, bool last) {
    print_thinking_numbers(depth, score, elapsed_ms);
    if (!last && post_thinking) print_variation();
}

void (*thinking_printer)(int, int, int64_t, Move, bool) = print_thinking_line;

Move root_search(int max_depth) {
    nodes = 0;
    root_ply = ply;
    build_piece_square_tables();
    const int64_t start = wall_clock_ms();
    deadline = start + time_budget;
    start_stop_state(start);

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

        if (move_top <= 1) break;

        const int64_t elapsed = wall_clock_ms() - start;
        if (wall_clock_ms() >= deadline || search_stop != SEARCH_GOES_ON) {
            thinking_printer(depth, iteration_score, elapsed, best_move, true);
            break;
        }
        node_mark = nodes;
        thinking_printer(depth, iteration_score, elapsed, best_move, false);

        sort_moves(1, move_top);
        alpha = iteration_score - ASPIRATION_WINDOW;
        beta = iteration_score + ASPIRATION_WINDOW;
    }
    move_top = 0;
    last_root_score = iteration_score;
    if (search_stop == STOP_AND_ABANDON) return NO_MOVE;
    return best_move;
}
