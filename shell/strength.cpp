#include "shell/strength.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "position/position.h"
#include "shell/settings.h"

bool level_in_force = false;
int strength_elo = STRENGTH_TOP;

namespace {

// One measured level.
struct StrengthRow {
    int elo;
    int depth;
    uint32_t nodes;
    int time_percent;
    int margin;
    int lines;
};

// The classic search's rows, weakest first; the last is the last level
// below its full strength.
// clang-format off
constexpr StrengthRow CLASSIC_ROWS[] = {
    // elo   depth  nodes    time%  margin  lines
    {  600,    2,      400,    11,   220,     5},
    {  800,    3,      750,    13,   180,     4},
    { 1000,    3,     1600,    16,   140,     4},
    { 1200,    4,     2500,    20,   110,     4},
    { 1400,    4,     4000,    25,    90,     3},
    { 1500,    5,    25000,    40,    40,     3},
    { CLASSIC_TOP - 1, 9, 1000000, 75, 10,  2},
};

// The strong search's rows, from the first level above the classic top to
// the last below the strong search's full strength.
constexpr StrengthRow STRONG_ROWS[] = {
    // elo               depth  nodes    time%  margin  lines
    { CLASSIC_TOP + 1,    10,    15000,    50,    25,     3},
    { 1900,               12,    25000,    55,    20,     2},
    { 1950,               13,    32000,    60,    16,     2},
    { STRENGTH_TOP - 1,   40,    70000,    90,     0,     1},
};
// clang-format on

constexpr Strength FULL_STRENGTH = {true, false, MAX_SEARCH_DEPTH, 0, 100, 0, 1, true};

// A limit that grows with the level, rounded down, and one that shrinks,
// rounded up: each holds its value of the lower row until it has moved a
// whole unit, so that no limit steps past the next row's value early.
int growing(int low, int high, double t) { return low + int(std::floor((high - low) * t)); }
int shrinking(int low, int high, double t) { return low - int(std::floor((low - high) * t)); }

// The limits of elo between the two rows of rows around it.
Strength interpolated(std::span<const StrengthRow> rows, int elo) {
    size_t row = 0;
    while (row + 2 < rows.size() && elo >= rows[row + 1].elo) row++;
    const StrengthRow& low = rows[row];
    const StrengthRow& high = rows[row + 1];
    const double t = std::clamp(double(elo - low.elo) / double(high.elo - low.elo), 0.0, 1.0);
    Strength strength;
    strength.full = false;
    strength.strong = false;
    strength.depth = growing(low.depth, high.depth, t);
    strength.nodes = uint32_t(std::lround(double(low.nodes) * std::pow(double(high.nodes) / double(low.nodes), t)));
    strength.time_percent = growing(low.time_percent, high.time_percent, t);
    strength.margin = shrinking(low.margin, high.margin, t);
    strength.lines = shrinking(low.lines, high.lines, t);
    strength.book = elo >= BOOK_LEVEL;
    return strength;
}

}  // namespace

void set_level(int elo) {
    level_in_force = true;
    strength_elo = held_level(elo);
}

void clear_level() {
    level_in_force = false;
    strength_elo = STRENGTH_TOP;
}

int held_level(int elo) { return std::clamp(elo, STRENGTH_FLOOR, STRENGTH_TOP); }

Strength strength_of(int elo) {
    elo = held_level(elo);
    Strength strength = FULL_STRENGTH;
    if (elo < CLASSIC_TOP) strength = interpolated(CLASSIC_ROWS, elo);
    if (elo > CLASSIC_TOP && elo < STRENGTH_TOP) strength = interpolated(STRONG_ROWS, elo);
    strength.strong = elo > CLASSIC_TOP;
    return strength;
}

void limit_strength(SearchLimits& limits, const Strength& strength, uint32_t random) {
    // A level plays the search its rows were measured with.
    limits.style = strength.strong ? SEARCH_STRONG : SEARCH_CLASSIC;
    if (strength.full) return;
    limits.depth = std::min(limits.depth, strength.depth);
    if (limits.nodes == 0 || limits.nodes > strength.nodes) limits.nodes = strength.nodes;
    limits.fine_node_limit = true;
    const auto share = [&strength](int64_t ms) {
        return ms >= NO_TIME_LIMIT ? ms : ms * strength.time_percent / 100;
    };
    limits.budget_ms = share(limits.budget_ms);
    limits.hard_ms = share(limits.hard_ms);
    limits.least_ms = share(limits.least_ms);
    // The choice is among the lines of a several-lines search; the front
    // end shows as many as it asked for.
    limits.shown_lines = limits.lines;
    limits.lines = std::max(limits.lines, strength.lines);
    limits.choice_margin = strength.margin;
    limits.choice_random = random;
}

void limit_to_level(SearchLimits& limits) {
    if (!level_in_force) return;
    const Strength strength = strength_of(strength_elo);
    if (strength.strong) ensure_strong_table();
    // Full strength draws nothing, so the generator stays as it was.
    limit_strength(limits, strength, strength.full ? 0 : uint32_t(next_random()));
}

bool level_plays_book() { return !level_in_force || strength_of(strength_elo).book; }

SearchStyle game_search_style() {
    if (level_in_force) return strength_of(strength_elo).strong ? SEARCH_STRONG : SEARCH_CLASSIC;
    return search_style == SEARCH_STRONG ? SEARCH_STRONG : SEARCH_CLASSIC;
}
