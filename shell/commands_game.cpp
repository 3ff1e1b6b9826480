// Starting games, giving the computer its sides, trial searches, the depth.
#include <cstdio>
#include <ctime>

#include "shell/analysis.h"
#include "shell/commands.h"
#include "shell/settings.h"

namespace {

constexpr int SD_MIN = 1, SD_MAX = 8;
constexpr int ANALYZE_DEPTH = MAX_SEARCH_DEPTH;
constexpr int64_t RANDOM_MODULUS = 0x7FFFFFFF;  // the generator's 2^31 - 1

// The calendar time as a generator state. The state must stay in
// 1..2^31 - 2 for the generator to work (0 would make every later key 0),
// and the time in seconds leaves that range in 2038.
int32_t random_state_from_time(int64_t seconds) {
    int64_t state = seconds % RANDOM_MODULUS;
    if (state < 0) state += RANDOM_MODULUS;
    return state == 0 ? 1 : int32_t(state);
}

void play_side_to_move() {
    computer_side[side_to_move()] = 1;
    computer_side[side_to_move() ^ 1] = 0;
}

}  // namespace

void start_new_game(bool load_book) {
    init_keys();
    setup_fen(START_FEN);
    if (load_book) book_load(BOOK_FILE);
    random_state = random_state_from_time(int64_t(std::time(nullptr)));
}

void cmd_new(const char*) {
    start_new_game(book_option && book_enabled);
    computer_side[0] = 0;
    computer_side[1] = 1;
    depth_from_sd = 0;
    start_game_record();
}

void cmd_go(const char*) { play_side_to_move(); }

// Under a GUI `analyze` starts analysis mode; at the console the computer
// plays the side to move with a deep search, as it always has.
void cmd_analyze(const char*) {
    if (xboard_mode) {
        start_analysis();
        return;
    }
    max_depth = ANALYZE_DEPTH;
    play_side_to_move();
}

void cmd_both(const char*) { computer_side[0] = computer_side[1] = 1; }

void cmd_force(const char*) { computer_side[0] = computer_side[1] = 0; }

void cmd_white(const char*) {
    computer_side[0] = 0;
    computer_side[1] = 1;
    ply = 0;
    reset_stacks();
    start_game_record();
}

void cmd_black(const char*) {
    computer_side[0] = 1;
    computer_side[1] = 0;
    ply = 1;
    reset_stacks();
    start_game_record();
}

void cmd_test(const char* line) {
    int depth = max_depth;
    read_int_after_word(line, depth);
    // A loaded book shares the slot table with the search; a search over it
    // would read book records as table entries and overwrite them. The book
    // is dropped first, as the game driver does before its own searches.
    if (book_count > 0) {
        book_count = 0;
        clear_slot_table();
    }
    root_search(depth);
}

void cmd_sd(const char* line) {
    if (read_int_after_word(line, max_depth)) {
        depth_from_sd = 1;
        if (max_depth > SD_MAX) max_depth = SD_MAX;
        if (max_depth < SD_MIN) max_depth = SD_MIN;
    }
    printf("maximum search depth is %d plies\n", max_depth);
}
