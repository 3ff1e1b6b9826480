// The UCI session: the hand-over from the console, the identification and
// options, the command table of UCI and the loop that reads whole lines.
#include "shell/uci.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/console.h"
#include "shell/game.h"
#include "shell/input.h"
#include "shell/options.h"

bool uci_book_due;

namespace {

// A line that ended the wait for `stop` and still has to run.
char pending_line[INPUT_LINE_SIZE];
bool line_pending;

// How UCI writes an empty string, as a default and as a value.
constexpr char EMPTY_STRING[] = "<empty>";

// "option name NAME type KIND ...", the default as the table gives it.
void print_option(const EngineOption& option) {
    printf("option name %s type ", option.name);
    switch (option.kind) {
        case OPTION_CHECK:
            printf("check default %s", option_default(option) ? "true" : "false");
            break;
        case OPTION_SPIN:
            printf("spin default %d min %d max %d", option_default(option), option.min, option_max(option));
            break;
        case OPTION_COMBO:
            printf("combo default %s", option.choices[option_default(option)]);
            for (int i = 0; option.choices[i] != nullptr; i++) printf(" var %s", option.choices[i]);
            break;
        case OPTION_STRING: {
            const char* text = option_default_text(option);
            printf("string default %s", text[0] != '\0' ? text : EMPTY_STRING);
            break;
        }
        case OPTION_BUTTON:
            fputs("button", stdout);
            break;
    }
    putchar('\n');
}

void print_identity() {
    printf("id name Ostrel %s\n", VERSION);
    fputs("id author Vardolin\n", stdout);
    for (const EngineOption& option : engine_options())
        if ((option.flags & UCI_OFFERS) != 0) print_option(option);
    fputs("uciok\n", stdout);
}

void print_data(std::string_view text) {
    if (!text.empty()) fwrite(text.data(), 1, text.size(), stdout);
}

// The rest of the line after p, without blanks around it.
std::string_view rest_of_line(const char* p) {
    while (is_blank(*p)) p++;
    size_t length = std::strlen(p);
    while (length > 0 && is_blank(p[length - 1])) length--;
    return {p, length};
}

// The option name runs from "name" to "value"; the value is the rest of the
// line. Names and values are compared without regard to case. Whatever
// the table reports goes out as "info string REPORT".
void cmd_setoption(const char* args) {
    const char* p = args;
    if (next_word(p) != "name") {
        fputs("info string setoption needs: name NAME [value VALUE]\n", stdout);
        return;
    }
    const char* name_start = p;
    const char* name_end = p;
    std::string_view value;
    for (const char* q = p;;) {
        const std::string_view word = next_word(q);
        if (word.empty()) break;
        if (word == "value") {
            value = rest_of_line(q);
            break;
        }
        name_end = word.data() + word.size();
    }
    while (is_blank(*name_start)) name_start++;
    const std::string_view name(name_start, size_t(name_end > name_start ? name_end - name_start : 0));
    const EngineOption* option = find_option(name, UCI_OFFERS);
    if (option == nullptr) {
        fputs("info string unknown option: ", stdout);
        print_data(name);
        putchar('\n');
        return;
    }
    if (option->kind == OPTION_STRING && value == EMPTY_STRING) value = {};
    static char report[OPTION_REPORT_SIZE];
    if (set_option(*option, value, report) != OPTION_SET) printf("info string %s\n", report);
}

void cmd_uci(const char*) { print_identity(); }

void cmd_isready(const char*) { fputs("readyok\n", stdout); }

void cmd_ucinewgame(const char*) {
    start_new_game(false);
    seed_session_generator();
    uci_book_due = true;
    reset_uci_position();
    load_book_if_due();
}

// During a search `quit` stands for `stop`, as every command that needs the
// engine idle does: the search's bestmove and those of the commands before
// it go out first, and the program ends once it is read between searches.
void cmd_quit_uci(const char*) { std::exit(EXIT_SUCCESS); }

void cmd_ignored(const char*) {}

// clang-format off
constexpr UciCommand UCI_COMMANDS[] = {
    {"isready",    cmd_isready,    ACTS_AT_ONCE},
    {"stop",       uci_stop,       ACTS_AT_ONCE},
    {"ponderhit",  uci_ponderhit,  ACTS_AT_ONCE},
    {"debug",      cmd_ignored,    ACTS_AT_ONCE},
    {"uci",        cmd_uci,        NEEDS_IDLE},
    {"setoption",  cmd_setoption,  NEEDS_IDLE},
    {"register",   cmd_ignored,    NEEDS_IDLE},
    {"ucinewgame", cmd_ucinewgame, NEEDS_IDLE},
    {"position",   uci_position,   NEEDS_IDLE},
    {"go",         uci_go,         NEEDS_IDLE},
    {"eval",       cmd_eval,       NEEDS_IDLE},
    {"quit",       cmd_quit_uci,   NEEDS_IDLE},
};
// clang-format on

}  // namespace

void start_uci_session() {
    start_session_options();
    uci_book_due = true;
    line_pending = false;
    // Every process draws its own book moves and choices from here on.
    seed_session_generator();
    reset_uci_position();
    putchar('\n');
    print_identity();
    if (book_file_report[0] != '\0') printf("info string %s\n", book_file_report);
}

std::string_view next_word(const char*& p) {
    while (is_blank(*p)) p++;
    const char* start = p;
    while (*p != '\0' && !is_blank(*p)) p++;
    return {start, size_t(p - start)};
}

bool text_book_wanted() { return book_option || book_file_name[0] == '\0'; }

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

const UciCommand* find_uci_command(const char* line, const char** args) {
    const char* p = line;
    const std::string_view word = next_word(p);
    *args = p;
    for (const UciCommand& command : UCI_COMMANDS)
        if (word == command.name) return &command;
    return nullptr;
}

void run_after_go(const char* line) {
    std::strncpy(pending_line, line, INPUT_LINE_SIZE - 1);
    pending_line[INPUT_LINE_SIZE - 1] = '\0';
    line_pending = true;
}

void report_cut_line() {
    printf("info string line too long (over %d characters), ignored\n", INPUT_LINE_SIZE - 1);
}

void uci_line(const char* line) {
    const char* args = nullptr;
    const UciCommand* command = find_uci_command(line, &args);
    if (command != nullptr) {
        command->handler(args);
        return;
    }
    const char* p = line;
    if (next_word(p).empty()) return;
    fputs("info string unknown command: ", stdout);
    print_data(rest_of_line(line));
    putchar('\n');
}

bool uci_next_line(char* line, int& status) {
    for (;;) {
        fflush(stdout);
        if (line_pending) {
            line_pending = false;
            std::memcpy(line, pending_line, INPUT_LINE_SIZE);
            return true;
        }
        const int length = input_next_line(line, INPUT_LINE_SIZE);
        if (length == READ_END || length == READ_FAILED) {
            status = length == READ_END ? EXIT_SUCCESS : EXIT_FAILURE;
            return false;
        }
        if (!input_line_cut) return true;
        report_cut_line();
    }
}

int uci_loop() {
    start_uci_session();
    static char line[INPUT_LINE_SIZE];
    int status = EXIT_SUCCESS;
    while (uci_next_line(line, status)) uci_line(line);
    return status;
}
