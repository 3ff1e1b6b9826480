// The game driver: the computer's moves, its resignations, and the end of
// the game.
#include <cstdio>

#include "shell/game.h"

namespace {

constexpr int RESIGN_SCORE = -1200;  // a move counts towards resigning below this
constexpr int RESIGN_COUNT = 3;      // consecutive such moves that resign
constexpr int GAME_LENGTH = 1000;    // plies after which the game is drawn

// Consecutive computer moves scored below RESIGN_SCORE; carried over from
// one game to the next.
int resign_count;

// Prints the result of a game the computer cannot go on with and stops it
// playing either side.
void game_over(bool at_ply_limit) {
    fputs("game over: ", stdout);
    compute_attacks();
    const bool drawn = at_ply_limit || !side_in_check();
    const char* result = drawn ? DRAWN_GAME : side_to_move() == 0 ? BLACK_WINS : WHITE_WINS;
    printf("%s\n", result);
    if (drawn) fputs("game is a draw\n", stdout);
    note_result(result);
    computer_side[0] = computer_side[1] = 0;
}

// Applies the resign rule; returns whether the move is announced.
bool announce_or_resign(int score) {
    if (score >= RESIGN_SCORE) {
        resign_count = 0;
        return true;
    }
    if (resign_count >= RESIGN_COUNT) {
        resign_count = 0;
        return true;
    }
    if (++resign_count == RESIGN_COUNT) {
        fputs("\nresign\n", stdout);
        note_result(side_to_move() == 0 ? BLACK_WINS : WHITE_WINS);
        return false;
    }
    return true;
}

}  // namespace


int last_search_score;

SearchResult search_for_game(const SearchLimits& limits) {
    const SearchResult result = run_search(limits, front_end_hooks);
    if (result.end != END_ABANDONED) last_search_score = result.score;
    return result;
}

void game_driver() {
    do {
        Move move = game_book_move();
        if (move == NO_MOVE) {
            // Out of book: the table becomes the search's for this game.
            // Clearing it is part of the move's time.
            const int64_t origin = search_clock();
            clear_search_tables();
            const SearchResult result = search_for_game(move_search_limits(max_depth, move_time_limits, origin));
            // A search stopped for another command plays nothing.
            if (result.end == END_ABANDONED) return;
            move = result.move;
        }
        if (move == NO_MOVE || ply >= GAME_LENGTH) {
            game_over(move != NO_MOVE);
            return;
        }

        const int score = last_search_score;
        if (announce_or_resign(score)) {
            fputs("\nmove ", stdout);
            print_move(move);
            putchar('\n');
            if (score >= MATE_SCORE) fputs("computer mates\n", stdout);
            putchar('\n');
        }
        note_computer_move();
        // A resigning computer still plays its move; the game goes on.
        make_move(move);
        hash_history[ply] = position_hash();
    } while (computer_side[side_to_move()]);
}
