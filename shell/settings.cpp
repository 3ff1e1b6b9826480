/*
 * Defines the settings with their starting values; choosing the strong search also turns on its
 * table.
 */
#include "shell/settings.h"

#include "search/sized_table.h"

int xboard_mode;
int max_depth = START_MAX_DEPTH;
int book_enabled = 1;
int book_option;
int computer_side[2];
int clock_centiseconds;
int increment_seconds;
const char* variant_name = "normal";
int moves_per_session;
int move_time_mode;
int64_t move_time_ms = NO_TIME_LIMIT;
int depth_from_sd;
int post_thinking = 1;
int multi_pv = 1;
TimeLimits move_time_limits;
int search_style = SEARCH_CLASSIC;

void choose_search_style(int style) {
    // Any value but SEARCH_STRONG becomes classic, so no unknown style is stored here.
    search_style = style == SEARCH_STRONG ? SEARCH_STRONG : SEARCH_CLASSIC;
    if (search_style == SEARCH_STRONG) ensure_strong_table();
}

void ensure_strong_table() {
    // Zero megabytes means no size yet; one already set is kept.
    if (table_megabytes() == 0) set_table_megabytes(DEFAULT_TABLE_MB);
}
