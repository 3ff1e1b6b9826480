// Shared helpers for the unit tests: putting the engine back into the state
// a fresh process has after start-up.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "book/book.h"
#include "moves/move.h"
#include "search/search.h"
#include "shell/analysis.h"
#include "shell/input.h"
#include "shell/settings.h"

// The state start-up leaves: keys drawn from state 1, normal chess, the
// start position (or fen), empty tables, default settings.
inline void reset_engine(const char* fen = START_FEN, int variant_knightmate = 0) {
    random_state = 1;
    init_keys();
    knightmate = variant_knightmate;
    ply = 0;
    setup_fen(fen);
    book_count = 0;
    clear_slot_table();
    std::memset(history_table, 0, sizeof history_table);
    max_depth = START_MAX_DEPTH;
    time_budget = START_TIME_BUDGET;
    post_thinking = 1;
    computer_side[0] = computer_side[1] = 0;
    last_root_score = 0;
    xboard_mode = 0;
    book_enabled = 1;
    book_option = 0;
    clock_centiseconds = 0;
    increment_seconds = 0;
    variant_name = "normal";
    start_game_record();
    moves_per_session = 0;
    move_time_mode = 0;
    move_time_ms = START_TIME_BUDGET;
    depth_from_sd = 0;
    hard_time_limit = START_TIME_BUDGET;
    least_search_time = 0;
    search_clock = wall_clock_ms;
    time_origin = NO_TIME_ORIGIN;
    search_listener = nullptr;
    search_stop = SEARCH_GOES_ON;
    analysis_mode = false;
    input_reader = read_standard_input;
    input_reset();
}

// What action writes on standard output.
inline std::string output_of(const std::function<void()>& action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// The legal move a text names in the current position.
inline Move named(const char* text) {
    int consumed = 0;
    const Move move = parse_move(text, &consumed);
    EXPECT_NE(move, NO_MOVE) << text;
    return move;
}
