// The settings a fresh process starts with, put back by the unit tests and
// the fuzz targets between cases, so that no case sees what another left.
#pragma once

#include "search/search.h"
#include "shell/analysis.h"
#include "shell/input.h"
#include "shell/settings.h"

inline void reset_start_settings() {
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
    thinking_printer = print_thinking_line;
    analysis_mode = false;
    input_reader = read_standard_input;
    input_reset();
}
