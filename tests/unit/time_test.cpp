// Time in the search: the estimate of the next iteration, the stop between
// iterations, the hard limit inside the tree and the origin the limits
// count from. The searches run on a fake clock that moves with the node
// count, so every stop falls on the same node in every run.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "shell/time_control.h"
#include "test_support.h"

namespace {

constexpr int64_t CLOCK_START = 1'700'000'000'000;
constexpr uint32_t NODES_PER_MS = 100;  // a search of 100,000 nodes a second
constexpr const char* KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";

int64_t node_clock() { return CLOCK_START + main_search_thread().nodes / NODES_PER_MS; }
int64_t frozen_clock() { return CLOCK_START; }

// The position and the tables of a fresh process; the limits and the clock
// stay as the test has set them.
void reset_engine_tables(const char* fen) {
    const int64_t budget = move_time_limits.budget_ms, hard = move_time_limits.hard_ms, least = move_time_limits.least_ms;
    int64_t (*clock)() = search_clock;
    reset_engine(fen);
    move_time_limits.budget_ms = budget;
    move_time_limits.hard_ms = hard;
    move_time_limits.least_ms = least;
    search_clock = clock;
}

struct Searched {
    Move move;
    int score;
    uint32_t nodes;
    std::string output;
};

// A search of the position fen from fresh tables, with the limits as set.
Searched search_from(const char* fen, int depth) {
    reset_engine_tables(fen);
    Searched r{};
    r.output = output_of([&] { r.move = console_search(depth).move; });
    r.score = last_search_score;
    r.nodes = main_search_thread().nodes;
    return r;
}

// The start-up limits on the node clock.
void untimed() {
    move_time_limits.budget_ms = NO_TIME_LIMIT;
    move_time_limits.hard_ms = NO_TIME_LIMIT;
    move_time_limits.least_ms = 0;
    search_clock = node_clock;
}

// Every test leaves the limits and the clock of a fresh process behind.
class SearchTime : public testing::Test {
protected:
    void SetUp() override { reset_engine(); }
    void TearDown() override { reset_engine(); }
};

TEST(IterationEstimate, GrowsTheLastIterationAtTheSpeedSoFar) {
    struct Case {
        uint32_t sizes[PREDICTED_SIZES];
        int count;
        uint32_t searched;
        int64_t elapsed_ms, predicted_ms;
    };
    const Case cases[] = {
        // One step known: its own growth. 1,000 nodes grown 5 times, at
        // 1,200 nodes in 12 ms.
        {{1000, 200, 0}, 2, 1200, 12, 50},
        // Two steps: their mean, which evens out odd and even depths
        // (growth 2 then 8: 4).
        {{8000, 1000, 500}, 3, 9500, 95, 320},
        {{500, 1000, 8000}, 3, 9500, 95, 5},  // shrinking: at least the last again
        {{4000, 2000, 1}, 3, 6000, 60, 640},  // growth beyond 16 is cut to 16
        // One iteration: the first growth, 6.
        {{100, 0, 0}, 1, 100, 10, 60},
        {{100, 0, 0}, 2, 100, 10, 60},  // an empty step counts as unknown
        // Nothing measured yet: no estimate.
        {{1000, 200, 0}, 2, 1200, 0, 0},
        {{1000, 200, 0}, 2, 0, 12, 0},
        {{1000, 200, 0}, 0, 1200, 12, 0},
        // Large counts do not overflow.
        {{4'000'000'000u, 1'000'000'000u, 250'000'000u}, 3, 4'000'000'000u, 100'000, 400'000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sizes[0] << " " << c.sizes[1] << " " << c.sizes[2] << " count "
                                        << c.count << " elapsed " << c.elapsed_ms);
        EXPECT_EQ(predict_iteration_ms(c.sizes, c.count, c.searched, c.elapsed_ms), c.predicted_ms);
    }
}

TEST_F(SearchTime, NextIterationStartsOnlyWhenItWouldProbablyEndInTime) {
    struct Case {
        int64_t budget, least, elapsed, predicted;
        bool overrun;
    };
    const Case cases[] = {
        {1000, 0, 400, 500, false},
        {1000, 0, 400, 600, false},  // ends on the budget exactly
        {1000, 0, 400, 601, true},
        {1000, 0, 950, 0, true},     // at least a tenth of the budget is left to it
        {1000, 0, 900, 0, false},
        {1000, 500, 400, 5000, false},  // nothing stops before the least time
        {1000, 500, 500, 5000, true},
        {0, 0, 0, 0, false},  // a spent budget is the deadline's to end
        {NO_TIME_LIMIT, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "budget " << c.budget << " least " << c.least << " elapsed " << c.elapsed
                                        << " predicted " << c.predicted);
        SearchLimits limits;
        limits.budget_ms = c.budget;
        limits.least_ms = c.least;
        EXPECT_EQ(iteration_would_overrun(limits, c.elapsed, c.predicted), c.overrun);
    }
}

// From the start position on the node clock, iteration 6 ends after
// 102,519 nodes (1,025 ms) and iteration 7 would end after 440,620
// (4,406 ms).
TEST_F(SearchTime, AnIterationThatWouldEndPastTheBudgetIsNotStarted) {
    untimed();
    const Searched six = search_from(START_FEN, 6);
    const Searched seven = search_from(START_FEN, 7);
    ASSERT_EQ(six.nodes, 102519u);
    ASSERT_EQ(seven.nodes, 440620u);

    // 2 s: iteration 7 would end past it, so the search ends after 6 as a
    // search to depth 6 does, its last line left open as on a deadline.
    move_time_limits.budget_ms = move_time_limits.hard_ms = 2000;
    const Searched stopped = search_from(START_FEN, 32);
    EXPECT_EQ(stopped.nodes, six.nodes);
    EXPECT_EQ(stopped.move, six.move);
    EXPECT_EQ(stopped.score, six.score);
    const size_t six_line = six.output.rfind('\n', six.output.size() - 2) + 1;
    const std::string six_variation = six.output.substr(six.output.find(" 102519 ", six_line) + 8);
    const std::string last_line = "6 " + std::to_string(six.score) + " 103 102519 " +
                                  six_variation.substr(0, six_variation.size() - 1);
    ASSERT_GE(stopped.output.size(), last_line.size());
    EXPECT_EQ(stopped.output.substr(stopped.output.size() - last_line.size()), last_line);
    EXPECT_EQ(stopped.output.substr(0, stopped.output.size() - last_line.size()),
              six.output.substr(0, six_line));

    // 6 s: iteration 7 fits and is searched to its end.
    move_time_limits.budget_ms = move_time_limits.hard_ms = 6000;
    const Searched fits = search_from(START_FEN, 7);
    EXPECT_EQ(fits.nodes, seven.nodes);
    EXPECT_EQ(fits.move, seven.move);
    EXPECT_EQ(fits.output, seven.output);
}

TEST_F(SearchTime, HardLimitLeavesTheIterationAtTheNextPoll) {
    untimed();
    const Searched six = search_from(START_FEN, 6);
    const Searched seven = search_from(START_FEN, 7);
    // No stop between iterations, 2 s inside the tree: iteration 7 is left
    // at the first poll after 200,000 nodes, and nothing of it is printed.
    move_time_limits.hard_ms = 2000;
    const Searched cut = search_from(START_FEN, 32);
    EXPECT_GE(cut.nodes, 200000u);
    EXPECT_LT(cut.nodes, 200000u + POLL_NODES);
    EXPECT_EQ(cut.output, six.output);
    // The move of iteration 6, or one that iteration 7 had already proved
    // better.
    EXPECT_TRUE(cut.move == six.move || cut.move == seven.move) << cut.move;
    EXPECT_EQ(game_stack.move_top, 0);
    EXPECT_EQ(game_board.ply, 0);
}

// Kiwipete's first iteration takes 75,709 nodes: more than a dozen polls.
TEST_F(SearchTime, TheHardLimitEndsTheFirstIterationToo) {
    // A limit already past stops the search at its first look at the clock,
    // inside the first iteration, which plays a legal move and shows no
    // thinking line. The queen position's first iteration would otherwise
    // run to its node bound.
    const char* const fens[] = {KIWIPETE, "qqqqqqqk/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQQQQK b - -"};
    for (const char* fen : fens) {
        for (int64_t limit : {int64_t(0), int64_t(-5)}) {
            SCOPED_TRACE(std::string(fen) + " " + std::to_string(limit));
            untimed();
            move_time_limits.hard_ms = limit;
            const Searched cut = search_from(fen, 32);
            EXPECT_EQ(cut.nodes, POLL_NODES);
            EXPECT_TRUE(is_legal_move(game_board, game_stack, cut.move));
            EXPECT_EQ(cut.output, "");
        }
    }
}

// The game driver marks the move's start before it clears the tables; the
// limits count from there, the thinking lines from the search's start.
TEST_F(SearchTime, LimitsCountFromTheMarkedOrigin) {
    untimed();
    const Searched four = search_from(START_FEN, 4);
    const Searched five = search_from(START_FEN, 5);
    // Half a second from the search's start: iteration 5 (ending at 206 ms)
    // is searched, iteration 6 (1,025 ms) is not.
    move_time_limits.budget_ms = move_time_limits.hard_ms = 500;
    EXPECT_EQ(search_from(START_FEN, 32).nodes, five.nodes);
    // With 250 ms gone before the search, iteration 4 ends at 291 ms of the
    // move and iteration 5 would end past 500 ms: the search stops after 4.
    reset_engine_tables(START_FEN);
    const std::string output = output_of([] {
        search_for_game(move_search_limits(32, move_time_limits, CLOCK_START - 250));
    });
    EXPECT_EQ(main_search_thread().nodes, four.nodes);
    // The thinking numbers count from the search's start: 41 ms are 4 cs.
    const std::string last = "4 " + std::to_string(four.score) + " 4 " + std::to_string(four.nodes) + " ";
    const size_t last_line = output.rfind('\n') + 1;
    EXPECT_EQ(output.substr(last_line, last.size()), last);
    EXPECT_EQ(output.back(), ' ') << "left open";
}

// Under a clock that never moves, no limit is ever reached: a search to a
// depth prints exactly what it prints without any limit.
TEST_F(SearchTime, FrozenClockChangesNothing) {
    struct Case {
        const char* fen;
        int depth;
    };
    const Case cases[] = {{START_FEN, 6}, {KIWIPETE, 4}, {"8/8/8/3k4/8/8/3PK3/8 w - -", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        search_clock = frozen_clock;
        move_time_limits.budget_ms = move_time_limits.hard_ms = NO_TIME_LIMIT;
        move_time_limits.least_ms = 0;
        const Searched free = search_from(c.fen, c.depth);
        for (int per_move : {0, 1}) {
            if (per_move)
                move_time_limits = budget_from_move_time(1000);
            else
                move_time_limits = budget_from_clock(60000, 1000, 0);
            const Searched timed = search_from(c.fen, c.depth);
            EXPECT_EQ(timed.output, free.output);
            EXPECT_EQ(timed.nodes, free.nodes);
            EXPECT_EQ(timed.move, free.move);
            EXPECT_EQ(timed.score, free.score);
        }
    }
}

}  // namespace
