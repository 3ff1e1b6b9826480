// Shared pieces of the fuzz targets: a quiet standard output, a fixed
// calendar time, putting the engine back into its start-up state, and a
// check that stops the run with a message when an invariant breaks.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "book/book.h"
#include "moves/move.h"
#include "search/search.h"
#include "shell/xboard.h"
#include "shell/input.h"
#include "shell/game.h"
#include "tests/start_settings.h"

// `new` seeds the generator from the calendar time; a fixed time makes every
// input replay the same way. The program's own tests pin it to the same
// second through a preloaded shim.
extern "C" time_t time(time_t* result) {
    const time_t fixed = 1700000000;
    if (result != nullptr) *result = fixed;
    return fixed;
}

// The engine prints everything on standard output, which would only slow
// the fuzzer down. FUZZ_SHOW_OUTPUT=1 keeps it, for replaying one input.
inline void silence_engine_output() {
    const char* show = std::getenv("FUZZ_SHOW_OUTPUT");
    if (show != nullptr && show[0] == '1') {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        return;
    }
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

// Reports a broken invariant on standard error and aborts, which the fuzzer
// records as a crash with this input.
[[noreturn]] inline void invariant_broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::fflush(stdout);
    std::abort();
}

// What every UCI line leaves behind: an empty move stack, a ply within a
// game, and the current position's hash where the repetition test reads it.
inline void check_uci_line_invariants() {
    if (game_stack.move_top != 0) invariant_broken("the move stack is not empty between lines");
    if (game_board.ply < 0 || game_board.ply > GAME_PLY_LIMIT) invariant_broken("ply beyond a game");
    if (game_board.hash_history[game_board.ply] != game_board.position_hash()) invariant_broken("hash_history does not hold the current position");
}

// Whether the slot table may hold anything: it is cleared again only then,
// since clearing its 64,000,000 bytes costs more than most inputs.
inline bool slot_table_used = true;

// The state a fresh process has once start-up has run: keys drawn from
// state 1, normal chess (or Knightmate), the start position (or fen),
// empty stacks and tables, every setting at its start value.
inline void reset_engine_state(const char* fen = START_FEN, int variant_knightmate = 0) {
    random_state = 1;
    init_keys();
    knightmate = variant_knightmate;
    chess960 = 0;
    game_board = Board();
    game_stack.move_top = 0;
    std::memset(main_search_thread().variation, 0, sizeof main_search_thread().variation);
    if (!game_board.setup_fen(fen)) invariant_broken("the fixed position of the harness is no FEN");
    book_count = 0;
    if (slot_table_used) clear_slot_table();
    slot_table_used = false;
    std::memset(game_stack.history_table, 0, sizeof game_stack.history_table);
    reset_start_settings();
}

// Copies the bytes of the game that make and unmake must restore.
struct Snapshot {
    Position position;
    int ply, undo_top, move_top;

    static Snapshot take() { return {game_board.position, game_board.ply, game_board.undo_top, game_stack.move_top}; }
    bool operator==(const Snapshot& other) const {
        return std::memcmp(&position, &other.position, sizeof position) == 0 && ply == other.ply &&
               undo_top == other.undo_top && move_top == other.move_top;
    }
};
