// Strength levels: the mapping from a level to the search limits, the
// weaker player's choice among the root moves, and the mate in one that no
// level overlooks.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "search/sized_table.h"
#include "shell/strength.h"
#include "test_support.h"

namespace {

// Nodes as a limit: 0 is none, the largest.
uint64_t node_allowance(uint32_t nodes) { return nodes == 0 ? UINT64_MAX : nodes; }

TEST(Strength, LimitsGrowWithTheLevelAndTheChoiceNarrows) {
    for (int elo = STRENGTH_FLOOR + 1; elo <= STRENGTH_TOP; elo++) {
        const Strength lower = strength_of(elo - 1), higher = strength_of(elo);
        SCOPED_TRACE(elo);
        EXPECT_EQ(higher.full, elo == CLASSIC_TOP || elo == STRENGTH_TOP);
        EXPECT_EQ(higher.strong, elo > CLASSIC_TOP);
        EXPECT_GE(higher.book, lower.book);
        // The first strong level is weaker than the classic search at full
        // strength by its limits, not comparable to them.
        if (higher.strong != lower.strong) continue;
        EXPECT_GE(higher.depth, lower.depth);
        EXPECT_GE(node_allowance(higher.nodes), node_allowance(lower.nodes));
        EXPECT_GE(higher.time_percent, lower.time_percent);
        EXPECT_LE(higher.margin, lower.margin);
        EXPECT_LE(higher.lines, lower.lines);
    }
    // The first strong level is limited in nodes and time: it does not play
    // the strong search's full strength.
    const Strength first_strong = strength_of(CLASSIC_TOP + 1);
    EXPECT_GT(first_strong.nodes, 0u);
    EXPECT_LT(first_strong.time_percent, 100);
    // The weakest level still searches and still chooses.
    const Strength weakest = strength_of(STRENGTH_FLOOR);
    EXPECT_GE(weakest.depth, 1);
    EXPECT_GT(weakest.nodes, 0u);
    EXPECT_GT(weakest.time_percent, 0);
    EXPECT_GT(weakest.lines, 1);
    EXPECT_LE(weakest.lines, CHOICE_LIMIT);
    EXPECT_LE(weakest.margin, CHOICE_MARGIN_LIMIT);
    EXPECT_FALSE(weakest.book);
    EXPECT_TRUE(strength_of(BOOK_LEVEL).book);
    EXPECT_FALSE(strength_of(BOOK_LEVEL - 1).book);
}

TEST(Strength, LevelsOutsideTheRangeAreHeldAtItsEnds) {
    struct Case {
        int asked, held;
    };
    const Case cases[] = {
        {INT_MIN, STRENGTH_FLOOR}, {-5, STRENGTH_FLOOR}, {STRENGTH_FLOOR - 1, STRENGTH_FLOOR},
        {STRENGTH_FLOOR, STRENGTH_FLOOR}, {1500, 1500}, {STRENGTH_TOP, STRENGTH_TOP},
        {STRENGTH_TOP + 1, STRENGTH_TOP}, {INT_MAX, STRENGTH_TOP},
    };
    for (const Case& c : cases) EXPECT_EQ(held_level(c.asked), c.held) << c.asked;
    EXPECT_TRUE(strength_of(INT_MAX).full);
    EXPECT_EQ(strength_of(INT_MIN).margin, strength_of(STRENGTH_FLOOR).margin);
}

TEST(Strength, LimitingNarrowsTheSearchAndFullStrengthChangesNothing) {
    SearchLimits given;
    given.depth = 20;
    given.budget_ms = 1000;
    given.hard_ms = 1000;
    given.least_ms = 400;
    given.nodes = 0;

    // Full strength changes nothing but the search: the classic top plays
    // the search the limits name, the strong top the strong search.
    for (int top : {CLASSIC_TOP, STRENGTH_TOP}) {
        SCOPED_TRACE(top);
        SearchLimits full = given;
        limit_strength(full, strength_of(top), 12345);
        EXPECT_EQ(full.style, top == STRENGTH_TOP ? SEARCH_STRONG : SEARCH_CLASSIC);
        EXPECT_EQ(full.depth, given.depth);
        EXPECT_EQ(full.budget_ms, given.budget_ms);
        EXPECT_EQ(full.hard_ms, given.hard_ms);
        EXPECT_EQ(full.least_ms, given.least_ms);
        EXPECT_EQ(full.nodes, given.nodes);
        EXPECT_EQ(full.lines, 1);
        EXPECT_EQ(full.choice_margin, 0);
    }

    for (int elo = STRENGTH_FLOOR; elo < STRENGTH_TOP; elo += 25) {
        if (elo == CLASSIC_TOP) continue;
        const Strength strength = strength_of(elo);
        SearchLimits limited = given;
        limit_strength(limited, strength, 7);
        SCOPED_TRACE(elo);
        EXPECT_EQ(limited.style, elo > CLASSIC_TOP ? SEARCH_STRONG : SEARCH_CLASSIC);
        EXPECT_EQ(limited.depth, std::min(given.depth, strength.depth));
        EXPECT_EQ(limited.nodes, strength.nodes);
        EXPECT_EQ(limited.budget_ms, given.budget_ms * strength.time_percent / 100);
        EXPECT_LE(limited.hard_ms, given.hard_ms);
        EXPECT_LE(limited.least_ms, limited.budget_ms);
        EXPECT_EQ(limited.lines, strength.lines);
        EXPECT_EQ(limited.shown_lines, 1);
        EXPECT_EQ(limited.choice_margin, strength.margin);
        EXPECT_EQ(limited.choice_random, 7u);
    }
    // No time limit stays none; a smaller node limit stays.
    SearchLimits untimed;
    untimed.nodes = 100;
    limit_strength(untimed, strength_of(STRENGTH_FLOOR), 0);
    EXPECT_EQ(untimed.budget_ms, NO_TIME_LIMIT);
    EXPECT_EQ(untimed.nodes, 100u);
}

constexpr Move A = 0x0101, B = 0x0202, C = 0x0303, D = 0x0404;

// How often each of the moves is drawn over 10,000 random numbers spread
// over the whole range.
struct Draws {
    int a = 0, b = 0, c = 0, d = 0, other = 0;
};
Draws draws_of(const ScoredMove* scored, int count, int lines, int margin) {
    Draws draws;
    for (uint32_t r = 0; r < 10000; r++) {
        const Move move = choose_root_move(scored, count, lines, margin, r * 2654435761u);
        (move == A ? draws.a : move == B ? draws.b : move == C ? draws.c : move == D ? draws.d : draws.other)++;
    }
    return draws;
}

TEST(StrengthChoice, DrawsWithinTheMarginFavouringTheBetterMoves) {
    // Given in any order: D is best, A 10 below, B 40 below, C 200 below.
    const ScoredMove scored[] = {{A, 40}, {B, 10}, {C, -150}, {D, 50}};
    const Draws wide = draws_of(scored, 4, 4, 100);
    EXPECT_EQ(wide.c, 0);  // outside the margin
    EXPECT_EQ(wide.other, 0);
    EXPECT_GT(wide.d, wide.a);
    EXPECT_GT(wide.a, wide.b);
    EXPECT_GT(wide.b, 0);
    // Two lines: the best two only.
    const Draws two = draws_of(scored, 4, 2, 100);
    EXPECT_EQ(two.b + two.c, 0);
    EXPECT_GT(two.a, 0);
    // One line, or no margin: the best always.
    EXPECT_EQ(draws_of(scored, 4, 1, 100).d, 10000);
    EXPECT_EQ(draws_of(scored, 4, 4, 0).d, 10000);
    EXPECT_EQ(choose_root_move(scored, 0, 4, 100, 1), NO_MOVE);
}

TEST(StrengthChoice, MatesAndLostPositionsGetTheBestMove) {
    struct Case {
        const char* what;
        ScoredMove scored[3];
        int margin;
        Move only;  // the one move ever drawn
    };
    const Case cases[] = {
        {"a mate is played", {{A, 20}, {B, MATE_SCORE}, {C, 10}}, 250, B},
        {"a slower mate is no choice", {{A, MATE_SCORE - 2}, {B, MATE_SCORE - 1}, {C, MATE_SCORE}}, 250, C},
        {"being mated: the longest defence", {{A, -MATE_SCORE}, {B, -MATE_SCORE + 3}, {C, -MATE_SCORE + 1}}, 250, B},
        // Lost: the margin of 200 shrinks to 50, and what loses 60 more is out.
        {"a lost position is defended", {{A, -500}, {B, -560}, {C, -620}}, 200, A},
        {"the mate is no choice either way", {{A, 30}, {B, -MATE_SCORE}, {C, 25}}, 250, NO_MOVE},
    };
    for (const Case& c : cases) {
        const Draws draws = draws_of(c.scored, 3, 3, c.margin);
        SCOPED_TRACE(c.what);
        if (c.only == NO_MOVE) {
            EXPECT_EQ(draws.b, 0);  // a move that is mated is never drawn
            EXPECT_GT(draws.c, 0);
        } else {
            EXPECT_EQ(c.only == A ? draws.a : c.only == B ? draws.b : draws.c, 10000);
        }
    }
    // Half lost: the margin shrinks between the whole and a quarter.
    const ScoredMove half[] = {{A, -150}, {B, -280}};
    EXPECT_EQ(draws_of(half, 2, 2, 200).b, 0);        // 125 in force
    const ScoredMove within[] = {{A, -150}, {B, -260}};
    EXPECT_GT(draws_of(within, 2, 2, 200).b, 0);
}

// Whether move mates in the current position.
bool mates(Move move) {
    game_board.make_move(move);
    game_board.compute_attacks();
    const bool mate = game_board.side_in_check() && !has_legal_move(game_board, game_stack);
    game_board.unmake_move();
    return mate;
}

TEST(StrengthChoice, EveryLevelPlaysAMateInOne) {
    // Quiet mates, a mate beside a free queen, a mate by a knight, and a
    // mate where the other moves keep a winning position.
    const char* positions[] = {
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",               // back rank
        "6k1/5ppp/8/8/8/8/r4PPP/3R2K1 w - - 0 1",              // the same with f2 attacked
        "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1",  // Qxf7
        "6rk/6pp/7N/8/8/8/5PPP/6K1 w - - 0 1",                 // Nf7 smothered
        "k7/8/1K6/8/8/8/8/7R w - - 0 1",                       // Rh8
        "3qk3/8/8/8/8/8/8/R3K2R b KQ - 0 1",                   // none: the level just plays
    };
    for (const char* fen : positions) {
        for (int elo = STRENGTH_FLOOR; elo < STRENGTH_TOP; elo += 75) {
            for (uint32_t seed = 1; seed <= 2; seed++) {
                reset_engine(fen);
                random_state = int32_t(seed);
                SearchLimits limits;
                limit_strength(limits, strength_of(elo), seed * 2654435761u);
                const SearchResult result = run_search(game_board, game_stack.history_table, limits, {});
                SCOPED_TRACE(std::string(fen) + " at " + std::to_string(elo));
                ASSERT_NE(result.move, NO_MOVE);
                const bool mate_exists = find_mate_in_one(game_board, game_stack) != NO_MOVE;
                EXPECT_EQ(mates(result.move), mate_exists);
                // The mate is reported as one, so that a front end
                // announces it, however shallow the level's search.
                if (mate_exists) {
                    EXPECT_EQ(result.score, MATE_SCORE);
                }
            }
        }
    }
}

// The game's move is searched by the strong search under a level above the
// classic top and by the classic search at the levels up to it, whatever
// the Search option says; without a level, by the option's search. The clock's
// budget is the one of the search that plays.
TEST(LevelSearch, ALevelAboveTheClassicTopPlaysTheStrongSearch) {
    struct Case {
        int level;  // 0: none
        int option;
        SearchStyle played;
        bool limited;
    };
    const Case cases[] = {
        {0, SEARCH_CLASSIC, SEARCH_CLASSIC, false},
        {0, SEARCH_STRONG, SEARCH_STRONG, false},
        {1400, SEARCH_CLASSIC, SEARCH_CLASSIC, true},
        {1400, SEARCH_STRONG, SEARCH_CLASSIC, true},
        {CLASSIC_TOP, SEARCH_CLASSIC, SEARCH_CLASSIC, false},
        {CLASSIC_TOP, SEARCH_STRONG, SEARCH_CLASSIC, false},
        {CLASSIC_TOP + 1, SEARCH_CLASSIC, SEARCH_STRONG, true},
        {1950, SEARCH_CLASSIC, SEARCH_STRONG, true},
        {STRENGTH_TOP - 1, SEARCH_CLASSIC, SEARCH_STRONG, true},
        {STRENGTH_TOP, SEARCH_CLASSIC, SEARCH_STRONG, false},
        {STRENGTH_TOP + 500, SEARCH_CLASSIC, SEARCH_STRONG, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " option " << c.option);
        reset_engine("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 0 1");
        search_style = c.option;
        if (c.level > 0) set_level(c.level);
        move_time_limits = budget_from_clock(10000, 100, 0);
        EXPECT_EQ(move_time_limits.hard_ms > move_time_limits.budget_ms, c.played == SEARCH_STRONG)
            << "the strong search's clock has a hard limit beyond its budget";
        EXPECT_EQ(budget_from_move_time(1000).least_ms, c.played == SEARCH_STRONG ? 1000 - MOVE_OVERHEAD_MS : 500)
            << "the strong search spends the whole move time, the classic one at least half";
        const SearchLimits limits = game_move_limits(NO_TIME_ORIGIN);
        EXPECT_EQ(limits.style, c.played);
        EXPECT_EQ(limits.nodes != 0, c.limited);
        output_of([&] { search_for_game(limits); });
        EXPECT_EQ(main_search_thread().style, c.played) << "the search runs the style of its limits";
        EXPECT_EQ(search_style, c.option) << "the option stays as it was";
    }
}

// The sized table comes on when the first strong level is about to play,
// not before, so that setting a level leaves every classic search as it was.
TEST(LevelSearch, TheTableComesOnWithTheFirstStrongLevelsMove) {
    reset_engine();
    if (table_megabytes() != 0) GTEST_SKIP() << "an earlier case of this process sized the table";
    set_level(STRENGTH_TOP);
    set_level(CLASSIC_TOP);
    game_move_limits(NO_TIME_ORIGIN);
    EXPECT_EQ(table_megabytes(), 0);
    set_level(CLASSIC_TOP + 1);
    game_move_limits(NO_TIME_ORIGIN);
    EXPECT_EQ(table_megabytes(), DEFAULT_TABLE_MB);
    clear_level();
}

}  // namespace
