// The table of the engine's options, their actions, and the one parser of
// each kind of value.
#include "shell/options.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <thread>

#include "search/sized_table.h"
#include "shell/game.h"
#include "shell/strength.h"
#include "shell/uci.h"

int uci_own_book;
int uci_ponder;
int uci_chess960;

namespace {

// UCI_LimitStrength and UCI_Elo as the GUI set them; the level in force
// is UCI_Elo while the strength is limited, else there is none.
int limit_strength_option;
int elo_option = STRENGTH_TOP;

// The variants as UCI_Variant offers them: normal chess first, then the
// others in the table's order that have a UCI name.
constexpr auto VARIANT_CHOICES = [] {
    std::array<const char*, std::size(VARIANTS) + 1> choices{};
    size_t n = 0;
    choices[n++] = NORMAL_VARIANT.uci_name;
    for (const Variant& variant : VARIANTS)
        if (&variant != &NORMAL_VARIANT && variant.uci_name != nullptr) choices[n++] = variant.uci_name;
    return choices;
}();

// The cores of the machine, at most MAX_SEARCH_THREADS.
int machine_threads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores > unsigned(MAX_SEARCH_THREADS) ? MAX_SEARCH_THREADS : int(cores);
}

// OwnBook starts on when the program was started with a book: "-book" last
// or "-bookfile PATH".
int own_book_by_default() { return book_option || book_file_argument != nullptr; }

bool set_variant(int choice, char*) {
    for (const Variant& variant : VARIANTS) {
        if (variant.uci_name == nullptr || std::strcmp(variant.uci_name, VARIANT_CHOICES[size_t(choice)]) != 0)
            continue;
        choose_variant(variant);
        chess960 = uci_chess960;
        uci_book_due = true;
        reset_uci_position();
        break;
    }
    return true;
}

// Chess960's castling, read and written as the king taking its own rook,
// on top of the variant in force. The next `position` sets up the game.
bool set_chess960(int on, char*) {
    chess960 = on;
    uci_book_due = true;
    reset_uci_position();
    return true;
}

bool book_due_again(int, char*) {
    uci_book_due = true;
    return true;
}

// The tables the next search starts from. A loaded book lives in the slot
// table and stays.
bool clear_hash(int, char*) {
    clear_sized_table();
    if (book_count == 0)
        clear_search_tables();
    else
        std::memset(game_stack.history_table, 0, sizeof game_stack.history_table);
    return true;
}

const char* book_file_in_force() { return book_file_name; }
const char* book_file_by_default() { return book_file_argument; }

// The value is kept even when the book cannot be used; that is reported.
bool set_book_file(const char* path, char* report) {
    const bool usable = choose_book_file(path, report);
    uci_book_due = true;
    return usable;
}

bool put_level_in_force(int, char*) {
    if (limit_strength_option)
        set_level(elo_option);
    else
        clear_level();
    return true;
}

// xboard has no switch for a level: every value it sends is a level put
// in force, the top too. The engine starts with none.
bool put_xboard_level(int elo, char*) {
    set_level(elo);
    return true;
}

bool set_hash(int megabytes, char* report) {
    if (set_table_megabytes(megabytes)) return true;
    std::snprintf(report, OPTION_REPORT_SIZE, "no memory for a table of %d MB", megabytes);
    return false;
}

bool set_threads(int count, char*) {
    set_search_threads(count);
    return true;
}

// The searches, in the order of SearchStyle: the choice's index is the
// style (search_style, which a level above the classic top overrules).
constexpr const char* SEARCH_CHOICES[] = {"Classic", "Strong", nullptr};
static_assert(SEARCH_CLASSIC == 0 && SEARCH_STRONG == 1, "a Search choice's index is its style");

bool set_search(int choice, char*) {
    choose_search_style(choice);
    return true;
}

constexpr int BOTH = UCI_OFFERS | XBOARD_OFFERS;

// clang-format off
constexpr EngineOption OPTIONS[] = {
    {.name = "UCI_Variant", .kind = OPTION_COMBO, .flags = UCI_OFFERS | SESSION_VALUE,
     .choices = VARIANT_CHOICES.data(), .choice_word = "variant", .on_change = set_variant},
    {.name = "UCI_Chess960", .kind = OPTION_CHECK, .flags = UCI_OFFERS | SESSION_VALUE,
     .value = &uci_chess960, .on_change = set_chess960},
    {.name = "OwnBook", .kind = OPTION_CHECK, .flags = UCI_OFFERS | SESSION_VALUE,
     .value = &uci_own_book, .default_of = own_book_by_default, .on_change = book_due_again},
    {.name = "Ponder", .kind = OPTION_CHECK, .flags = UCI_OFFERS | SESSION_VALUE, .value = &uci_ponder},
    {.name = "Clear Hash", .kind = OPTION_BUTTON, .flags = UCI_OFFERS, .on_change = clear_hash},
    {.name = "BookFile", .kind = OPTION_STRING, .flags = BOTH | NAMES_A_FILE,
     .text = book_file_in_force, .default_text = book_file_by_default, .on_text = set_book_file},
    {.name = "BookDepth", .kind = OPTION_SPIN, .flags = BOTH,
     .value = &book_depth, .default_value = 0, .min = 0, .max = BOOK_DEPTH_LIMIT},
    {.name = "MultiPV", .kind = OPTION_SPIN, .flags = BOTH | SESSION_VALUE,
     .value = &multi_pv, .default_value = 1, .min = 1, .max = MULTI_PV_LIMIT},
    {.name = "UCI_LimitStrength", .kind = OPTION_CHECK, .flags = UCI_OFFERS | SESSION_VALUE,
     .value = &limit_strength_option, .on_change = put_level_in_force},
    {.name = "UCI_Elo", .kind = OPTION_SPIN, .flags = UCI_OFFERS | SESSION_VALUE,
     .value = &elo_option, .default_value = STRENGTH_TOP, .min = STRENGTH_FLOOR, .max = STRENGTH_TOP,
     .on_change = put_level_in_force},
    // xboard's level, which shows the level in force (the top while none is).
    {.name = "Elo", .kind = OPTION_SPIN, .flags = XBOARD_OFFERS,
     .value = &strength_elo, .default_value = STRENGTH_TOP, .min = STRENGTH_FLOOR, .max = STRENGTH_TOP,
     .on_change = put_xboard_level},
    // xboard sets these two with `memory` and `cores`.
    {.name = "Hash", .kind = OPTION_SPIN, .flags = UCI_OFFERS,
     .default_value = DEFAULT_TABLE_MB, .min = MIN_TABLE_MB, .machine_max = largest_table_mb,
     .on_change = set_hash},
    {.name = "Threads", .kind = OPTION_SPIN, .flags = UCI_OFFERS,
     .default_value = 1, .min = 1, .machine_max = machine_threads, .on_change = set_threads},
    // The classic search or the strong one; the console's `search` and
    // -strong set the same value.
    {.name = "Search", .kind = OPTION_COMBO, .flags = BOTH, .value = &search_style,
     .choices = SEARCH_CHOICES, .choice_word = "search", .on_change = set_search},
};
// clang-format on

// The characters of text for "%.*s"; an empty view may hold no pointer.
const char* chars_of(std::string_view text) { return text.empty() ? "" : text.data(); }

// text is a whole integer, which saturates; value is left alone otherwise.
bool read_whole_int(std::string_view text, int& value) {
    char number[INPUT_LINE_SIZE];
    if (text.empty() || text.size() >= sizeof number) return false;
    text.copy(number, text.size());
    number[text.size()] = '\0';
    const char* p = number;
    int read = 0;
    if (!read_int(p, read) || *p != '\0') return false;
    value = read;
    return true;
}

bool read_check(std::string_view text, int& value) {
    if (same_word(text, "true") || text == "1") {
        value = 1;
        return true;
    }
    if (same_word(text, "false") || text == "0") {
        value = 0;
        return true;
    }
    return false;
}

bool read_choice(const EngineOption& option, std::string_view text, int& value) {
    for (int i = 0; option.choices[i] != nullptr; i++) {
        if (!same_word(text, option.choices[i])) continue;
        value = i;
        return true;
    }
    return false;
}

// Runs the action of a value that has been read, keeping it first.
OptionOutcome apply(const EngineOption& option, int value, char* report) {
    if (option.value != nullptr) *option.value = value;
    if (option.on_change != nullptr && !option.on_change(value, report)) return OPTION_FAILED;
    return OPTION_SET;
}

OptionOutcome set_text(const EngineOption& option, std::string_view text, char* report) {
    static char kept[INPUT_LINE_SIZE];
    const size_t length = text.size() < sizeof kept ? text.size() : sizeof kept - 1;
    text.copy(kept, length);  // an empty view may hold no pointer
    kept[length] = '\0';
    return option.on_text(kept, report) ? OPTION_SET : OPTION_FAILED;
}

}  // namespace

std::span<const EngineOption> engine_options() { return OPTIONS; }

const EngineOption* find_option(std::string_view name, int front_end) {
    for (const EngineOption& option : OPTIONS)
        if ((option.flags & front_end) != 0 && same_word(name, option.name)) return &option;
    return nullptr;
}

int option_max(const EngineOption& option) { return option.machine_max ? option.machine_max() : option.max; }

int option_default(const EngineOption& option) {
    const int value = option.default_of ? option.default_of() : option.default_value;
    if (option.kind != OPTION_SPIN) return value;
    return value < option.min ? option.min : value > option_max(option) ? option_max(option) : value;
}

const char* option_default_text(const EngineOption& option) {
    const char* text = option.default_text ? option.default_text() : nullptr;
    return text ? text : "";
}

int option_value(const EngineOption& option) { return option.value ? *option.value : option_default(option); }

OptionOutcome set_option(const EngineOption& option, std::string_view value, char* report, const char* said_as) {
    const char* name = said_as ? said_as : option.name;
    const int length = int(value.size());
    report[0] = '\0';
    int number = 0;
    switch (option.kind) {
        case OPTION_BUTTON:
            return apply(option, 0, report);
        case OPTION_STRING:
            return set_text(option, value, report);
        case OPTION_CHECK:
            if (read_check(value, number)) return apply(option, number, report);
            std::snprintf(report, OPTION_REPORT_SIZE, "%s takes true or false, not: %.*s", name, length,
                          chars_of(value));
            return OPTION_REFUSED;
        case OPTION_COMBO:
            if (read_choice(option, value, number)) return apply(option, number, report);
            std::snprintf(report, OPTION_REPORT_SIZE, "unknown %s: %.*s", option.choice_word, length,
                          chars_of(value));
            return OPTION_REFUSED;
        case OPTION_SPIN:
            break;
    }
    const int max = option_max(option);
    if (!read_whole_int(value, number)) {
        std::snprintf(report, OPTION_REPORT_SIZE, "%s takes a number from %d to %d, not: %.*s", name, option.min,
                      max, length, chars_of(value));
        return OPTION_REFUSED;
    }
    const int held = number < option.min ? option.min : number > max ? max : number;
    const OptionOutcome outcome = apply(option, held, report);
    if (outcome != OPTION_SET || held == number) return outcome;
    std::snprintf(report, OPTION_REPORT_SIZE, "%s takes a number from %d to %d: %.*s held to %d", name, option.min,
                  max, length, chars_of(value), held);
    return OPTION_HELD;
}

void start_session_options() {
    char report[OPTION_REPORT_SIZE];
    for (const EngineOption& option : OPTIONS)
        if ((option.flags & SESSION_VALUE) != 0) apply(option, option_default(option), report);
}
