#include "shell/analysis.h"

#include <cstdio>

#include "shell/input.h"
#include "shell/listen.h"
#include "shell/settings.h"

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

// One analysis of the current position: no time limit, the analysis's own
// listener, the limits and the listener of games restored afterwards.
void analyze_position(int depth) {
    clear_search_tables();
    const int64_t budget = time_budget, hard_limit = hard_time_limit;
    void (*const listener)() = search_listener;
    time_budget = hard_time_limit = ANALYSIS_TIME;
    search_listener = listen_while_analyzing;
    search_analysis = 1;
    root_search(depth);
    search_analysis = 0;
    search_listener = listener;
    time_budget = budget;
    hard_time_limit = hard_limit;
    analysis_finished = search_stop != STOP_AND_ABANDON;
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
    const int centiseconds = int((search_elapsed_ms() + 5) / 10);
    const SearchProgress& now = search_progress;
    printf("stat01: %d %u %d %d %d\n", centiseconds, nodes, now.depth, now.moves - now.move - 1, now.moves);
}
