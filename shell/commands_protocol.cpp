// The xboard/winboard protocol, version 2. Several handlers act only when
// the whole line is exactly their text: no blanks around it, no carriage
// return.
#include <cstdio>
#include <cstring>

#include "shell/commands.h"
#include "shell/listen.h"
#include "shell/settings.h"

namespace {

constexpr int SEARCH_DEPTH_UNDER_CLOCK = 32;
constexpr int CLOCK_MOVES = 40;  // the budget is a fortieth of the clock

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

void cmd_st(const char* line) {
    int seconds = 0;
    if (read_int_after_word(line, seconds)) time_budget = int64_t(seconds) * 1000;
    max_depth = SEARCH_DEPTH_UNDER_CLOCK;
}

void cmd_time(const char* line) {
    read_int_after_prefix(line, "time", clock_centiseconds);
    max_depth = SEARCH_DEPTH_UNDER_CLOCK;
    // A fortieth of the clock, turned from centiseconds into milliseconds
    // after the division, plus the whole increment.
    time_budget = int64_t(increment_seconds) * 1000 + int64_t(clock_centiseconds / CLOCK_MOVES) * 10;
}

void cmd_otim(const char*) {}

void cmd_level(const char* line) {
    // Moves per session, base time and increment: the first two numbers both
    // land in the clock, so the second (the base) wins. Reading stops at the
    // first item that is no integer, such as the colon of "5:30".
    if (std::strncmp(line, "level", 5) != 0) return;
    const char* p = line + 5;
    if (!read_int(p, clock_centiseconds)) return;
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

void cmd_result(const char*) { computer_side[0] = computer_side[1] = 0; }

void cmd_variant(const char* line) {
    for (const Variant& variant : VARIANTS) {
        if (!line_is(line, variant.line)) continue;
        fputs(variant.message, stdout);
        knightmate = variant.knightmate;
        book_enabled = !variant.knightmate;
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
