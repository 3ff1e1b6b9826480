// The variations the search reports are lines that can be played: each
// move is legal in the position it is played from, and the line begins
// with the move the search would play.
#include <string>
#include <vector>

#include "tests/unit/test_support.h"

namespace {

std::vector<std::string> faults;  // what the walks found, for the test to show

// Plays the report's variation from the root, checking every move.
void walk_variation(const Iteration& report) {
    if (report.pv.length == 0) {
        faults.push_back("depth " + std::to_string(report.depth) + ": no move");
        return;
    }
    if (report.pv.moves[0] != report.best_move) faults.push_back("depth " + std::to_string(report.depth) + ": not the best move first");
    const int start = game_board.ply;
    for (int i = 0; i < report.pv.length; i++) {
        if (!is_legal_move(game_board, game_stack, report.pv.moves[i])) {
            faults.push_back("depth " + std::to_string(report.depth) + ": move " + std::to_string(i + 1) + " is illegal");
            break;
        }
        game_board.make_move(report.pv.moves[i]);
    }
    while (game_board.ply > start) game_board.unmake_move();
}

TEST(Variations, EveryMoveOfEveryLineIsLegal) {
    struct Case {
        const char* fen;
        int knightmate;
        int depth;
    };
    const Case cases[] = {
        {START_FEN, 0, 7},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", 0, 7},  // where a pawn once took on an empty square
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0, 5},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", 0, 6},  // a mate in one
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 0, 8},
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -", 0, 7},
        {START_FEN, 1, 6},
        {"r1bqkb1r/ppp2ppp/2n1pn2/3p4/3P4/2N1PN2/PPP2PPP/R1BQKB1R w KQkq -", 1, 5},
        {"8/3k4/8/2n5/8/4N3/3K4/8 w - -", 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << (c.knightmate ? " (Knightmate)" : ""));
        reset_engine(c.fen, c.knightmate);
        faults.clear();
        SearchLimits limits;
        limits.depth = c.depth;
        SearchHooks hooks;
        hooks.iteration = walk_variation;
        const SearchResult result = run_search(game_board, game_stack.history_table, limits, hooks);
        EXPECT_TRUE(faults.empty()) << faults.front();
        ASSERT_GT(result.pv.length, 0);
        EXPECT_EQ(result.pv.moves[0], result.move);
    }
}

// A mate in one: the line of every iteration from the second on is the
// mating move, and under a clock the search plays it once it is proved.
TEST(Variations, AProvenMateEndsATimedSearch) {
    reset_engine("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -");
    SearchLimits limits;
    limits.depth = 12;
    limits.play_proven_mate = true;
    const SearchResult timed = run_search(game_board, game_stack.history_table, limits, {});
    EXPECT_EQ(timed.end, END_MATE);
    EXPECT_EQ(timed.depth, 2);  // the first iteration has no mate test
    EXPECT_EQ(timed.score, MATE_SCORE);
    EXPECT_EQ(timed.move, named("Qxf7"));

    reset_engine("r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -");
    limits.depth = 4;
    limits.play_proven_mate = false;
    const SearchResult to_depth = run_search(game_board, game_stack.history_table, limits, {});
    EXPECT_EQ(to_depth.end, END_DEPTH);
    EXPECT_EQ(to_depth.depth, 4);
    EXPECT_EQ(to_depth.move, timed.move);
}

}  // namespace
