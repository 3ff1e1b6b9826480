// Several lines, root moves held to a chosen list, and the mate search of
// the root.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "test_support.h"

namespace {

// What the iteration hook saw of each iteration with several lines.
struct SeenLine {
    Move move;
    int score;
    // Copied out of the report's array, so the line can still be read after the hook has returned
    // and the search has gone on.
    std::vector<Move> pv;
};
struct SeenIteration {
    int depth;
    Move best_move;
    int score;
    std::vector<SeenLine> lines;
};
// Shared by the hook and the tests: the hook is handed nothing but the report, so what it saw has
// to be left here.
std::vector<SeenIteration> seen;

void note_iteration(const Iteration& report) {
    SeenIteration iteration{report.depth, report.best_move, report.score, {}};
    // A search with one line reports none here, so the loop does not run and lines stays empty;
    // OneLineIsTheDefaultSearch checks for that.
    for (int k = 0; k < report.line_count; k++) {
        const SearchLine& line = report.lines[k];
        iteration.lines.push_back({line.move, line.score, {line.pv.moves, line.pv.moves + line.pv.length}});
    }
    seen.push_back(iteration);
}

// Searches the global board as it stands, so a test chooses the position with reset_engine first.
// Clearing seen here means that its contents belong to the latest search alone.
SearchResult search_with(const SearchLimits& limits) {
    seen.clear();
    SearchHooks hooks;
    hooks.iteration = note_iteration;
    return run_search(game_board, game_stack.history_table, limits, hooks);
}

// Every move of the line is legal where it is played; the position is
// restored.
bool line_is_legal(const std::vector<Move>& pv) {
    int made = 0;
    bool legal = true;
    for (const Move move : pv) {
        // Tested before the move is made, so that made counts just the moves on the board when the
        // loop stops early.
        if (!is_legal_move(game_board, game_stack, move)) {
            legal = false;
            break;
        }
        game_board.make_move(move);
        made++;
    }
    // Takes back as many moves as were made, also after an illegal one; otherwise the next line
    // would be checked from the wrong position.
    for (; made > 0; made--) game_board.unmake_move();
    return legal;
}

struct LinesCase {
    const char* fen;
    int lines;
    int expected_lines;  // the lines the position has moves for
};

TEST(MultiPv, EveryIterationReportsDistinctLegalLinesBestFirst) {
    const LinesCase cases[] = {
        {START_FEN, 3, 3},
        {"7k/8/3r4/q7/5N2/1N2K3/6b1/3R4 w - - 0 1", 4, 4},
        {"k7/8/8/8/8/8/r7/K7 w - - 0 1", 3, 2},  // two legal moves
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 32, 32},
    };
    for (const LinesCase& c : cases) {
        SCOPED_TRACE(c.fen);
        reset_engine(c.fen);
        SearchLimits limits;
        limits.depth = 4;
        limits.lines = c.lines;
        const SearchResult result = search_with(limits);
        ASSERT_EQ(result.depth, 4);
        // One report for each depth, so depth 4 leaves four entries. Being fatal, the check also
        // keeps seen.back() below from reading an empty vector.
        ASSERT_EQ(seen.size(), 4u);
        for (const SeenIteration& iteration : seen) {
            // Fatal because lines[0] is read next. Asking for more lines than there are moves is
            // no error: three asked with two legal moves gives two.
            ASSERT_EQ(int(iteration.lines.size()), c.expected_lines) << "depth " << iteration.depth;
            EXPECT_EQ(iteration.lines[0].move, iteration.best_move);
            EXPECT_EQ(iteration.lines[0].score, iteration.score);
            // Equal moves collapse in the set, so its size reaches the expected count only if no
            // two lines start with the same move.
            std::set<Move> moves;
            for (size_t k = 0; k < iteration.lines.size(); k++) {
                const SeenLine& line = iteration.lines[k];
                moves.insert(line.move);
                if (k > 0) {
                    // Equal scores may stand next to each other; only a line that beats the one
                    // before it breaks the order.
                    EXPECT_LE(line.score, iteration.lines[k - 1].score) << "line " << k;
                }
                ASSERT_FALSE(line.pv.empty());
                EXPECT_EQ(line.pv[0], line.move);
                EXPECT_TRUE(line_is_legal(line.pv)) << "line " << k;
            }
            EXPECT_EQ(int(moves.size()), c.expected_lines);
        }
        EXPECT_EQ(result.move, seen.back().lines[0].move);
        EXPECT_EQ(result.score, seen.back().lines[0].score);
    }
}

// With one line the multi-line fields stay empty and the search is the one
// of the default limits, node for node.
TEST(MultiPv, OneLineIsTheDefaultSearch) {
    reset_engine();
    SearchLimits limits;
    limits.depth = 5;
    const SearchResult plain = search_with(limits);
    for (const SeenIteration& iteration : seen) EXPECT_TRUE(iteration.lines.empty());
    // Node counts can agree only if both searches start from the same state, hence a second reset
    // before the fields are set explicitly.
    reset_engine();
    limits.lines = 1;
    limits.mate = 0;
    const SearchResult again = search_with(limits);
    EXPECT_EQ(plain.nodes, again.nodes);
    EXPECT_EQ(plain.move, again.move);
}

TEST(ChosenMoves, OnlyTheLegalChosenMovesAreSearched) {
    reset_engine();
    SearchLimits limits;
    limits.depth = 3;
    limits.lines = 4;
    limits.only_chosen = true;
    limits.chosen[0] = named("e2e4");
    limits.chosen[1] = named("g1f3");
    limits.chosen[2] = make_plain(0, 63);  // no move of this position
    limits.chosen_count = 3;
    const SearchResult result = search_with(limits);
    EXPECT_TRUE(result.move == named("e2e4") || result.move == named("g1f3"));
    for (const SeenIteration& iteration : seen) {
        // Four lines are asked for and three moves chosen, but one of the three is not legal here,
        // so two lines remain at each depth.
        ASSERT_EQ(iteration.lines.size(), 2u);
        // Compared as sets, since which of the two moves scores better is not the point.
        const std::set<Move> moves = {iteration.lines[0].move, iteration.lines[1].move};
        EXPECT_EQ(moves, (std::set<Move>{named("e2e4"), named("g1f3")}));
    }
}

TEST(ChosenMoves, OneChosenMoveIsDeepenedAndNoneLegalSearchesNothing) {
    reset_engine();
    SearchLimits limits;
    limits.depth = 4;
    limits.only_chosen = true;
    limits.chosen[0] = named("h2h3");
    limits.chosen_count = 1;
    SearchResult result = search_with(limits);
    EXPECT_EQ(result.move, named("h2h3"));
    // Having a single root move does not cut the search short: it still completes the depth asked
    // for.
    EXPECT_EQ(result.depth, 4);
    EXPECT_EQ(result.end, END_DEPTH);

    // The count stays 1 and only_chosen stays on, so no root move is left. The hook must then not
    // run at all, which the empty seen shows.
    limits.chosen[0] = make_plain(0, 63);
    result = search_with(limits);
    EXPECT_EQ(result.move, NO_MOVE);
    EXPECT_EQ(result.end, END_NO_MOVE);
    EXPECT_TRUE(seen.empty());
}

// In the rows without a mate the search runs to twice the moves asked: mate 1 ends at depth 2,
// mate 2 at depth 4. A mate that is found can end it sooner, as the mate in 3 does at depth 4.
struct MateCase {
    const char* fen;
    int mate;          // the limits' mate
    int end;           // a SearchEnd
    int moves_to_mate; // of the result's score, 0 for no mate
    int depth;         // iterations completed
};

TEST(MateSearch, EndsOnAMateAsShortAsAskedOrAtItsDepth) {
    const MateCase cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, END_MATE, 1, 2},
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 2, END_MATE, 2, 4},
        {"2r3k1/p4p2/3Rp2p/1p2P1pK/8/1P4P1/P3Q2P/1q6 b - - 0 1", 3, END_MATE, 3, 4},
        {"7k/8/5K2/8/8/8/8/R7 w - - 0 1", 1, END_DEPTH, 0, 2},  // a mate in 2 is not one in 1
        {START_FEN, 2, END_DEPTH, 0, 4},
    };
    for (const MateCase& c : cases) {
        SCOPED_TRACE(c.fen);
        reset_engine(c.fen);
        SearchLimits limits;
        limits.mate = c.mate;
        const SearchResult result = search_with(limits);
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.depth, c.depth);
        if (c.moves_to_mate > 0) {
            // A mate for the side to move scores above the bound, with Black to move too. The
            // check is fatal so that mate_in_moves is only asked about a mate score.
            ASSERT_GT(result.score, MATE_BOUND);
            EXPECT_EQ(mate_in_moves(result.score), c.moves_to_mate);
        } else {
            EXPECT_FALSE(is_mate_score(result.score));
        }
    }
}

}  // namespace
