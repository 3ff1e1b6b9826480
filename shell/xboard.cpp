// The handlers of the xboard/winboard protocol: features, time control,
// thinking output, ping, results and variants.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/console.h"
#include "shell/game.h"
#include "shell/xboard.h"

namespace {

constexpr int SEARCH_DEPTH_UNDER_CLOCK = 32;

bool line_is(const char* line, const char* text) { return std::strcmp(line, text) == 0; }

// The features after the engine's name and its variants; the Elo option
// and done=1 follow them.
constexpr const char* LATER_FEATURES[] = {
    "feature random=0\n",
    "feature setboard=1\n",
    "feature analyze=1\n",
    "feature pause=0\n",
    "feature reuse=0\n",
    "feature memory=1\n",
    "feature smp=1\n",
    "feature exclude=1\n",
    "feature done=1\n",
};

}  // namespace

constexpr int XBOARD_MATE = 100000;  // a mate in N moves is XBOARD_MATE + N

int xboard_score(int score) {
    if (!is_mate_score(score)) return score;
    return score > 0 ? XBOARD_MATE + mate_in_moves(score) : -XBOARD_MATE - mate_in_moves(score);
}

void print_xboard_thinking(const Iteration& report) {
    if (report.line_count == 0) {
        print_thinking_line(report, xboard_score(report.score));
        return;
    }
    // One line for each, best first; the last one is left as the last
    // line of a search is.
    for (int k = 0; k < report.line_count; k++) {
        const SearchLine& line = report.lines[k];
        print_thinking_line({report.depth, line.score, report.elapsed_ms, report.nodes, line.move, line.pv,
                             report.last && k == report.line_count - 1},
                            xboard_score(line.score));
    }
}

// The console's prompt has no line end: the protocol's lines start on a
// line of their own.
void cmd_xboard(const char*) {
    if (!xboard_mode) putchar('\n');
    xboard_mode = 1;
    front_end_hooks.iteration = print_xboard_thinking;
    front_end_hooks.poll = listen_to_xboard;
    fputs("feature done=0\n", stdout);
}

void cmd_protover(const char* line) {
    if (!line_is(line, "protover 2")) return;
    fputs("feature draw=1\n", stdout);
    fputs("feature ping=1\n", stdout);
    printf("feature myname=\"Ostrel %s by Vardolin\"\n", VERSION);
    fputs("feature time=1\n", stdout);
    fputs("feature colors=1\n", stdout);
    fputs("feature sigint=0\n", stdout);
    fputs("feature sigterm=0\n", stdout);
    fputs("feature variants=\"", stdout);
    for (const Variant& variant : VARIANTS) printf("%s%s", &variant == VARIANTS ? "" : ",", variant.name);
    fputs("\"\n", stdout);
    for (const char* feature : LATER_FEATURES) {
        if (line_is(feature, "feature done=1\n")) print_option_features();
        fputs(feature, stdout);
    }
    // A book named on the command line that could not be used, for the
    // GUI to show.
    if (book_file_report[0] != '\0') report_to_user(book_file_report);
}

// A time per move: every move may use it, until `level` asks for a clock.
void cmd_st(const char* line) {
    int seconds = 0;
    if (read_int_after_word(line, seconds)) {
        move_time_mode = 1;
        move_time_ms = int64_t(seconds) * 1000;
        move_time_limits = budget_from_move_time(move_time_ms);
    }
    max_depth = SEARCH_DEPTH_UNDER_CLOCK;
}

// The clock before a move. Under a clock it gives the budget of the move;
// with a time per move it can only shorten that time to what the clock
// holds. A depth that `sd` set in this game stays.
void cmd_time(const char* line) {
    // The engine's next move is the one after the opponent's when the
    // opponent is to move.
    read_engine_clock(line, game_board.ply + (computer_side[game_board.side_to_move()] ? 0 : 1));
}

void read_engine_clock(const char* line, int engine_ply) {
    read_int_after_prefix(line, "time", clock_centiseconds);
    if (!depth_from_sd) max_depth = SEARCH_DEPTH_UNDER_CLOCK;
    const int64_t clock_ms = int64_t(clock_centiseconds) * 10;
    if (move_time_mode) {
        move_time_limits = budget_from_move_time(std::min(move_time_ms, clock_ms));
        return;
    }
    move_time_limits = budget_from_clock(clock_ms, int64_t(increment_seconds) * 1000,
                                         clock_moves_to_go(moves_per_session, engine_ply / 2));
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

// The line must be exactly "variant NAME".
void cmd_variant(const char* line) {
    constexpr size_t WORD = sizeof "variant " - 1;
    for (const Variant& variant : VARIANTS) {
        if (std::strncmp(line, "variant ", WORD) != 0) break;
        const char* name = line + WORD;
        if (!line_is(name, variant.name) && (variant.other_name == nullptr || !line_is(name, variant.other_name)))
            continue;
        printf("[variant = %s]\n", variant.name);
        choose_variant(variant);
        // `new` comes before `variant`: a book it loaded for normal chess
        // must not answer in a variant that plays without one.
        if (!book_enabled) drop_book();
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

namespace {

// The text after the command word, without blanks around it: a move or
// "all".
void act_on_moves(const char* line, void (*on_move)(const char*), void (*on_all)()) {
    char text[LINE_BUFFER_SIZE];
    const char* p = line;
    while (is_blank(*p)) p++;
    while (*p != '\0' && !is_blank(*p)) p++;
    while (is_blank(*p)) p++;
    size_t length = std::strlen(p);
    while (length > 0 && is_blank(p[length - 1])) length--;
    if (length >= sizeof text) length = sizeof text - 1;
    std::memcpy(text, p, length);
    text[length] = '\0';
    if (std::strcmp(text, "all") == 0)
        on_all();
    else
        on_move(text);
}

}  // namespace

void cmd_exclude(const char* line) { act_on_moves(line, exclude_move, exclude_all_moves); }

void cmd_include(const char* line) { act_on_moves(line, include_move, include_all_moves); }

bool ponder_on;

void cmd_hard(const char*) { ponder_on = true; }

void cmd_easy(const char*) { ponder_on = false; }
