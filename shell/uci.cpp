// The UCI session: the hand-over from the console, the identification and
// options, the command table of UCI and the loop that reads whole lines.
#include "shell/uci.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "shell/input.h"
#include "shell/game.h"
#include "search/sized_table.h"
#include "shell/strength.h"

bool uci_own_book;
bool uci_book_due;
int uci_multi_pv = 1;
bool uci_ponder;

namespace {

// UCI_LimitStrength and UCI_Elo as the GUI set them; the level in force
// (strength_elo) is UCI_Elo while the strength is limited, else the top.
bool limit_strength_option;
int elo_option = STRENGTH_TOP;

void put_level_in_force() { strength_elo = limit_strength_option ? elo_option : STRENGTH_TOP; }

// A line that ended the wait for `stop` and still has to run.
char pending_line[INPUT_LINE_SIZE];
bool line_pending;

// The cores of the machine, at most MAX_SEARCH_THREADS.
int max_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores > unsigned(MAX_SEARCH_THREADS) ? MAX_SEARCH_THREADS : int(cores);
}

// How UCI writes an empty string, as a default and as a value.
constexpr char EMPTY_STRING[] = "<empty>";

// OwnBook starts on when the program was started with a book: "-book" last
// or "-bookfile PATH".
bool own_book_by_default() { return book_option || book_file_argument != nullptr; }

void print_identity() {
    printf("id name Ostrel %s\n", VERSION);
    fputs("id author Vardolin\n", stdout);
    // The default first, then the others in the table's order.
    printf("option name UCI_Variant type combo default %s var %s", NORMAL_VARIANT.uci_name, NORMAL_VARIANT.uci_name);
    for (const Variant& variant : VARIANTS)
        if (&variant != &NORMAL_VARIANT) printf(" var %s", variant.uci_name);
    putchar('\n');
    printf("option name OwnBook type check default %s\n", own_book_by_default() ? "true" : "false");
    fputs("option name Ponder type check default false\n", stdout);
    fputs("option name Clear Hash type button\n", stdout);
    printf("option name BookFile type string default %s\n", book_file_argument ? book_file_argument : EMPTY_STRING);
    printf("option name BookDepth type spin default 0 min 0 max %d\n", BOOK_DEPTH_LIMIT);
    printf("option name MultiPV type spin default 1 min 1 max %d\n", MULTI_PV_LIMIT);
    fputs("option name UCI_LimitStrength type check default false\n", stdout);
    printf("option name UCI_Elo type spin default %d min %d max %d\n", STRENGTH_TOP, STRENGTH_FLOOR, STRENGTH_TOP);
    printf("option name Hash type spin default %d min %d max %d\n", DEFAULT_TABLE_MB, MIN_TABLE_MB, MAX_TABLE_MB);
    printf("option name Threads type spin default 1 min 1 max %d\n", max_threads());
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

void set_variant(std::string_view value) {
    for (const Variant& variant : VARIANTS) {
        if (!same_word(value, variant.uci_name)) continue;
        choose_variant(variant);
        uci_book_due = true;
        reset_uci_position();
        return;
    }
    fputs("info string unknown variant: ", stdout);
    print_data(value);
    putchar('\n');
}

// A check option: true or false, else a report; returns whether it was set.
bool set_check(const char* name, std::string_view value, bool& option) {
    if (same_word(value, "true") || same_word(value, "false")) {
        option = same_word(value, "true");
        return true;
    }
    printf("info string %s takes true or false, not: ", name);
    print_data(value);
    putchar('\n');
    return false;
}

void set_own_book(std::string_view value) {
    if (set_check("OwnBook", value, uci_own_book)) uci_book_due = true;
}

// BookFile: the .bin book; an empty value drops it. The text book follows
// whether one is named (see text_book_wanted).
void set_book_file(std::string_view value) {
    if (value == EMPTY_STRING) value = {};
    char path[INPUT_LINE_SIZE];
    const size_t length = value.size() < sizeof path ? value.size() : sizeof path - 1;
    if (length > 0) std::memcpy(path, value.data(), length);  // an empty view may hold no pointer
    path[length] = '\0';
    char report[POLYGLOT_REPORT_SIZE];
    if (!choose_book_file(path, report)) printf("info string %s\n", report);
    uci_book_due = true;
}

void set_book_depth(std::string_view value) {
    char text[16] = {};
    if (!value.empty() && value.size() < sizeof text) std::memcpy(text, value.data(), value.size());
    const char* p = text;
    int depth = 0;
    if (value.size() < sizeof text && read_int(p, depth) && *p == '\0' && depth >= 0 && depth <= BOOK_DEPTH_LIMIT) {
        book_depth = depth;
        return;
    }
    printf("info string BookDepth takes 0 to %d, not: ", BOOK_DEPTH_LIMIT);
    print_data(value);
    putchar('\n');
}

// A spin option's value: an integer, saturating, clamped to min..max.
bool read_spin(std::string_view value, const char* name, int min, int max, int& number) {
    char text[24] = {};
    const size_t length = value.size() < sizeof text - 1 ? value.size() : sizeof text - 1;
    value.copy(text, length);  // an empty value may have no data at all
    const char* p = text;
    if (value.size() >= sizeof text || !read_int(p, number) || *p != '\0') {
        printf("info string %s takes a number from %d to %d, not: ", name, min, max);
        print_data(value);
        putchar('\n');
        return false;
    }
    number = number < min ? min : number > max ? max : number;
    return true;
}

void set_hash(std::string_view value) {
    int megabytes = 0;
    if (!read_spin(value, "Hash", MIN_TABLE_MB, MAX_TABLE_MB, megabytes)) return;
    if (!set_table_megabytes(megabytes)) printf("info string no memory for a table of %d MB\n", megabytes);
}

void set_threads(std::string_view value) {
    int count = 0;
    if (read_spin(value, "Threads", 1, max_threads(), count)) set_search_threads(count);
}

void set_limit_strength(std::string_view value) {
    if (same_word(value, "true") || same_word(value, "false")) {
        limit_strength_option = same_word(value, "true");
        put_level_in_force();
        return;
    }
    fputs("info string UCI_LimitStrength takes true or false, not: ", stdout);
    print_data(value);
    putchar('\n');
}

// MultiPV: a number, held to 1..MULTI_PV_LIMIT.
void set_multi_pv(std::string_view value) {
    // The value ends its line, which goes on to its terminating zero.
    const char* p = value.data();
    int lines = 0;
    if (!value.empty() && read_int(p, lines) && p == value.data() + value.size()) {
        uci_multi_pv = lines < 1 ? 1 : lines > MULTI_PV_LIMIT ? MULTI_PV_LIMIT : lines;
        return;
    }
    printf("info string MultiPV takes a number from 1 to %d, not: ", MULTI_PV_LIMIT);
    print_data(value);
    putchar('\n');
}

// A number outside the range is held at its nearer end.
void set_elo(std::string_view value) {
    // The value ends its line, which goes on to its terminating zero.
    const char* p = value.data();
    int elo = 0;
    if (!value.empty() && read_int(p, elo) && p == value.data() + value.size()) {
        elo_option = held_level(elo);
        put_level_in_force();
        return;
    }
    printf("info string UCI_Elo takes a number from %d to %d, not: ", STRENGTH_FLOOR, STRENGTH_TOP);
    print_data(value);
    putchar('\n');
}

// Clear Hash: the tables the next search starts from. A loaded book lives
// in the slot table and stays.
void clear_hash() {
    clear_sized_table();
    if (book_count == 0)
        clear_search_tables();
    else
        std::memset(history_table, 0, sizeof history_table);
}

// The option name runs from "name" to "value"; the value is the rest of the
// line. Names and values are compared without regard to case.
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
    if (same_word(name, "UCI_Variant")) {
        set_variant(value);
    } else if (same_word(name, "OwnBook")) {
        set_own_book(value);
    } else if (same_word(name, "MultiPV")) {
        set_multi_pv(value);
    } else if (same_word(name, "Ponder")) {
        set_check("Ponder", value, uci_ponder);
    } else if (same_word(name, "Clear Hash")) {
        clear_hash();
    } else if (same_word(name, "BookFile")) {
        set_book_file(value);
    } else if (same_word(name, "BookDepth")) {
        set_book_depth(value);
    } else if (same_word(name, "Hash")) {
        set_hash(value);
    } else if (same_word(name, "Threads")) {
        set_threads(value);
    } else if (same_word(name, "UCI_LimitStrength")) {
        set_limit_strength(value);
    } else if (same_word(name, "UCI_Elo")) {
        set_elo(value);
    } else {
        fputs("info string unknown option: ", stdout);
        print_data(name);
        putchar('\n');
    }
}

void cmd_uci(const char*) { print_identity(); }

void cmd_isready(const char*) { fputs("readyok\n", stdout); }

void cmd_ucinewgame(const char*) {
    start_new_game(false);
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
    {"quit",       cmd_quit_uci,   NEEDS_IDLE},
};
// clang-format on

}  // namespace

void start_uci_session() {
    choose_variant(NORMAL_VARIANT);
    uci_own_book = own_book_by_default();
    uci_ponder = false;
    uci_book_due = true;
    limit_strength_option = false;
    elo_option = STRENGTH_TOP;
    put_level_in_force();
    uci_multi_pv = 1;
    line_pending = false;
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
