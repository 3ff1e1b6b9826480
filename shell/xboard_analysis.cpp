// Analysis mode under xboard.
#include <cstdio>

#include "shell/console.h"
#include "shell/game.h"
#include "shell/input.h"
#include "shell/xboard.h"

bool analysis_mode;

namespace {

// Milliseconds an analysis may think: no limit that a session can reach.
constexpr int64_t ANALYSIS_TIME = int64_t(1) << 40;

// The position the last analysis finished on, to be analysed again only
// once it changes. Cleared when an analysis starts or is stopped.
bool analysis_finished;
uint32_t finished_hash;
int finished_ply, finished_knightmate;

bool already_analysed() {
    return analysis_finished && finished_hash == position_hash() && finished_ply == ply &&
           finished_knightmate == knightmate;
}

// Every completed iteration of an analysis is one whole thinking line, and
// none is printed without post.
void print_analysis_line(const Iteration& report) {
    if (!post_thinking) return;
    print_xboard_thinking({report.depth, report.score, report.elapsed_ms, report.nodes, report.best_move, report.pv,
                           false});
}

constexpr SearchHooks ANALYSIS_HOOKS = {print_analysis_line, listen_while_analyzing, nullptr};

// One analysis of the current position: no time limit, the analysis's own
// listener.
void analyze_position(int depth) {
    clear_search_tables();
    SearchLimits limits;
    limits.depth = depth;
    limits.budget_ms = limits.hard_ms = ANALYSIS_TIME;
    limits.analysis = true;
    const SearchResult result = run_search(limits, ANALYSIS_HOOKS);
    analysis_finished = result.end != END_ABANDONED;
    finished_hash = position_hash();
    finished_ply = ply;
    finished_knightmate = knightmate;
}

}  // namespace

void start_analysis() {
    analysis_mode = true;
    analysis_finished = false;
    computer_side[0] = computer_side[1] = 0;
}

void end_analysis() {
    analysis_mode = false;
    computer_side[0] = computer_side[1] = 0;
}

void continue_analysis(int depth) {
    computer_side[0] = computer_side[1] = 0;
    // Lines that have arrived come first; an input that has ended is left
    // for the loop to end the program.
    if (!input_poll() || input_queued() > 0 || already_analysed()) return;
    analyze_position(depth);
}

void print_analysis_status() {
    const SearchStatus now = search_status();
    const int centiseconds = int((now.elapsed_ms + 5) / 10);
    printf("stat01: %d %u %d %d %d\n", centiseconds, now.nodes, now.depth, now.moves - now.move - 1, now.moves);
}
