// The strong search: its exchange evaluation, its clock, and what its
// searches report (a mate with its whole line, draws it knows). Each case
// chooses the strong search and puts the classic one back.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>

#include "position/bitboards.h"
#include "search/sized_table.h"
#include "search/strong.h"
#include "shell/time_control.h"
#include "tests/unit/board_helpers.h"
#include "tests/unit/test_support.h"

namespace {

class StrongSearch : public testing::Test {
protected:
    void SetUp() override {
        reset_engine();
        choose_search_style(SEARCH_STRONG);
        clear_sized_table();
        clear_strong_tables(main_search_thread().strong);
    }
    void TearDown() override { choose_search_style(SEARCH_CLASSIC); }

    // A search of fen to depth with nothing printed.
    SearchResult search(const char* fen, int depth) {
        game_board.setup_fen(fen);
        SearchLimits limits;
        limits.style = SEARCH_STRONG;
        limits.depth = depth;
        return run_search(game_board, game_stack.history_table, limits, {});
    }
};

TEST_F(StrongSearch, ExchangesCountEveryCapturerInOrder) {
    struct Case {
        const char* fen;
        const char* move;
        int score;
    };
    const Case cases[] = {
        {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd5", 100},         // a pawn for nothing
        {"4k3/8/2p5/3p4/4P3/8/8/4K3 w - -", "exd5", 0},         // pawn for pawn
        {"4k3/8/2p5/3p4/8/4N3/8/4K3 w - -", "Nxd5", -220},      // a knight for a pawn
        {"3rk3/8/8/3p4/8/8/3R4/3RK3 w - -", "Rxd5", 100},       // the rook behind defends: Black stops
        {"3rk3/3r4/8/3p4/8/8/3R4/3RK3 w - -", "Rxd5", -400},    // two rooks each: White loses a rook for a pawn
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "O-O", 0},              // castling takes nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        game_board.setup_fen(c.fen);
        EXPECT_EQ(static_exchange(game_board, named(c.move)), c.score);
        EXPECT_TRUE(exchange_at_least(game_board, named(c.move), c.score));
        EXPECT_FALSE(exchange_at_least(game_board, named(c.move), c.score + 1));
    }
}

TEST_F(StrongSearch, MateComesWithItsWholeLine) {
    // Black mates in 3 (5 plies), the root counting mates by moves.
    const SearchResult result = search("r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq -", 6);
    EXPECT_EQ(result.score, MATE_SCORE - 2);
    ASSERT_EQ(result.pv.length, 5);
    for (int i = 0; i < result.pv.length; i++) {
        ASSERT_TRUE(is_legal_move(game_board, game_stack, result.pv.moves[i])) << i;
        game_board.make_move(result.pv.moves[i]);
    }
    game_board.compute_attacks();
    EXPECT_TRUE(game_board.side_in_check());
    EXPECT_FALSE(has_legal_move(game_board, game_stack));
}

TEST_F(StrongSearch, KnowsDrawsByMaterialAndRepetition) {
    // A lone bishop cannot mate.
    EXPECT_EQ(search("8/8/4k3/8/8/8/B2K4/8 w - -", 8).score, 0);
    // A queen and a rook down, White checks for ever: Qe8+ Kh7 Qh5+ Kg8
    // and the root stands again.
    const SearchResult perpetual = search("6k1/6p1/8/7Q/8/8/qr4PP/7K w - -", 8);
    EXPECT_EQ(perpetual.score, 0);
}

TEST_F(StrongSearch, AWarmTableKeepsScoresAndLines) {
    // Each position is searched on an empty table and then again on the
    // entries the first search left, quiescence's among them: the second
    // search must come to the same score, with a line of legal moves.
    struct Case {
        const char* fen;
        int depth;
        int score;
        const char* move;  // the only legal move, or nullptr
    };
    const Case cases[] = {
        // Black mates in 3; mates in the table count from their node.
        {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq -", 6, MATE_SCORE - 2, nullptr},
        // White checks for ever.
        {"6k1/6p1/8/7Q/8/8/qr4PP/7K w - -", 8, 0, nullptr},
        // Ng1 is the only move; the search without it finds no mate.
        {"6k1/8/8/8/8/7N/6PP/r6K w - -", 10, INT_MIN, "Ng1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        clear_sized_table();
        clear_strong_tables(main_search_thread().strong);
        const SearchResult cold = search(c.fen, c.depth);
        const SearchResult warm = search(c.fen, c.depth);
        for (const SearchResult& result : {cold, warm}) {
            if (c.score != INT_MIN) {
                EXPECT_EQ(result.score, c.score);
            }
            EXPECT_FALSE(is_mate_score(result.score) && result.score < 0);
            if (c.move != nullptr) {
                EXPECT_EQ(result.move, named(c.move));
            }
            ASSERT_GT(result.pv.length, 0);
            for (int i = 0; i < result.pv.length; i++) {
                ASSERT_TRUE(is_legal_move(game_board, game_stack, result.pv.moves[i])) << i;
                game_board.make_move(result.pv.moves[i]);
            }
            game_board.setup_fen(c.fen);
        }
    }
}

TEST_F(StrongSearch, QuiescenceKeepsMatesCountedFromTheirNode) {
    // Black is mated. Found 3 plies below the root, the mate scores
    // -(MATE_SCORE - 3); read back from the table 5 plies below another
    // root, it scores -(MATE_SCORE - 5).
    SearchThread& thread = main_search_thread();
    thread.board.setup_fen("7k/6Q1/6K1/8/8/8/8/8 b - -");
    thread.board.compute_attacks();
    thread.nodes = 0;
    struct Case {
        int plies_below_root;
        int alpha, beta;
    };
    const Case cases[] = {{3, -INFINITE_SCORE, INFINITE_SCORE}, {5, 0, 1}, {1, -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plies_below_root);
        thread.root_ply = thread.board.ply - c.plies_below_root;
        EXPECT_EQ(strong_quiescence(thread, c.alpha, c.beta), -(MATE_SCORE - c.plies_below_root));
    }
}

// A node that wins a queen by a capture fails high in either window; one
// of the open window has searched the capture and keeps it as its line,
// where a cut taken from a shallower search of the captures would leave
// none. Searched from the node itself, six plies deep, on the tables of a
// new search.
TEST_F(StrongSearch, AnOpenWindowFailsHighWithTheMoveThatDidIt) {
    struct Case {
        const char* fen;
        const char* move;
        int alpha, beta;
    };
    const Case cases[] = {
        {"4k3/8/8/3q4/8/8/3R4/4K3 w - -", "Rxd5", -30, 30},  // the queen hangs
        {"4k3/8/8/3q4/8/8/3R4/4K3 w - -", "Rxd5", 29, 30},
        {"3qk3/8/8/8/8/8/3R2PP/3R2K1 w - -", "Rxd8+", -30, 30},  // the queen falls to the rook behind
        {"3qk3/8/8/8/8/8/3R2PP/3R2K1 w - -", "Rxd8+", 29, 30},
    };
    SearchThread& thread = main_search_thread();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " (" << c.alpha << ", " << c.beta << ")");
        clear_sized_table();
        game_board.setup_fen(c.fen);
        thread.board.setup_fen(c.fen);
        thread.board.compute_attacks();
        thread.root_ply = thread.board.ply;
        thread.nodes = 0;
        start_strong_search(thread);
        EXPECT_GE(strong_search(thread, 6, c.alpha, c.beta, false), c.beta);
        if (c.beta - c.alpha > 1) {
            ASSERT_GT(thread.variation[0].length, 0);
            EXPECT_EQ(thread.variation[0].moves[0], named(c.move));
        }
    }
}

TEST(StrongClock, SharesTheClockAndTheIncrement) {
    struct Case {
        int64_t clock, increment;
        int moves_to_go;
        int64_t budget, hard;
    };
    const Case cases[] = {
        {10000, 100, 0, 10000 / 22 + 100 - 50, (10000 / 22 + 100) * 4 - 50},  // 10 s + 0.1 s
        {60000, 1000, 0, 2727 + 1000 - 50, 3727 * 4 - 50},                    // 1 min + 1 s
        {1100, 100, 0, 50 + 100 - 50, 1100 / 3 - 50},  // late in a game: a third of the clock is the hard limit
        {600, 0, 0, 0, 27 * 4 - 50},      // 27 ms a move, less the overhead: nothing but the first iteration
        {30000, 0, 5, 6000 - 50, 10000 - 50},  // five moves to go: the hard limit is a third of the clock
        {200, 100, 0, 0, 200 / 3 - 50},        // an increment beyond the clock: a quarter of it at most
        {0, 100, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clock);
        const TimeLimits limits = strong_budget_from_clock(c.clock, c.increment, c.moves_to_go);
        EXPECT_EQ(limits.budget_ms, c.budget);
        EXPECT_EQ(limits.hard_ms, c.hard);
    }
}

// Whatever the clock, the increment and the moves to go, from a clock run
// out to the largest a front end passes on, the budget is never negative,
// the hard limit never below it and never past a third of the clock: one
// move never loses the game on time.
TEST(StrongClock, NoMoveTakesTheClock) {
    const int64_t clocks[] = {-1000, 0, 1, 49, 50, 151, 600, 1000, 10000, 600000, INT_MAX};
    const int64_t increments[] = {-100, 0, 100, 2000, INT_MAX};
    for (const int64_t clock : clocks)
        for (const int64_t increment : increments)
            for (const int moves_to_go : {-1, 0, 1, 2, 5, 40, INT_MAX}) {
                SCOPED_TRACE(testing::Message() << clock << " " << increment << " " << moves_to_go);
                const TimeLimits limits = strong_budget_from_clock(clock, increment, moves_to_go);
                EXPECT_GE(limits.budget_ms, 0);
                EXPECT_GE(limits.hard_ms, limits.budget_ms);
                EXPECT_LE(limits.hard_ms, std::max<int64_t>(clock, 0) / STRONG_HARD_SHARE);
                EXPECT_EQ(limits.least_ms, 0);
            }
}

// The cheap answers of exchange_at_least, with the attacked map and
// without, agree with the whole exchange for every move, quiet moves among
// them, of crowded positions in both variants and of every position a move
// from them, at thresholds from losing a queen to winning one. Two of the
// positions hide a rook behind the piece that moves, which reaches the
// target only once that piece has left.
TEST_F(StrongSearch, ExchangeThresholdsAgreeWithTheWholeExchange) {
    const std::pair<const char*, int> positions[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 0},
        {"2rq1rk1/pp1bppbp/3p1np1/8/2BNP3/2N1BP2/PPPQ2PP/2KR3R b - - 4 12", 0},
        {"r1bqkb1r/ppp2ppp/2n1pn2/3p4/3P4/2N1PN2/PPP2PPP/R1BQKB1R w KQkq - 0 5", 1},
        {"3r2k1/8/8/8/3R4/8/8/6K1 w - -", 0},
        {"4k3/8/8/8/8/4P3/8/4r1K1 w - -", 1},
    };
    const auto check_moves = [](const std::string& here) {
        game_board.compute_attacks();
        const Bitboard other_side_attacks = game_board.xside_maps->attacked;
        const int base = game_stack.move_top;
        generate_moves(game_board, game_stack, 0);
        for (int i = base; i < game_stack.move_top; i++) {
            const Move move = game_stack.move_stack[i].move;
            const int exchange = static_exchange(game_board, move);
            for (int threshold = -1300; threshold <= 1000; threshold += 25) {
                EXPECT_EQ(exchange_at_least(game_board, move, threshold), exchange >= threshold)
                    << here << " " << helpers::name_of(move) << " at " << threshold;
                EXPECT_EQ(exchange_at_least(game_board, move, threshold, other_side_attacks), exchange >= threshold)
                    << here << " " << helpers::name_of(move) << " at " << threshold << " with the map";
            }
        }
        game_stack.move_top = base;
    };
    for (const auto& [fen, variant] : positions) {
        reset_engine(fen, variant);
        check_moves(fen);
        game_board.compute_attacks();
        const int base = game_stack.move_top;
        generate_moves(game_board, game_stack, 0);
        for (int i = base; i < game_stack.move_top; i++) {
            const Move move = game_stack.move_stack[i].move;
            game_board.make_move(move);
            if (!game_board.king_left_attacked()) check_moves(std::string(fen) + " " + helpers::name_of(move));
            game_board.unmake_move();
        }
        game_stack.move_top = base;
    }
}

// One cache serves a walk of both variants from the same boards: every
// position, met the first time or again, evaluates as strong_evaluate
// does, so that Knightmate never reads what chess stored.
TEST(StrongEvalCache, GivesTheEvaluationOfTheVariantInForce) {
    const auto kept = std::make_unique<StrongTables>();
    clear_strong_tables(*kept);
    const char* const fens[] = {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"};
    for (int pass = 0; pass < 2; pass++)
        for (const int variant : {0, 1})
            for (const char* fen : fens) {
                SCOPED_TRACE(std::string(fen) + (variant ? " knightmate" : " chess"));
                reset_engine(fen, variant);
                game_board.compute_attacks();
                const int base = game_stack.move_top;
                generate_moves(game_board, game_stack, 0);
                EXPECT_EQ(cached_evaluate(*kept, game_board), strong_evaluate(game_board));
                for (int i = base; i < game_stack.move_top; i++) {
                    game_board.make_move(game_stack.move_stack[i].move);
                    EXPECT_EQ(cached_evaluate(*kept, game_board), strong_evaluate(game_board));
                    game_board.unmake_move();
                }
                game_stack.move_top = base;
            }
}

// Searches that keep finding the same difference from the evaluation of a
// position pull its corrected evaluation there, up to the bound of the
// correction, and no further; the position with the other side to move
// keeps its own, and the correction goes with the other tables.
TEST(StrongCorrection, FollowsTheSearchesWithinItsBound) {
    struct Case {
        int found;       // what the searches find above the evaluation, centipawns
        int low, high;   // where the correction ends
    };
    const Case cases[] = {
        {300, 60, 64},    // beyond the bound: the bound
        {-300, -64, -60},
        {20, 18, 20},     // within it: the difference, not past it
        {-20, -20, -18},
    };
    const int bound = CORRECTION_LIMIT / CORRECTION_GRAIN;
    const char* const fen = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R w KQ -";
    const char* const other_side = "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N2N2/PP2BPPP/R2QKB1R b KQ -";
    const auto tables = std::make_unique<StrongTables>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.found);
        clear_strong_tables(*tables);
        reset_engine(fen);
        const int eval = cached_evaluate(*tables, game_board);
        EXPECT_EQ(corrected_evaluate(*tables, game_board), eval);
        int last = 0;
        for (int search = 0; search < 200; search++) {
            record_correction(*tables, game_board, 10, eval + c.found, corrected_evaluate(*tables, game_board));
            const int now = eval_correction(*tables, game_board);
            EXPECT_GE(now * c.found, last * c.found);  // never back
            EXPECT_LE(std::abs(now), bound);
            last = now;
        }
        EXPECT_GE(last, c.low);
        EXPECT_LE(last, c.high);
        EXPECT_EQ(corrected_evaluate(*tables, game_board), eval + last);
        reset_engine(other_side);
        EXPECT_EQ(eval_correction(*tables, game_board), 0);
        reset_engine(fen);
        clear_strong_tables(*tables);
        EXPECT_EQ(eval_correction(*tables, game_board), 0);
    }
}

// Iterations of a search with a budget of 1 s: each letter of bests is one
// iteration's best move, all at 10 ms but the last, which ends at used_ms
// with score and its best move's subtree taking best_share of the nodes.
TEST(StrongClock, AnUnsettledSearchBuysTimeASettledOneSavesIt) {
    struct Case {
        const char* name;
        const char* bests;
        int score;
        double best_share;
        int64_t used_ms, hard_ms;
        bool ends;
    };
    const Case cases[] = {
        {"a kept move past the budget's share", "aa", 0, 0.7, 750, 4000, true},
        {"a kept move before it", "aa", 0, 0.7, 650, 4000, false},
        {"a new best move", "ab", 0, 0.7, 750, 4000, false},
        {"a falling score", "aa", -150, 0.7, 750, 4000, false},
        {"a move kept for six iterations", "aaaaaaa", 0, 0.7, 650, 4000, true},
        {"a move that took nearly all nodes", "aa", 0, 0.95, 650, 4000, true},
        {"a move the others outweigh", "aa", 0, 0.3, 750, 4000, false},
        {"a new best move up to the hard limit", "ab", 0, 0.3, 900, 1200, true},
    };
    const Move moves[] = {make_plain(33, 35), make_plain(25, 27)};  // e2e4, d2d4
    const auto kept = std::make_unique<StrongTables>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchLimits limits;
        limits.budget_ms = 1000;
        limits.hard_ms = c.hard_ms;
        StrongTables& tables = *kept;
        clear_strong_tables(tables);
        const int count = int(strlen(c.bests));
        for (int i = 0; i < count; i++) {
            const bool last = i == count - 1;
            StrongIteration iteration;
            iteration.depth = i + 1;
            iteration.best = moves[c.bests[i] - 'a'];
            iteration.score = last ? c.score : 0;
            iteration.nodes = 1000;
            iteration.best_nodes = uint32_t(last ? 1000 * c.best_share : 700);
            iteration.used_ms = last ? c.used_ms : 10;
            EXPECT_EQ(strong_deepening_ends(tables, limits, iteration), last && c.ends) << "iteration " << i + 1;
        }
    }
}

// The root's window widens the side that failed, doubling each time, and
// however often it fails ends at the bound without overflowing.
TEST(StrongWindow, WideningReachesTheBoundAndStaysThere) {
    for (bool high : {false, true}) {
        SCOPED_TRACE(high ? "fail high" : "fail low");
        int alpha = 10, beta = 11, widening = ASPIRATION_WINDOW;
        widen_strong_window(high ? 11 : 10, true, alpha, beta, widening);
        EXPECT_EQ(high ? beta : alpha, high ? 11 + ASPIRATION_WINDOW : 10 - ASPIRATION_WINDOW);
        for (int fails = 0; fails < 64; fails++)
            widen_strong_window(high ? INFINITE_SCORE : -INFINITE_SCORE, true, alpha, beta, widening);
        EXPECT_EQ(alpha, high ? 10 : -INFINITE_SCORE);
        EXPECT_EQ(beta, high ? INFINITE_SCORE : 11);
        EXPECT_GT(widening, 0);
    }
}

}  // namespace
