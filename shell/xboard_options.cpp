// The engine's options under xboard: the features that announce them and
// `option NAME=VALUE`, which the GUI sends when the user changes one.
#include <cstdio>
#include <cstring>

#include "shell/line.h"
#include "shell/strength.h"
#include "shell/xboard.h"

namespace {

// Elo: a spin from STRENGTH_FLOOR to STRENGTH_TOP, the top being full
// strength; a number outside is held at the nearer end.
void print_elo_feature() {
    printf("feature option=\"Elo -spin %d %d %d\"\n", strength_elo, STRENGTH_FLOOR, STRENGTH_TOP);
}

bool set_elo(const char* value) {
    int elo = 0;
    if (!read_int(value, elo)) return false;
    while (is_blank(*value)) value++;
    if (*value != '\0') return false;
    strength_elo = held_level(elo);
    return true;
}

// One option: its name as the GUI shows it, its feature line, and the
// setter, which returns false for a value it cannot take.
struct XboardOption {
    const char* name;
    void (*print_feature)();
    bool (*set)(const char* value);
};

// clang-format off
constexpr XboardOption XBOARD_OPTIONS[] = {
    {"Elo", print_elo_feature, set_elo},
};
// clang-format on

// The line as data, for an error reply.
void print_error(const char* kind, const char* line) { printf("Error (%s): %s\n", kind, line); }

}  // namespace

void print_option_features() {
    for (const XboardOption& option : XBOARD_OPTIONS) option.print_feature();
}

void cmd_option(const char* line) {
    const char* p = line;
    while (is_blank(*p)) p++;
    p += 6;  // "option"
    while (is_blank(*p)) p++;
    const char* equals = std::strchr(p, '=');
    const size_t length = equals != nullptr ? size_t(equals - p) : std::strlen(p);
    for (const XboardOption& option : XBOARD_OPTIONS) {
        if (std::strlen(option.name) != length || std::strncmp(option.name, p, length) != 0) continue;
        if (equals == nullptr || !option.set(equals + 1)) print_error("bad option value", line);
        return;
    }
    print_error("unknown option", line);
}
