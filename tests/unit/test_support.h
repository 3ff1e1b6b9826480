// Shared helpers for the unit tests: putting the engine back into the state
// a fresh process has after start-up.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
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
    chess960 = 0;
    game_board = Board();
    game_board.setup_fen(fen);
    book_count = 0;
    clear_slot_table();
    game_stack.move_top = 0;
    std::memset(game_stack.history_table, 0, sizeof game_stack.history_table);
    reset_start_settings();
}

// The search thread of the tests that call the parts of a search one by
// one, searched(): a fresh value for each start_search_here.
inline std::unique_ptr<SearchThread>& test_search_thread() {
    static std::unique_ptr<SearchThread> thread;
    return thread;
}
inline SearchThread& searched() { return *test_search_thread(); }

// A fresh search thread (or, with fresh false, the last one, with what its
// evaluations kept) on a copy of the game's position with the game's
// history counters, started as every search starts, so that quiescence
// and alpha_beta can be called on it directly.
inline SearchThread& start_search_here(bool fresh = true) {
    if (fresh || !test_search_thread()) test_search_thread() = std::make_unique<SearchThread>();
    SearchThread& thread = searched();
    thread.board = game_board;
    std::memcpy(thread.moves.history_table, game_stack.history_table, sizeof thread.moves.history_table);
    thread.start_at_root();
    return thread;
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
    const Move move = parse_move(game_board, game_stack, text, &consumed);
    EXPECT_NE(move, NO_MOVE) << text;
    return move;
}
