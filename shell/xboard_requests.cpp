// What a player asks of the engine during a game: a draw offer, a hint,
// the book's moves.
#include <cstdio>
#include <cstring>

#include "shell/console.h"
#include "shell/game.h"
#include "shell/xboard.h"
#include "search/sized_table.h"

namespace {

// The hint's own search: a few plies, searched in a moment.
constexpr int HINT_DEPTH = 4;
constexpr uint32_t HINT_NODES = 20000;

void print_hint(const char* move) { printf("Hint: %s\n", move); }

// The move a short search finds for the side to move, NO_MOVE when it has
// none or the search may not run: a text book that fills the classic table
// would lose its records to it. Nothing is printed; the generator, the
// game's score and the history table, which orders `ls` and the next
// `test`, stay as they were.
Move searched_hint() {
    game_board.compute_attacks();
    if (!has_legal_move(game_board, game_stack) || (book_count > 0 && !sized_table_on())) return NO_MOVE;
    // The search starts from the game's history and leaves its own in a
    // copy.
    static uint16_t history[HISTORY_SIZE];
    std::memcpy(history, game_stack.history_table, sizeof history);
    SearchLimits limits;
    limits.style = SearchStyle(search_style);
    limits.depth = HINT_DEPTH;
    limits.nodes = HINT_NODES;
    return run_search(game_board, history, limits, SearchHooks{}).move;
}

}  // namespace

void cmd_draw(const char*) {
    if (xboard_mode) {
        if (judges_drawn()) fputs("offer draw\n", stdout);
        return;
    }
    if (!judges_drawn()) {
        fputs("draw declined\n", stdout);
        return;
    }
    printf("game over: %s\ngame is a draw by agreement\n", DRAWN_GAME);
    note_result(DRAWN_GAME);
    computer_side[0] = computer_side[1] = 0;
}

void answer_draw_during_search() {
    if (!root_judged_drawn) return;
    end_thinking_line();
    fputs("offer draw\n", stdout);
}

void cmd_hint(const char*) {
    Move move = expected_reply_here();
    if (move == NO_MOVE) move = likeliest_book_move();
    if (move == NO_MOVE) move = searched_hint();
    if (move == NO_MOVE) return;
    char text[UCI_MOVE_TEXT_SIZE];
    write_uci_move(game_board, move, text);
    print_hint(text);
}

void answer_hint_while_pondering() {
    end_thinking_line();
    print_hint(ponder_coordinates);
}

void cmd_bk(const char*) { print_book_moves(); }
