// The xboard/winboard protocol, version 2. Several handlers act only when
// the whole line is exactly their text: no blanks around it, no carriage
// return.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/commands.h"
#include "shell/listen.h"
#include "shell/settings.h"
#include "shell/time_control.h"

namespace {

constexpr int SEARCH_DEPTH_UNDER_CLOCK = 32;

bool line_is(const char* line, const char* text) { return std::strcmp(line, text) == 0; }

constexpr const char* FEATURES[] = {
    "feature draw=1\n",
    "feature ping=0\n",
    "feature myname=\"Ostrel 1.4.5 by Vardolin\"\n",
    "feature time=1\n",
    "feature colors=1\n",
    "feature sigint=0\n",
    "feature sigterm=0\n",
    "feature variants=\"knightmate,normal,nocastle\"\n",
    "feature random=0\n",
    "feature setboard=1\n",
    "feature analyze=1\n",
    "feature pause=0\n",
    "feature reuse=0\n",
    "feature memory=0\n",
    "feature done=1\n",
};

struct Variant {
    const char* line;
    const char* message;
    int knightmate;
};
constexpr Variant VARIANTS[] = {
    {"variant knightmate", "[variant = knightmate]\n", 1},
    {"variant normal", "[variant = normal]\n", 0},
    {"variant nocastle", "[variant = nocastle]\n", 0},
};

}  // namespace

void cmd_xboard(const char*) {
    xboard_mode = 1;
    search_listener = listen_to_xboard;
    fputs("feature done=0\n", stdout);
}

void cmd_protover(const char* line) {
    if (!line_is(line, "protover 2")) return;
    for (const char* feature : FEATURES) fputs(feature, stdout);
}

// A time per move: every move may use it, until `level` asks for a clock.
void cmd_st(const char* line) {
    int seconds = 0;
    if (read_int_after_word(line, seconds)) {
        move_time_mode = 1;
        move_time_ms = int64_t(seconds) * 1000;
        budget_from_move_time(move_time_ms);
    }
    max_depth = SEARCH_DEPTH_UNDER_CLOCK;
}

// The clock before a move. Under a clock it gives the budget of the move;
// with a time per move it can only shorten that time to what the clock
// holds. A depth that `sd` set in this game stays.
void cmd_time(const char* line) {
    read_int_after_prefix(line, "time", clock_centiseconds);
    if (!depth_from_sd) max_depth = SEARCH_DEPTH_UNDER_CLOCK;
    const int64_t clock_ms = int64_t(clock_centiseconds) * 10;
    if (move_time_mode) {
        budget_from_move_time(std::min(move_time_ms, clock_ms));
        return;
    }
    // The engine's next move is the one after the opponent's when the
    // opponent is to move.
    const int engine_ply = ply + (computer_side[side_to_move()] ? 0 : 1);
    budget_from_clock(clock_ms, int64_t(increment_seconds) * 1000, clock_moves_to_go(moves_per_session, engine_ply / 2));
}

void cmd_otim(const char*) {}

void cmd_level(const char* line) {
    // Moves per session, base time and increment: the first two numbers both
    // land in the clock, so the second (the base) wins, and the next `time`
    // gives the budget from the clock again. Reading stops at the first item
    // that is no integer, such as the colon of "5:30".
    if (std::strncmp(line, "level", 5) != 0) return;
    move_time_mode = 0;
    const char* p = line + 5;
    if (!read_int(p, clock_centiseconds)) return;
    moves_per_session = clock_centiseconds;
    if (!read_int(p, clock_centiseconds)) return;
    read_int(p, increment_seconds);
}

void cmd_post(const char*) { post_thinking = 1; }

void cmd_nopost(const char*) { post_thinking = 0; }

void cmd_ping(const char* line) {
    int number = 0;
    read_int_after_word(line, number);
    printf("pong %d\n", number);
}

void cmd_result(const char* line) {
    computer_side[0] = computer_side[1] = 0;
    note_result_line(line);
}

void cmd_variant(const char* line) {
    for (const Variant& variant : VARIANTS) {
        if (!line_is(line, variant.line)) continue;
        fputs(variant.message, stdout);
        knightmate = variant.knightmate;
        book_enabled = !variant.knightmate;
        variant_name = variant.line + std::strlen("variant ");
        return;
    }
    fputs("unknown variant\n", stdout);
}

void cmd_accepted(const char* line) {
    if (line_is(line, "accepted")) fputs("feature accepted\n", stdout);
}

void cmd_rejected(const char* line) {
    if (line_is(line, "rejected")) fputs("feature rejected\n", stdout);
}

// "?" asks to move now. During a search in protocol mode the listener acts
// on it; read between searches it has nothing to stop and prints nothing.
void cmd_move_now(const char*) {}

void cmd_nothing(const char*) {}
