// The settings a fresh process starts with, put back by the unit tests and
// the fuzz targets between cases, so that no case sees what another left.
#pragma once

#include <memory>

#include "search/search.h"
#include "shell/xboard.h"
#include "shell/input.h"
#include "shell/console.h"
#include "shell/game.h"
#include "shell/strength.h"
#include "shell/uci.h"

inline void reset_start_settings() {
    max_depth = START_MAX_DEPTH;
    clear_level();
    search_style = SEARCH_CLASSIC;
    move_time_limits.budget_ms = NO_TIME_LIMIT;
    post_thinking = 1;
    multi_pv = 1;
    ponder_on = false;
    uci_ponder = false;
    computer_side[0] = computer_side[1] = 0;
    last_search_score = 0;
    last_search_ply = -1;
    xboard_mode = 0;
    book_enabled = 1;
    book_option = 0;
    clock_centiseconds = 0;
    increment_seconds = 0;
    variant_name = "normal";
    uci_chess960 = false;
    start_game_record();
    moves_per_session = 0;
    move_time_mode = 0;
    move_time_ms = NO_TIME_LIMIT;
    depth_from_sd = 0;
    move_time_limits.hard_ms = NO_TIME_LIMIT;
    move_time_limits.least_ms = 0;
    search_clock = wall_clock_ms;
    front_end_hooks = CONSOLE_HOOKS;
    main_search_thread() = *std::make_unique<SearchThread>();  // a fresh value, built on the heap
    uci_search_hooks = UCI_SEARCH_HOOKS;
    analysis_mode = false;
    input_reader = read_standard_input;
    input_reset();
}
