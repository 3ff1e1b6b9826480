// The engine's options, declared once: each row of the table gives the
// name, the kind of value, the default and the bounds, which front ends
// offer it, and what setting it does. UCI prints its `option name ...`
// lines from the table and answers `setoption` through it (shell/uci.cpp);
// xboard prints its `feature option=...` lines from it and answers
// `option NAME=VALUE`, `memory` and `cores` through it
// (shell/xboard_options.cpp), and the console's `option` is xboard's.
//
// A value is read by the parser of its kind, the same for every front end:
// a check takes true or false (or 1 or 0), a spin an integer (saturating,
// then held to its bounds), a combo one of its choices (in any case), a
// string anything, a button nothing. What became of it comes back as an
// OptionOutcome with a report, which each front end says in its own form.
//
// Adding an option is adding a row: its value lives in an int of its own
// (or the action keeps it), and the action does the rest.
#pragma once

#include <span>
#include <string_view>

#include "book/polyglot.h"
#include "shell/input.h"

enum OptionKind { OPTION_CHECK, OPTION_SPIN, OPTION_COMBO, OPTION_STRING, OPTION_BUTTON };

// EngineOption::flags: who offers the option, and two details of it.
constexpr int UCI_OFFERS = 1;     // `option name ...` after `uci`; setoption
constexpr int XBOARD_OFFERS = 2;  // `feature option=...`; `option NAME=VALUE` (at the console too)
constexpr int SESSION_VALUE = 4;  // a UCI session starts with the default, whatever was set before
constexpr int NAMES_A_FILE = 8;   // a string that xboard offers as a file (-file, not -string)

// A report: a value held to its bounds or refused, echoed as it came (at
// most a whole UCI line), or what an action could not do.
constexpr int OPTION_REPORT_SIZE =
    INPUT_LINE_SIZE + 256 > POLYGLOT_REPORT_SIZE ? INPUT_LINE_SIZE + 256 : POLYGLOT_REPORT_SIZE;

struct EngineOption {
    const char* name;  // as the GUI shows it; compared without regard to case
    OptionKind kind;
    int flags;
    // Check (0 or 1), spin, combo (the index of the choice): where the
    // value in force is kept, set before the action runs; nullptr where
    // the action keeps it.
    int* value = nullptr;
    int default_value = 0;
    int min = 0;  // spin: the bounds
    int max = 0;
    int (*machine_max)() = nullptr;  // spin: a bound the machine sets, in place of max
    int (*default_of)() = nullptr;   // a default the command line sets, in place of default_value
    const char* const* choices = nullptr;  // combo: the choices, up to a nullptr
    const char* choice_word = nullptr;     // combo: what a choice is, in "unknown WORD: VALUE"
    // Check, spin, combo, button: what setting the value does. False, with
    // a report (OPTION_REPORT_SIZE bytes), when it could not be done.
    bool (*on_change)(int value, char* report) = nullptr;
    // String: the value in force, the default (nullptr: none), and what
    // setting a value does (as on_change).
    const char* (*text)() = nullptr;
    const char* (*default_text)() = nullptr;
    bool (*on_text)(const char* text, char* report) = nullptr;
};

// The table, in the order UCI prints it.
std::span<const EngineOption> engine_options();

// The option that front end (UCI_OFFERS or XBOARD_OFFERS) offers under
// name, in any case; nullptr for none.
const EngineOption* find_option(std::string_view name, int front_end);

// A spin's bounds and every kind's default, as they stand on this machine
// and command line. The default lies within the bounds.
int option_max(const EngineOption& option);
int option_default(const EngineOption& option);
const char* option_default_text(const EngineOption& option);  // "" for none
// The value in force of an option with a kept value or a text.
int option_value(const EngineOption& option);

enum OptionOutcome {
    OPTION_SET,      // the value is in force
    OPTION_HELD,     // a number beyond the bounds: the nearer bound is in force; the report says so
    OPTION_REFUSED,  // no value of the kind: nothing changed; the report says what it takes
    OPTION_FAILED,   // the value is kept but the action could not do it; the report says why
};
// Sets option to value, read by the parser of its kind, and runs its
// action. said_as is the name the reports give it (nullptr: its own; xboard
// says `memory` for Hash). Reports go to report, OPTION_REPORT_SIZE bytes.
OptionOutcome set_option(const EngineOption& option, std::string_view value, char* report,
                         const char* said_as = nullptr);

// A UCI session starts: every SESSION_VALUE option takes its default, and
// its action runs.
void start_session_options();
