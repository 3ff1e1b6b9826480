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
#include "shell/xboard.h"
#include "shell/input.h"
#include "shell/game.h"
#include "tests/start_settings.h"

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
    reset_start_settings();
}

// A search to depth as `test` runs it: the console's thinking lines, the
// time limits of the next move.
inline SearchResult console_search(int depth) {
    return search_for_game(move_search_limits(depth, move_time_limits, NO_TIME_ORIGIN));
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
