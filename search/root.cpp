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

// The score of one root move, searched with quiescence in the first
// iteration and alpha-beta after it.
int search_root_move(int depth, int alpha, int beta) {
    variation[1].length = 0;
    if (depth - 1 > 0) return -alpha_beta(depth - 1, -beta, -alpha);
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
bool deepening_ends(const SearchLimits& limits, int64_t now, int64_t deadline, int64_t elapsed_ms, int64_t used_ms,
                    const IterationSizes& sizes, bool last) {
    if (now >= deadline || search_stop != SEARCH_GOES_ON) return true;
    if (last) return false;
    return iteration_would_overrun(limits, used_ms, predict_iteration_ms(sizes.size, sizes.count, nodes, elapsed_ms));
}

// A mate in n moves is 2n - 1 plies deep. An iteration of depth plies has
// searched every line to that depth, so once it reaches the mate no
// shorter one remains to be found; a mate beyond it was found through
// check extensions, and a deeper iteration may still find a shorter one.
bool proves_shortest_mate(int score, int depth) {
    return score > MATE_BOUND && 2 * mate_in_moves(score) - 1 <= depth;
}

// The root moves an iteration has scored exactly, for a weaker player's
// choice: the best and those that came within the margin of the best so
// far. When full, a new one takes the place of the worst.
struct ScoredMoves {
    ScoredMove move[CHOICE_LIMIT];
    int count = 0;

    void add(Move m, int score) {
        if (count < CHOICE_LIMIT) {
            move[count++] = {m, score};
            return;
        }
        ScoredMove* worst = std::min_element(move, move + count, [](const ScoredMove& a, const ScoredMove& b) {
            return a.score < b.score;
        });
        if (worst->score < score) *worst = {m, score};
    }
};

// The move a weaker player plays after the search: a mate in one, else a
// choice among what the last completed iteration scored, unless the search
// stopped inside an iteration that had found a better move than it.
Move weaker_choice(const SearchLimits& limits, const ScoredMoves& scored, Move searched) {
    const Move mate = find_mate_in_one();
    if (mate != NO_MOVE) return mate;
    if (scored.count == 0) return searched;
    const ScoredMove* best = std::max_element(scored.move, scored.move + scored.count,
                                              [](const ScoredMove& a, const ScoredMove& b) { return a.score < b.score; });
    if (best->move != searched) return searched;
    return choose_root_move(scored.move, scored.count, limits.choice_lines, limits.choice_margin,
                            limits.choice_random);
}

}  // namespace

SearchResult run_search(const SearchLimits& limits, const SearchHooks& hooks) {
    SearchResult result;
    nodes = 0;
    root_ply = ply;
    build_piece_square_tables();
    const int64_t start = search_clock();
    const int64_t origin = limits.origin_ms != NO_TIME_ORIGIN ? limits.origin_ms : start;
    const int64_t deadline = origin + limits.budget_ms;
    start_stop_state(limits, origin, hooks.poll);

    move_top = 0;
    generate_moves(0);
    sort_moves(0, move_top);
    if (limits.depth < 1) {
        move_top = 0;
        return result;
    }
    const int max_depth = limits.depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : limits.depth;
    // The root's line is the best move's: it stands until a better one.
    Variation& root_line = variation[0];
    root_line.length = 0;
    const auto report = [&](int depth, int score, int64_t elapsed, bool last) {
        result.pv = root_line;
        if (hooks.iteration != nullptr) hooks.iteration({depth, score, elapsed, nodes, result.move, result.pv, last});
    };

    int alpha = -INFINITE_SCORE, beta = INFINITE_SCORE;
    uint32_t node_mark = nodes;
    int iteration_score = INT_MIN;
    int completed_score = INT_MIN;  // score of the last completed iteration
    IterationSizes sizes;
    // A weaker player's choice: the moves within margin of the best are
    // scored exactly (0 at full strength, where only the best is).
    const bool choosing = limits.choice_lines > 1;
    const int margin = choosing ? std::clamp(limits.choice_margin, 0, CHOICE_MARGIN_LIMIT) : 0;
    ScoredMoves scored, completed_scored;
    for (int depth = 1; depth <= max_depth; depth++) {
        iteration_score = INT_MIN;
        scored.count = 0;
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
            note_root_progress(depth, i, move_top);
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
                result.move = entry.move;
                alpha = score - margin;
                beta = alpha + 1;
                std::swap(entry, move_stack[0]);
                take_line(0, result.move);
                if (choosing) scored.add(result.move, score);
            } else if (choosing) {
                // Above the margin's window only after a search with the
                // full window, whose score is exact.
                if (score > alpha) scored.add(entry.move, score);
                alpha = iteration_score - margin;
                beta = alpha + 1;
            }
            i++;
        }

        // Left inside the iteration: the move is the last completed
        // iteration's, or a root move this one has already proved better.
        if (search_unwinding) {
            if (iteration_score == INT_MIN) iteration_score = completed_score;
            result.end = search_stop == STOP_AND_ABANDON ? END_ABANDONED : END_STOPPED;
            break;
        }
        completed_score = iteration_score;
        completed_scored = scored;
        result.depth = depth;
        allow_stop_and_play();

        if (move_top <= 1) {
            // An analysis shows the only move; a game just plays it.
            if (limits.analysis && move_top == 1) report(depth, iteration_score, search_clock() - start, false);
            result.end = move_top == 1 ? END_ONLY_MOVE : END_NO_MOVE;
            break;
        }

        if (limits.play_proven_mate && proves_shortest_mate(iteration_score, depth)) {
            report(depth, iteration_score, search_clock() - start, true);
            result.end = END_MATE;
            break;
        }

        sizes.add_iteration();
        const int64_t now = search_clock();
        const int64_t elapsed = now - start;
        if (deepening_ends(limits, now, deadline, elapsed, now - origin, sizes, depth == max_depth)) {
            report(depth, iteration_score, elapsed, true);
            result.end = search_stop == SEARCH_GOES_ON ? (depth == max_depth ? END_DEPTH : END_TIME)
                         : search_stop == STOP_AND_ABANDON ? END_ABANDONED : END_STOPPED;
            break;
        }
        node_mark = nodes;
        if (depth == max_depth) result.end = END_DEPTH;
        report(depth, iteration_score, elapsed, false);

        sort_moves(1, move_top);
        alpha = iteration_score - ASPIRATION_WINDOW;
        beta = iteration_score + ASPIRATION_WINDOW;
    }
    move_top = 0;
    result.pv = root_line;
    if (choosing && result.end != END_ABANDONED && result.move != NO_MOVE) {
        const Move chosen = weaker_choice(limits, completed_scored, result.move);
        if (chosen != result.move) {
            result.move = chosen;
            result.pv.moves[0] = chosen;
            result.pv.length = 1;
        }
    }
    result.nodes = nodes;
    result.elapsed_ms = search_clock() - start;
    if (result.end == END_ABANDONED)
        result.move = NO_MOVE;
    else
        result.score = iteration_score;
    if (hooks.finished != nullptr) hooks.finished(result);
    return result;
}
