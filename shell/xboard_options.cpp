// xboard's engine options, read from the table of options
// (shell/options.h): the features that announce them to the GUI, the
// `option NAME=VALUE` command with which it sets them, and the protocol's
// own `memory` and `cores`. At the console the commands work the same.
//
// What became of a value is said in the protocol's form. A value held to
// its bounds is a plain line (GUIs ignore it; XBoard keeps it in its debug
// file), since the GUI's own control holds the value a user can give; a
// setting that could not be made (no memory for the table, a book that
// cannot be used) is for the user to see: `tellusererror` under a GUI. A
// value of the wrong kind is answered as a bad command.
#include <cstdio>
#include <cstring>

#include "shell/game.h"
#include "shell/options.h"
#include "shell/xboard.h"

namespace {

// The control after the name, with the value in force: "-spin VALUE MIN
// MAX", "-check 0|1", "-combo A /// *B", "-file PATH", "-string TEXT",
// "-button".
void print_control(const EngineOption& option) {
    switch (option.kind) {
        case OPTION_CHECK:
            printf("-check %d", option_value(option));
            break;
        case OPTION_SPIN:
            printf("-spin %d %d %d", option_value(option), option.min, option_max(option));
            break;
        case OPTION_COMBO:
            fputs("-combo", stdout);
            for (int i = 0; option.choices[i] != nullptr; i++)
                printf("%s %s%s", i == 0 ? "" : " ///", i == option_value(option) ? "*" : "", option.choices[i]);
            break;
        case OPTION_STRING:
            printf("%s %s", (option.flags & NAMES_A_FILE) != 0 ? "-file" : "-string", option.text());
            break;
        case OPTION_BUTTON:
            fputs("-button", stdout);
            break;
    }
}

void answer_error(const char* kind, const char* line) { printf("Error (%s): %s\n", kind, line); }

// Says what became of a value, as the notes above tell; true when the
// value was of the option's kind.
bool say_outcome(OptionOutcome outcome, const char* report) {
    if (outcome == OPTION_HELD) printf("%s\n", report);
    if (outcome == OPTION_FAILED) report_to_user(report);
    return outcome != OPTION_REFUSED;
}

// `memory N` and `cores N` set the option named: the number is the word
// after the command; a line without one changes nothing.
void set_by_command(const char* line, const char* option_name) {
    const char* p = line;
    while (is_blank(*p)) p++;
    const char* word = p;
    while (*p != '\0' && !is_blank(*p)) p++;
    const std::string_view command(word, size_t(p - word));
    while (is_blank(*p)) p++;
    const char* number = p;
    while (*p != '\0' && !is_blank(*p)) p++;
    if (p == number) return;
    char said_as[LINE_BUFFER_SIZE];
    std::snprintf(said_as, sizeof said_as, "%.*s", int(command.size()), command.data());
    static char report[OPTION_REPORT_SIZE];
    const EngineOption& option = *find_option(option_name, UCI_OFFERS);
    const OptionOutcome outcome = set_option(option, {number, size_t(p - number)}, report, said_as);
    if (!say_outcome(outcome, report)) answer_error("bad value", line);
}

}  // namespace

void report_to_user(const char* text) {
    if (xboard_mode)
        printf("tellusererror %s\n", text);
    else
        printf("%s\n", text);
}

void print_option_features() {
    for (const EngineOption& option : engine_options()) {
        if ((option.flags & XBOARD_OFFERS) == 0) continue;
        printf("feature option=\"%s ", option.name);
        print_control(option);
        fputs("\"\n", stdout);
    }
}

void cmd_option(const char* line) {
    while (is_blank(*line)) line++;
    // The name runs from after the command word to the '=' (or the end of
    // the line); the value is the rest of the line without blanks around
    // it. A button has no value.
    const char* name = line + (sizeof "option" - 1);
    while (is_blank(*name)) name++;
    const char* equals = std::strchr(name, '=');
    const char* name_end = equals != nullptr ? equals : name + std::strlen(name);
    while (name_end > name && is_blank(name_end[-1])) name_end--;
    const EngineOption* option = find_option({name, size_t(name_end - name)}, XBOARD_OFFERS);
    if (option == nullptr) {
        answer_error("unknown option", line);
        return;
    }
    if (equals == nullptr && option->kind != OPTION_BUTTON) {
        answer_error("bad value", line);
        return;
    }
    std::string_view value;
    if (equals != nullptr) {
        const char* start = equals + 1;
        while (is_blank(*start)) start++;
        size_t length = std::strlen(start);
        while (length > 0 && is_blank(start[length - 1])) length--;
        value = {start, length};
    }
    static char report[OPTION_REPORT_SIZE];
    if (!say_outcome(set_option(*option, value, report), report)) answer_error("bad value", line);
}

void cmd_memory(const char* line) { set_by_command(line, "Hash"); }

void cmd_cores(const char* line) { set_by_command(line, "Threads"); }
