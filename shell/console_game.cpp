// Starting games, giving the computer its sides, trial searches, the depth.
#include <cstdio>
#include <cstring>

#include "position/start_positions.h"
#include "search/strong.h"
#include "shell/console.h"
#include "shell/game.h"
#include "shell/line.h"
#include "shell/strength.h"
#include "shell/uci.h"
#include "shell/xboard.h"

namespace {

constexpr int SD_MIN = 1, SD_MAX = 8;
constexpr int ANALYZE_DEPTH = MAX_SEARCH_DEPTH;

// The number after `new`, if there is one: false for anything else after
// the word or a number that names no start position.
bool read_start_number(const char* line, int& number) {
    const char* p = line;
    while (is_blank(*p)) p++;
    while (*p != '\0' && !is_blank(*p)) p++;
    while (is_blank(*p)) p++;
    if (*p == '\0') return true;
    if (!read_int(p, number) || !is_start_number(number)) return false;
    while (is_blank(*p)) p++;
    return *p == '\0';
}

void play_side_to_move() {
    computer_side[game_board.side_to_move()] = 1;
    computer_side[game_board.side_to_move() ^ 1] = 0;
}

}  // namespace

// In Chess960 `new` starts from a random start position, `new N` from
// number N (0 to 959).
void cmd_new(const char* line) {
    int number = -1;
    if (chess960 && !read_start_number(line, number)) {
        printf("usage: new, or new N for Chess960 start position N (0 to %d)\n", START_POSITION_COUNT - 1);
        return;
    }
    start_new_game(book_option && book_enabled);
    if (chess960) set_up_chess960_start(number);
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
    game_board.ply = 0;
    game_board.reset_stacks();
    game_stack.move_top = 0;  // lists of the old numbering mean nothing now
    start_game_record();
}

void cmd_black(const char*) {
    computer_side[0] = 1;
    computer_side[1] = 0;
    game_board.ply = 1;
    game_board.reset_stacks();
    game_stack.move_top = 0;
    start_game_record();
}

void cmd_test(const char* line) {
    int depth = max_depth;
    read_int_after_word(line, depth);
    // A loaded book shares the slot table with the search: it goes first.
    // The table and the history the last search left stay.
    drop_book();
    search_for_game(move_search_limits(depth, move_time_limits, NO_TIME_ORIGIN));
}

void cmd_sd(const char* line) {
    if (read_int_after_word(line, max_depth)) {
        depth_from_sd = 1;
        if (max_depth > SD_MAX) max_depth = SD_MAX;
        if (max_depth < SD_MIN) max_depth = SD_MIN;
    }
    printf("maximum search depth is %d plies\n", max_depth);
}

void cmd_search(const char* line) {
    const char* p = line;
    next_word(p);  // "search"
    const std::string_view choice = next_word(p);
    const std::string_view extra = next_word(p);
    if (extra.empty() && (choice == "strong" || choice == "classic")) {
        choose_search_style(choice == "strong" ? SEARCH_STRONG : SEARCH_CLASSIC);
    } else if (!choice.empty()) {
        fputs("usage: search strong, search classic, or search to show it\n", stdout);
        return;
    }
    printf("search %s\n", search_style == SEARCH_STRONG ? "strong" : "classic");
}

void cmd_elo(const char* line) {
    const char* p = line;
    while (is_blank(*p)) p++;
    p += 3;  // "elo"
    bool asked = false;  // a level, or none, was asked for
    bool none = false;
    int elo = 0;
    if (read_int(p, elo)) {
        asked = true;
    } else {
        while (is_blank(*p)) p++;
        if (std::strncmp(p, "off", 3) == 0) {
            asked = none = true;
            p += 3;
        }
    }
    while (is_blank(*p)) p++;
    if (*p != '\0') {
        printf("usage: elo N (%d to %d, the strong search above %d), elo off, or elo to show it\n", STRENGTH_FLOOR,
               STRENGTH_TOP, CLASSIC_TOP);
        return;
    }
    if (asked && none) clear_level();
    if (asked && !none) set_level(elo);
    if (level_in_force)
        printf("elo %d\n", strength_elo);
    else
        fputs("elo off\n", stdout);
}
