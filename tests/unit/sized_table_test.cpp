// The sized transposition table (store, probe, replacement, clearing, the
// rate of false matches), the 64-bit key kept beside the hash, and the
// search on several threads: starting, stopping, node counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "search/sized_table.h"
#include "search/table_memory.h"
#include "test_support.h"

namespace {

constexpr int square_of(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

// With 1 MB, 16,384 = 2^14 buckets: a key's bucket is its top 14 bits.
constexpr int SMALL_MB = 1;
constexpr int BUCKET_SHIFT = 50;
uint64_t key_in_bucket(uint64_t bucket, uint64_t low) { return bucket << BUCKET_SHIFT | low; }

class SizedTable : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(set_table_megabytes(SMALL_MB));
        clear_sized_table();
        new_table_generation();
    }
};

TEST_F(SizedTable, GivesBackWhatWasStored) {
    struct Case {
        uint64_t key;
        Move move;
        int score, depth, bound;
    };
    const Case cases[] = {
        {0x0123456789ABCDEFULL, make_plain(12, 28), 35, 7, 0},
        {0xFEDCBA9876543210ULL, make_plain(6, 21), -29990, 1, -1},
        {0x8000000000000001ULL, NO_MOVE, 29999, 96, 1},
        {0x0000000000000002ULL, CASTLE_WHITE_SHORT, -32000, 3, 1},
    };
    for (const Case& c : cases) store_sized_table(c.key, c.move, c.score, c.depth, c.bound);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TableHit hit{};
        ASSERT_TRUE(probe_sized_table(c.key, hit));
        EXPECT_EQ(hit.move, c.move);
        EXPECT_EQ(hit.score, c.score);
        EXPECT_EQ(hit.depth, c.depth);
        EXPECT_EQ(hit.bound, c.bound);
    }
    TableHit hit{};
    EXPECT_FALSE(probe_sized_table(0x0123456789ABCDEEULL, hit)) << "a key one bit away";
    EXPECT_FALSE(probe_sized_table(key_in_bucket(7, 1), hit)) << "an empty bucket";
}

TEST_F(SizedTable, TheSamePositionOverwritesItsEntryAndKeepsItsMove) {
    const uint64_t key = key_in_bucket(3, 99);
    store_sized_table(key, make_plain(12, 28), 10, 8, 0);
    store_sized_table(key, NO_MOVE, -5, 2, -1);
    TableHit hit{};
    ASSERT_TRUE(probe_sized_table(key, hit));
    EXPECT_EQ(hit.depth, 2);
    EXPECT_EQ(hit.score, -5);
    EXPECT_EQ(hit.move, make_plain(12, 28));
    // One entry only: three more keys still fit beside it.
    for (uint64_t low = 1; low <= 3; low++) store_sized_table(key_in_bucket(3, low), NO_MOVE, 0, 1, 0);
    for (uint64_t low = 1; low <= 3; low++) EXPECT_TRUE(probe_sized_table(key_in_bucket(3, low), hit));
    EXPECT_TRUE(probe_sized_table(key, hit));
}

// The strong search's store: a shallow bound does not wipe out a much
// deeper entry of the same search, but an exact score, an entry of an
// earlier search or one barely deeper gives way.
TEST_F(SizedTable, KeepingDeeperGuardsADeepEntryOfThisSearch) {
    struct Case {
        const char* what;
        int new_depth, new_bound, searches_between;
        bool replaced;
    };
    constexpr int DEEP = 10;
    const Case cases[] = {
        {"a quiescence lower bound", 1, 1, 0, false},
        {"an upper bound just past the lead", DEEP - KEPT_DEPTH_LEAD - 1, -1, 0, false},
        {"a bound within the lead", DEEP - KEPT_DEPTH_LEAD, -1, 0, true},
        {"a deeper bound", DEEP + 1, 1, 0, true},
        {"a shallow exact score", 1, 0, 0, true},
        {"a shallow bound over an earlier search's entry", 1, 1, 1, true},
    };
    const Move deep_move = make_plain(12, 28);
    const Move new_move = make_plain(6, 21);
    uint64_t low = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t key = key_in_bucket(9, low++);
        sized_table().store_keeping_deeper(key, deep_move, 50, DEEP, 1);
        for (int i = 0; i < c.searches_between; i++) new_table_generation();
        sized_table().store_keeping_deeper(key, NO_MOVE, -7, c.new_depth, c.new_bound);
        TableHit hit{};
        ASSERT_TRUE(probe_sized_table(key, hit));
        EXPECT_EQ(hit.depth, c.replaced ? c.new_depth : DEEP);
        EXPECT_EQ(hit.score, c.replaced ? -7 : 50);
        EXPECT_EQ(hit.bound, c.replaced ? c.new_bound : 1);
        EXPECT_EQ(hit.move, deep_move) << "a store without a move keeps the one found before";
        // A store with a move over it puts its own move in when it replaces.
        sized_table().store_keeping_deeper(key, new_move, 3, DEEP + 1, 0);
        ASSERT_TRUE(probe_sized_table(key, hit));
        EXPECT_EQ(hit.move, new_move);
    }
    // The plain store still overwrites.
    const uint64_t key = key_in_bucket(9, 50);
    sized_table().store_keeping_deeper(key, deep_move, 50, DEEP, 1);
    store_sized_table(key, NO_MOVE, -7, 1, 1);
    TableHit hit{};
    ASSERT_TRUE(probe_sized_table(key, hit));
    EXPECT_EQ(hit.depth, 1);
}

TEST_F(SizedTable, AFullBucketLosesItsShallowestThenItsOldestEntry) {
    const int depths[BUCKET_ENTRIES] = {5, 3, 7, 9};
    for (int i = 0; i < BUCKET_ENTRIES; i++) store_sized_table(key_in_bucket(5, i), NO_MOVE, 0, depths[i], 0);
    TableHit hit{};
    store_sized_table(key_in_bucket(5, 100), NO_MOVE, 0, 1, 0);
    EXPECT_FALSE(probe_sized_table(key_in_bucket(5, 1), hit)) << "depth 3 goes first";
    for (int i : {0, 2, 3}) EXPECT_TRUE(probe_sized_table(key_in_bucket(5, i), hit)) << i;
    EXPECT_TRUE(probe_sized_table(key_in_bucket(5, 100), hit));

    // Three searches later the depth-9 entry is worth 9 - 3 * AGE_WEIGHT,
    // less than a fresh depth-2 entry; the new depth-1 entry is worth 1 - 3 * AGE_WEIGHT.
    for (int i = 0; i < 3; i++) new_table_generation();
    store_sized_table(key_in_bucket(5, 200), NO_MOVE, 0, 2, 0);
    EXPECT_FALSE(probe_sized_table(key_in_bucket(5, 100), hit)) << "the old shallow entry goes first";
    store_sized_table(key_in_bucket(5, 201), NO_MOVE, 0, 2, 0);
    EXPECT_FALSE(probe_sized_table(key_in_bucket(5, 0), hit)) << "then the old depth 5";
    EXPECT_TRUE(probe_sized_table(key_in_bucket(5, 200), hit)) << "a recent entry stays";
}

TEST_F(SizedTable, ClearEmptiesEveryEntryAndHashfullCountsThisSearch) {
    EXPECT_EQ(table_hashfull(), 0);
    // The first 250 buckets are the ones counted.
    for (uint64_t b = 0; b < 125; b++)
        for (uint64_t i = 0; i < BUCKET_ENTRIES; i++) store_sized_table(key_in_bucket(b, i), NO_MOVE, 0, 4, 0);
    EXPECT_EQ(table_hashfull(), 500);
    new_table_generation();
    EXPECT_EQ(table_hashfull(), 0) << "entries of an earlier search are not this search's";
    TableHit hit{};
    EXPECT_TRUE(probe_sized_table(key_in_bucket(0, 0), hit)) << "but they stay";
    clear_sized_table();
    EXPECT_FALSE(probe_sized_table(key_in_bucket(0, 0), hit));
    EXPECT_EQ(table_megabytes(), SMALL_MB);
}

// A table full of random keys answers none of a million other random keys:
// a false match needs the same 64 bits. A 16-bit check in buckets of four
// would match about 4 / 65,536 of them, 61 in a million.
TEST_F(SizedTable, FalseMatchesOverRandomKeys) {
    std::mt19937_64 random(20261225);
    const int entries = SMALL_MB * 1024 * 1024 / int(sizeof(SizedEntry));
    for (int i = 0; i < 2 * entries; i++) store_sized_table(random(), NO_MOVE, 0, 1 + i % 20, 0);
    EXPECT_GT(table_hashfull(), 900);
    int false_matches = 0;
    TableHit hit{};
    for (int i = 0; i < 1000000; i++) false_matches += probe_sized_table(random(), hit);
    EXPECT_EQ(false_matches, 0);
}

// A table above RESIDENT_TABLE_MB is cleared by fresh memory: what was
// stored is gone, in every part of it, and the size stays.
TEST_F(SizedTable, ALargeTableIsClearedWhole) {
    constexpr int LARGE_MB = 2 * RESIDENT_TABLE_MB;
    if (largest_table_mb() < LARGE_MB) GTEST_SKIP() << "the machine holds no table of " << LARGE_MB << " MB";
    ASSERT_TRUE(set_table_megabytes(LARGE_MB));
    const uint64_t keys[] = {key_in_bucket(0, 1), 0x7FFFFFFFFFFFFFFFULL, ~0ULL};
    TableHit hit{};
    for (const uint64_t key : keys) {
        EXPECT_FALSE(probe_sized_table(key, hit)) << "a new table is empty";
        store_sized_table(key, make_plain(12, 28), 5, 3, 0);
        EXPECT_TRUE(probe_sized_table(key, hit));
    }
    clear_sized_table();
    for (const uint64_t key : keys) EXPECT_FALSE(probe_sized_table(key, hit)) << key;
    EXPECT_EQ(table_megabytes(), LARGE_MB);
    store_sized_table(keys[0], make_plain(6, 21), 7, 4, 0);
    EXPECT_TRUE(probe_sized_table(keys[0], hit));
    ASSERT_TRUE(set_table_megabytes(SMALL_MB));
}

TEST_F(SizedTable, SizesAreClamped) {
    EXPECT_TRUE(set_table_megabytes(0));
    EXPECT_EQ(table_megabytes(), MIN_TABLE_MB);
    EXPECT_TRUE(set_table_megabytes(-5));
    EXPECT_EQ(table_megabytes(), MIN_TABLE_MB);
    EXPECT_TRUE(set_table_megabytes(3));
    EXPECT_EQ(table_megabytes(), 3);
    EXPECT_TRUE(set_table_megabytes(int64_t(largest_table_mb()) * 4));
    EXPECT_EQ(table_megabytes(), largest_table_mb());
    EXPECT_TRUE(sized_table_on());
}

// The wide key's low half is the position hash through every make and
// unmake, and both come back when the moves are taken back.
TEST(WideKey, FollowsTheBoardAndHoldsThePositionHash) {
    reset_engine("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const uint64_t start = game_board.kept_wide_hash();
    EXPECT_EQ(uint32_t(start), game_board.position_hash());
    const Move line[] = {make_plain(square_of("e2"), square_of("a6")), make_plain(square_of("b4"), square_of("c3")),
                         make_plain(square_of("d2"), square_of("c3"))};
    for (Move move : line) {
        game_board.make_move(move);
        EXPECT_EQ(uint32_t(game_board.kept_wide_hash()), game_board.kept_position_hash());
        EXPECT_EQ(game_board.kept_position_hash(), game_board.position_hash());
        EXPECT_NE(game_board.kept_wide_hash(), start);
    }
    for (int i = 0; i < 3; i++) game_board.unmake_move();
    EXPECT_EQ(game_board.kept_wide_hash(), start);
}

// ---------------------------------------------------------------------------
// Several threads.

uint32_t polls;
void stop_after_polls() {
    if (++polls == 40) request_stop(STOP_AND_PLAY);
}
uint32_t reported_nodes;
void note_nodes(const Iteration& report) { reported_nodes = report.nodes; }

class Threads : public testing::Test {
protected:
    void SetUp() override { reset_engine(); }
    void TearDown() override { set_search_threads(1); }
};

TEST_F(Threads, SearchesToADepthAndCountEveryThreadsNodes) {
    set_search_threads(4);
    EXPECT_EQ(search_threads(), 4);
    EXPECT_TRUE(sized_table_on()) << "several threads share a sized table";
    for (const char* fen : {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"}) {
        SCOPED_TRACE(fen);
        game_board.setup_fen(fen);
        const uint64_t root = game_board.kept_wide_hash();
        SearchLimits limits;
        limits.depth = 6;
        SearchHooks hooks;
        hooks.iteration = note_nodes;
        const SearchResult result = run_search(game_board, game_stack.history_table, limits, hooks);
        EXPECT_EQ(result.end, END_DEPTH);
        EXPECT_EQ(result.depth, 6);
        EXPECT_NE(result.move, NO_MOVE);
        EXPECT_GT(result.nodes, main_search_thread().nodes) << "the helpers' nodes are in the result";
        EXPECT_GE(result.nodes, reported_nodes);
        EXPECT_EQ(game_board.kept_wide_hash(), root) << "the root is left as it was";
    }
}

// Every helper searches with the main thread's style, from search to
// search.
TEST_F(Threads, HelpersSearchWithTheMainThreadsStyle) {
    set_search_threads(4);
    game_board.setup_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    for (SearchStyle style : {SEARCH_STRONG, SEARCH_CLASSIC, SEARCH_STRONG}) {
        SCOPED_TRACE(style);
        SearchLimits limits;
        limits.style = style;
        limits.depth = 7;
        const SearchResult result = run_search(game_board, game_stack.history_table, limits, {});
        EXPECT_EQ(result.end, END_DEPTH);
        EXPECT_EQ(main_search_thread().style, style);
        for (int helper = 1; helper < search_threads(); helper++)
            EXPECT_EQ(helper_search_thread(helper).style, style) << "helper " << helper;
    }
}

TEST_F(Threads, StopWithTheMainThread) {
    set_search_threads(4);
    for (int how : {STOP_AND_PLAY, STOP_AND_ABANDON}) {
        polls = 0;
        SearchLimits limits;  // no limit but the stop
        SearchHooks hooks;
        hooks.poll = how == STOP_AND_PLAY ? stop_after_polls : [] {
            if (++polls == 40) request_stop(STOP_AND_ABANDON);
        };
        const SearchResult result = run_search(game_board, game_stack.history_table, limits, hooks);
        EXPECT_EQ(result.end, how == STOP_AND_PLAY ? END_STOPPED : END_ABANDONED);
        EXPECT_EQ(result.move != NO_MOVE, how == STOP_AND_PLAY);
    }
    // A new count joins the old helpers and starts new ones, and one thread
    // is the search of one thread again.
    set_search_threads(2);
    SearchLimits limits;
    limits.depth = 5;
    EXPECT_EQ(run_search(game_board, game_stack.history_table, limits, {}).end, END_DEPTH);
    set_search_threads(1);
    const SearchResult one = run_search(game_board, game_stack.history_table, limits, {});
    EXPECT_EQ(one.nodes, main_search_thread().nodes) << "one thread counts its own nodes alone";
}

// A ponder search runs on every thread; whether it is hit (and then ends at
// its hard limit) or stopped before the hit, its helpers end with it.
bool hit_the_ponder_search;
void hit_or_stop_after_polls() {
    ++polls;
    if (hit_the_ponder_search && polls == 20) {
        SearchLimits timed;
        timed.budget_ms = 0;
        timed.hard_ms = 0;
        ponder_hit(timed);
    }
    if (polls == 200) request_stop(STOP_AND_PLAY);
}

TEST_F(Threads, APonderSearchEndsItsHelpers) {
    set_search_threads(4);
    for (bool hit : {true, false}) {
        SCOPED_TRACE(hit ? "hit" : "stopped before the hit");
        polls = 0;
        hit_the_ponder_search = hit;
        SearchLimits limits;
        limits.ponder = true;
        limits.budget_ms = 0;  // no limit until the hit
        limits.hard_ms = 0;
        SearchHooks hooks;
        hooks.poll = hit_or_stop_after_polls;
        const SearchResult result = run_search(game_board, game_stack.history_table, limits, hooks);
        EXPECT_EQ(result.end, END_STOPPED);
        EXPECT_NE(result.move, NO_MOVE);
        if (hit)
            EXPECT_LE(polls, 21u) << "a hit with no time left stops at once";
        else
            EXPECT_EQ(polls, 200u) << "no time limit before the hit";
        EXPECT_FALSE(ponder_pending());
        const uint32_t helpers = result.nodes - main_search_thread().nodes;
        EXPECT_GT(helpers, 0u);
        EXPECT_EQ(helper_node_count(), helpers) << "every helper has left its search";
    }
}

TEST_F(Threads, CountsAreClamped) {
    set_search_threads(0);
    EXPECT_EQ(search_threads(), 1);
    set_search_threads(MAX_SEARCH_THREADS + 5);
    EXPECT_EQ(search_threads(), MAX_SEARCH_THREADS);
    set_search_threads(1);
    EXPECT_EQ(search_threads(), 1);
}

}  // namespace
