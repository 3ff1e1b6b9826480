// Analysis mode under xboard.
#include <algorithm>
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
int finished_ply, finished_knightmate, finished_chess960;

// The moves an analysis leaves out. Excluding, listed moves are left out
// (none listed: every move is searched); after `exclude all` the listed
// moves are the only ones searched. The list belongs to the position it
// was made in (position_hash, ply and variant), and is emptied once an
// analysis starts on another.
bool listing_included;
int listed_count;
Move listed_moves[CHOSEN_MOVES_LIMIT];
uint32_t listed_hash;
int listed_ply, listed_knightmate, listed_chess960;

bool listed_here() {
    return listed_hash == game_board.position_hash() && listed_ply == game_board.ply && listed_knightmate == knightmate &&
           listed_chess960 == chess960;
}

void start_list(bool included) {
    listing_included = included;
    listed_count = 0;
    listed_hash = game_board.position_hash();
    listed_ply = game_board.ply;
    listed_knightmate = knightmate;
    listed_chess960 = chess960;
}

// Makes the move included or excluded, after emptying a list made in
// another position: it joins the list in force, or leaves it when the list
// holds the other kind. A move that is no legal move here is reported.
void list_move(const char* text, bool included) {
    int consumed = 0;
    const Move move = parse_move(game_board, game_stack, text, &consumed);
    if (move == NO_MOVE || text[consumed] != '\0') {
        printf("Error (no legal move): %s\n", text);
        return;
    }
    if (!listed_here()) start_list(false);
    const bool add = listing_included == included;
    Move* const end = listed_moves + listed_count;
    Move* const found = std::find(listed_moves, end, move);
    if (add && found == end && listed_count < CHOSEN_MOVES_LIMIT) listed_moves[listed_count++] = move;
    if (!add && found != end) *found = listed_moves[--listed_count];
    analysis_finished = false;
}

// Holds the limits to the moves the list leaves in.
void choose_root_moves(SearchLimits& limits) {
    if (!listed_here()) start_list(false);
    if (!listing_included && listed_count == 0) return;
    limits.only_chosen = true;
    if (listing_included) {
        limits.chosen_count = listed_count;
        std::copy(listed_moves, listed_moves + listed_count, limits.chosen);
        return;
    }
    const int mark = game_stack.move_top;
    generate_moves(game_board, game_stack, 0);
    limits.chosen_count = 0;
    for (int i = mark; i < game_stack.move_top && limits.chosen_count < CHOSEN_MOVES_LIMIT; i++) {
        const Move move = game_stack.move_stack[i].move;
        if (std::find(listed_moves, listed_moves + listed_count, move) == listed_moves + listed_count)
            limits.chosen[limits.chosen_count++] = move;
    }
    game_stack.move_top = mark;
}

bool already_analysed() {
    return analysis_finished && finished_hash == game_board.position_hash() && finished_ply == game_board.ply &&
           finished_knightmate == knightmate && finished_chess960 == chess960;
}

// Every completed iteration of an analysis is one whole thinking line for
// each of its lines, and none is printed without post.
void print_analysis_line(const Iteration& report) {
    if (!post_thinking) return;
    print_xboard_thinking({report.depth, report.score, report.elapsed_ms, report.nodes, report.best_move, report.pv,
                           false, report.seldepth, report.lines, report.line_count});
}

constexpr SearchHooks ANALYSIS_HOOKS = {print_analysis_line, listen_while_analyzing, nullptr};

// One analysis of the current position: no time limit, the analysis's own
// listener.
void analyze_position(int depth) {
    clear_search_tables();
    SearchLimits limits;
    limits.style = SearchStyle(search_style);
    limits.depth = depth;
    limits.budget_ms = limits.hard_ms = ANALYSIS_TIME;
    limits.analysis = true;
    limits.lines = multi_pv;
    choose_root_moves(limits);
    const SearchResult result = run_search(game_board, game_stack.history_table, limits, ANALYSIS_HOOKS);
    analysis_finished = result.end != END_ABANDONED;
    finished_hash = game_board.position_hash();
    finished_ply = game_board.ply;
    finished_knightmate = knightmate;
    finished_chess960 = chess960;
}

}  // namespace

void exclude_move(const char* text) { list_move(text, false); }

void include_move(const char* text) { list_move(text, true); }

void exclude_all_moves() {
    start_list(true);
    analysis_finished = false;
}

void include_all_moves() {
    start_list(false);
    analysis_finished = false;
}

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
