// xboard's engine options: the features that announce them to the GUI and
// the `option NAME=VALUE` command with which it sets them. At the console
// the command works the same.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "search/strong.h"

#include "shell/game.h"
#include "shell/strength.h"
#include "shell/xboard.h"

namespace {

// One option: its name, the control the feature announces after the name
// with the current value ("-file PATH", "-spin VALUE MIN MAX"), and the
// setter, which returns false for a value it refuses.
struct XboardOption {
    const char* name;
    void (*print_control)();
    bool (*set)(const char* value);
};

void print_book_file() { printf("-file %s", book_file_name); }

// The value is taken even when the book cannot be used; that is reported.
bool set_book_file(const char* value) {
    char report[POLYGLOT_REPORT_SIZE];
    if (!choose_book_file(value, report)) report_to_user(report);
    return true;
}

void print_book_depth() { printf("-spin %d 0 %d", book_depth, BOOK_DEPTH_LIMIT); }

bool set_book_depth(const char* value) {
    const char* p = value;
    int depth = 0;
    if (!read_int(p, depth) || *p != '\0' || depth < 0 || depth > BOOK_DEPTH_LIMIT) return false;
    book_depth = depth;
    return true;
}

void print_multi_pv() { printf("-spin %d 1 %d", multi_pv, MULTI_PV_LIMIT); }

// Values outside 1..MULTI_PV_LIMIT are held to it, as GUIs expect of a spin.
bool set_multi_pv(const char* value) {
    const char* p = value;
    int lines = 0;
    if (!read_int(p, lines) || *p != '\0') return false;
    multi_pv = lines < 1 ? 1 : lines > MULTI_PV_LIMIT ? MULTI_PV_LIMIT : lines;
    return true;
}

// The level in force is the value the GUI shows; full strength is the top.
void print_elo() { printf("-spin %d %d %d", strength_elo, STRENGTH_FLOOR, STRENGTH_TOP); }

// Levels outside the range are held to it.
bool set_elo(const char* value) {
    const char* p = value;
    int elo = 0;
    if (!read_int(p, elo) || *p != '\0') return false;
    strength_elo = held_level(elo);
    return true;
}

// The search in force: Classic or Strong (as the names are written, or in
// any case).
void print_search() { fputs("-combo Classic /// Strong", stdout); }
bool set_search(const char* value) {
    if (strcasecmp(value, "Classic") != 0 && strcasecmp(value, "Strong") != 0) return false;
    choose_search_style(strcasecmp(value, "Strong") == 0 ? SEARCH_STRONG : SEARCH_CLASSIC);
    return true;
}

// clang-format off
constexpr XboardOption XBOARD_OPTIONS[] = {
    {"BookFile",  print_book_file,  set_book_file},
    {"BookDepth", print_book_depth, set_book_depth},
    {"MultiPV",   print_multi_pv,   set_multi_pv},
    {"Elo",       print_elo,        set_elo},
    {"Search",    print_search,     set_search},
};
// clang-format on

void answer_error(const char* kind, const char* line) { printf("Error (%s): %s\n", kind, line); }

}  // namespace

void report_to_user(const char* text) {
    if (xboard_mode)
        printf("tellusererror %s\n", text);
    else
        printf("%s\n", text);
}

void print_option_features() {
    for (const XboardOption& option : XBOARD_OPTIONS) {
        printf("feature option=\"%s ", option.name);
        option.print_control();
        fputs("\"\n", stdout);
    }
}

void cmd_option(const char* line) {
    while (is_blank(*line)) line++;
    // The name runs from after the command word to the '=' (or the end of
    // the line); the value is the rest of the line without blanks around
    // it.
    const char* name = line + (sizeof "option" - 1);
    while (is_blank(*name)) name++;
    const char* equals = std::strchr(name, '=');
    const char* name_end = equals != nullptr ? equals : name + std::strlen(name);
    while (name_end > name && is_blank(name_end[-1])) name_end--;
    for (const XboardOption& option : XBOARD_OPTIONS) {
        const size_t name_length = std::strlen(option.name);
        if (size_t(name_end - name) != name_length || std::strncmp(name, option.name, name_length) != 0) continue;
        char value[LINE_BUFFER_SIZE] = "";
        if (equals == nullptr) {
            answer_error("bad value", line);
            return;
        }
        const char* start = equals + 1;
        while (is_blank(*start)) start++;
        size_t length = std::strlen(start);
        while (length > 0 && is_blank(start[length - 1])) length--;
        if (length >= sizeof value) length = sizeof value - 1;  // lines are no longer
        std::memcpy(value, start, length);
        value[length] = '\0';
        if (!option.set(value)) answer_error("bad value", line);
        return;
    }
    answer_error("unknown option", line);
}
