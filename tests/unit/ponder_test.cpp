// Pondering in the search: a ponder search keeps no time limit until
// ponder_hit, which arms the limits of the move from their origin.
#include <gtest/gtest.h>

#include "tests/unit/test_support.h"

namespace {

// A clock that moves one millisecond each time it is read.
int64_t fake_now;
int64_t ticking_clock() { return fake_now++; }

// What the poll hook does at the first poll from hit_at_ms on.
int64_t hit_at_ms;
SearchLimits hit_limits;
int64_t hit_ms;  // when the hit was made; -1 before it
int hits_left;   // hits still to make (a second one must change nothing)
SearchLimits second_hit;

void hit_when_due() {
    if (hits_left == 0 || fake_now < hit_at_ms) return;
    if (hit_ms < 0) {
        hit_ms = fake_now;
        ponder_hit(hit_limits);
    } else {
        ponder_hit(second_hit);
    }
    hits_left--;
}

struct Ponder {
    SearchResult result;
    int64_t ended_ms;  // the clock when run_search returned
};

// A search of the start position under limits, with a hit of hit at
// hit_at (none when hits is 0), on the ticking clock from 0.
Ponder ponder(const SearchLimits& limits, int64_t hit_at, const SearchLimits& hit, int hits = 1) {
    reset_engine();
    fake_now = 0;
    hit_at_ms = hit_at;
    hit_limits = hit;
    hit_ms = -1;
    hits_left = hits;
    search_clock = ticking_clock;
    const SearchHooks hooks = {nullptr, hit_when_due, nullptr};
    Ponder p{run_search(game_board, game_stack.history_table, limits, hooks), fake_now};
    search_clock = wall_clock_ms;
    return p;
}

// Limits that use the whole budget: no early stop before its end.
SearchLimits timed(int64_t budget_ms, int64_t origin_ms) {
    SearchLimits limits;
    limits.budget_ms = limits.hard_ms = limits.least_ms = budget_ms;
    limits.origin_ms = origin_ms;
    return limits;
}

SearchLimits pondering(int depth) {
    SearchLimits limits = timed(0, NO_TIME_ORIGIN);
    limits.depth = depth;
    limits.play_proven_mate = true;
    limits.ponder = true;
    return limits;
}

// A poll reads the clock once, and the root a few times between
// iterations: a stop comes within a few readings of its time.
constexpr int64_t SLACK_MS = 8;

}  // namespace

TEST(Ponder, TimesOfTheLimitsWaitForTheHit) {
    // Spent budgets stop a plain search after its first iteration; a ponder
    // search goes to its depth.
    SearchLimits plain = pondering(5);
    plain.ponder = false;
    EXPECT_EQ(ponder(plain, 0, {}, 0).result.depth, 1);
    const Ponder p = ponder(pondering(5), 0, {}, 0);
    EXPECT_EQ(p.result.end, END_DEPTH);
    EXPECT_EQ(p.result.depth, 5);
    EXPECT_FALSE(ponder_pending());
}

TEST(Ponder, ProvenMateWaitsForTheHit) {
    reset_engine("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");  // Ra8 mates
    fake_now = 0;
    search_clock = ticking_clock;
    const SearchResult r = run_search(game_board, game_stack.history_table, pondering(6), {});
    search_clock = wall_clock_ms;
    EXPECT_EQ(r.end, END_DEPTH);
    EXPECT_EQ(r.depth, 6);
}

// The clock of a hit, by where its limits count from: the move sent before
// the hit (xboard), far enough back that the budget is spent (the move is
// played at once), or the hit itself (UCI).
TEST(Ponder, HitRunsUnderTheBudgetFromItsOrigin) {
    constexpr int64_t HIT_AT = 300;
    struct Case {
        const char* what;
        int64_t origin_ms;
        int64_t budget_ms;
        int64_t ends_by;  // on the clock
    };
    const Case cases[] = {
        {"move sent before the hit", HIT_AT - 100, 400, HIT_AT - 100 + 400},
        {"budget spent before the hit", HIT_AT - 500, 400, HIT_AT},
        {"limits from the hit", NO_TIME_ORIGIN, 400, HIT_AT + 400},
    };
    for (const Case& c : cases) {
        const Ponder p = ponder(pondering(MAX_SEARCH_DEPTH), HIT_AT, timed(c.budget_ms, c.origin_ms));
        SCOPED_TRACE(c.what);
        ASSERT_GE(hit_ms, HIT_AT);
        EXPECT_LE(hit_ms, HIT_AT + SLACK_MS);
        EXPECT_TRUE(p.result.end == END_TIME || p.result.end == END_STOPPED) << p.result.end;
        EXPECT_NE(p.result.move, NO_MOVE);
        EXPECT_GE(p.ended_ms, c.ends_by);
        EXPECT_LE(p.ended_ms, c.ends_by + SLACK_MS);
    }
}

TEST(Ponder, SecondHitAndHitWithoutPonderChangeNothing) {
    // A second hit with no time left leaves the first hit's budget.
    second_hit = timed(0, 0);
    const Ponder twice = ponder(pondering(MAX_SEARCH_DEPTH), 100, timed(300, NO_TIME_ORIGIN), 2);
    EXPECT_GE(twice.ended_ms, hit_ms + 300);
    // A plain search to a depth is not cut short by a hit.
    SearchLimits plain;
    plain.depth = 5;
    const Ponder p = ponder(plain, 0, timed(0, 0));
    EXPECT_EQ(p.result.end, END_DEPTH);
    EXPECT_EQ(p.result.depth, 5);
}
