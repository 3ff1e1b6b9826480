// The command table, the loop that reads and dispatches lines, and the
// thinking line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/console.h"
#include "shell/game.h"
#include "shell/input.h"
#include "shell/strength.h"
#include "shell/uci.h"
#include "shell/xboard.h"

static_assert(CLASSIC_TOP == 1850, "the help of elo names the level above which the strong search plays");

// clang-format off
const Command command_table[COMMAND_COUNT + 1] = {
    {"help",     cmd_help,     "show this list of commands"},
    {"ls",       cmd_list,     "list moves"},
    {"list",     cmd_list,     "list moves"},
    {"new",      cmd_new,      "new game"},
    {"go",       cmd_go,       "computer starts playing"},
    {"test",     cmd_test,     "search (depth)"},
    {"quit",     cmd_quit,     "leave chess program"},
    {"sd",       cmd_sd,       "set maximum search depth (plies)"},
    {"both",     cmd_both,     "computer plays both sides"},
    {"force",    cmd_force,    "computer plays neither side"},
    {"white",    cmd_white,    "set computer to play white"},
    {"black",    cmd_black,    "set computer to play black"},
    {"undo",     cmd_undo,     "undo move"},
    {"remove",   cmd_remove,   "take back the last two moves"},
    {"quit",     cmd_quit,     "leave chess program"},
    {"xboard",   cmd_xboard,   "switch to xboard mode"},
    {"fen",      cmd_fen,      "setup new position"},
    {"setboard", cmd_fen,      "winboard setup new position"},
    {"edit",     cmd_edit,     "winboard edit mode (not implemented: use setboard)"},
    {"analyze",  cmd_analyze,  "winboard analyze a position"},
    {"st",       cmd_st,       "winboard set time"},
    {"time",     cmd_time,     "winboard your time remaining (csecs)"},
    {"otim",     cmd_otim,     "winboard opponent's remaining time (csecs)"},
    {"level",    cmd_level,    "winboard x moves in y mins"},
    {"protover", cmd_protover, "winboard set implemented features"},
    {"post",     cmd_post,     "winboard show thinking output lines"},
    {"nopost",   cmd_nopost,   "winboard don't show thinking output lines"},
    {"ping",     cmd_ping,     "winboard ping-pong command"},
    {"result",   cmd_result,   "winboard show final result"},
    {"variant",  cmd_variant,  "winboard set chess variant"},
    {"hard",     cmd_hard,     "winboard ponder on"},
    {"easy",     cmd_easy,     "winboard ponder off"},
    {"?",        cmd_move_now, "winboard move now"},
    {"random",   cmd_nothing,  "winboard add random eval (not implemented)"},
    {"accepted", cmd_accepted, "winboard accepted command"},
    {"rejected", cmd_rejected, "winboard rejected command"},
    {"computer", cmd_nothing,  "winboard recognise computer opponent"},
    {"memory",   cmd_memory,   "winboard set the transposition table's size (megabytes)"},
    {"cores",    cmd_cores,    "winboard set the number of search threads"},
    {"option",   cmd_option,   "winboard set an engine option (NAME=VALUE)"},
    {"draw",     cmd_draw,     "winboard offer the computer a draw"},
    {"hint",     cmd_hint,     "winboard show the move the computer expects"},
    {"bk",       cmd_bk,       "winboard list the book's moves for the position"},
    {".",        cmd_nothing,  ""},
    {"exclude",  cmd_exclude,  nullptr},
    {"include",  cmd_include,  nullptr},
    {"board",    cmd_board,    "show the board and the position's FEN (short form: d)"},
    {"d",        cmd_board,    nullptr},
    {"pgn",      cmd_pgn,      "show the game since the last new or set-up as PGN"},
    {"eval",     cmd_eval,     "show the static evaluation term by term"},
    {"elo",      cmd_elo,      "set playing strength (elo N, the strong search above 1850; elo off) or show it"},
    {"search",   cmd_search,   "choose the search (search strong, search classic) or show it"},
    {nullptr,    cmd_move,     "enter moves in algebraic notation"},
};
// clang-format on

const Command* find_command(const char* line) {
    const char* p = line;
    while (is_blank(*p)) p++;
    if (*p == '\0') return nullptr;
    char word[LINE_BUFFER_SIZE];
    size_t length = 0;
    while (p[length] != '\0' && !is_blank(p[length])) {
        word[length] = p[length];
        length++;
    }
    word[length] = '\0';
    const Command* row = command_table;
    while (row->name != nullptr && std::strcmp(row->name, word) != 0) row++;
    return row;
}

namespace {

// `uci` is no row of the table, so that the console's commands and `help`
// stay as they are: at the console it hands the session over to UCI.
bool starts_uci(const char* line) { return next_word(line) == "uci"; }

}  // namespace

int command_loop() {
    char line[LINE_BUFFER_SIZE];
    for (;;) {
        if (!xboard_mode) fputs("ostrel> ", stdout);
        fflush(stdout);
        // In protocol mode lines may have arrived during the last search.
        const int length = xboard_mode ? input_next_line(line, LINE_BUFFER_SIZE) : read_line(line, stdin);
        if (length == READ_END) return EXIT_SUCCESS;
        if (length == READ_FAILED) return EXIT_FAILURE;
        if (!xboard_mode && starts_uci(line)) return uci_loop();
        run_line(line);
    }
}

void run_line(const char* line) {
    const Command* row = find_command(line);
    // `exit` is a word of analysis mode only; elsewhere it is no command.
    if (analysis_mode && first_word_is(line, "exit"))
        end_analysis();
    else if (row != nullptr)
        row->handler(line);
    if (analysis_mode)
        continue_analysis(MAX_SEARCH_DEPTH);
    else if (row != nullptr && computer_side[game_board.side_to_move()])
        game_driver();
}

void cmd_help(const char*) {
    fputs("commands are:\n", stdout);
    for (const Command& row : command_table)
        if (row.help != nullptr) printf("%-8s - %s\n", row.name ? row.name : "", row.help);
}

void cmd_quit(const char*) { std::exit(EXIT_SUCCESS); }

SearchHooks front_end_hooks = CONSOLE_HOOKS;

void listen_for_interrupt() {
    if (interrupt_pending) request_stop(STOP_AND_PLAY);
}

namespace {

// The output ends in the numbers of a thinking line printed without a line
// end, left for the move that follows.
bool thinking_line_open;

// The variation completed from the table (complete_line), each move
// followed by a blank; each move is made so that the next one is printed
// in its own position, and the root position is restored.
void print_variation(const Variation& pv) {
    Variation shown;
    complete_line(game_board, game_stack, pv, shown);
    const int root = game_board.ply;
    for (int i = 0; i < shown.length; i++) {
        print_move(game_board, shown.moves[i], move_notation());
        putchar(' ');
        game_board.make_move(shown.moves[i]);
    }
    while (game_board.ply > root) game_board.unmake_move();
}

}  // namespace

void print_thinking_line(const Iteration& report, int score) {
    const int centiseconds = int((report.elapsed_ms + 5) / 10);
    printf("%i %i %i %i ", report.depth, score, centiseconds, int(report.nodes));
    if (post_thinking) print_variation(report.pv);
    // The last line is ended by what follows it (the move).
    thinking_line_open = report.last || !post_thinking;
    if (!thinking_line_open) putchar('\n');
}

void print_thinking_line(const Iteration& report) { print_thinking_line(report, report.score); }

void finish_thinking_lines(const SearchResult& result) {
    if (result.end == END_ABANDONED) end_thinking_line();
}

void end_thinking_line() {
    if (thinking_line_open) putchar('\n');
    thinking_line_open = false;
}

void thinking_line_ended() { thinking_line_open = false; }
