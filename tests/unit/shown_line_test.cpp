// The shown line: the search's variation completed from the table. Every
// move is legal where it is played, the search's own moves come first, a
// mate's line reaches the mate, a cycle of table moves ends where a
// position comes again, and completing lines changes nothing the search
// does or counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/sized_table.h"
#include "test_support.h"

namespace {

std::vector<std::string> faults;
Variation last_shown;  // the completed line of the last report
int last_score = 0;

// Plays the shown line, checking every move, and says how the line ends.
enum LineEnd { ENDS_IN_MATE, ENDS_IN_STALEMATE, ENDS_IN_REPETITION, ENDS_ELSEWHERE, ILLEGAL };
LineEnd play_line(const Variation& line) {
    const int start = game_board.ply;
    std::vector<uint64_t> keys{game_board.kept_wide_hash()};
    LineEnd end = ENDS_ELSEWHERE;
    for (int i = 0; i < line.length; i++) {
        if (!is_legal_move(game_board, game_stack, line.moves[i])) {
            end = ILLEGAL;
            break;
        }
        game_board.make_move(line.moves[i]);
        keys.push_back(game_board.kept_wide_hash());
    }
    if (end != ILLEGAL) {
        for (size_t i = 0; i + 1 < keys.size(); i++)
            if (keys[i] == keys.back()) end = ENDS_IN_REPETITION;
        game_board.compute_attacks();
        const bool in_check = game_board.side_in_check();
        if (!has_legal_move(game_board, game_stack)) end = in_check ? ENDS_IN_MATE : ENDS_IN_STALEMATE;
    }
    while (game_board.ply > start) game_board.unmake_move();
    return end;
}

void complete_and_check(const Iteration& report, int line, Move move, const Variation& pv) {
    const std::string where = "depth " + std::to_string(report.depth) + " line " + std::to_string(line + 1);
    Variation searched = pv;
    if (searched.length == 0) {
        searched.moves[0] = move;
        searched.length = 1;
    }
    Variation shown;
    complete_line(game_board, game_stack, searched, shown);
    if (shown.length < searched.length) faults.push_back(where + ": shorter than the search's line");
    for (int i = 0; i < searched.length && i < shown.length; i++)
        if (shown.moves[i] != searched.moves[i]) faults.push_back(where + ": the search's moves changed");
    if (play_line(shown) == ILLEGAL) faults.push_back(where + ": an illegal move");
    last_shown = shown;
}

void check_report(const Iteration& report) {
    if (report.line_count == 0) {
        complete_and_check(report, 0, report.best_move, report.pv);
        last_score = report.score;
        return;
    }
    for (int k = 0; k < report.line_count; k++)
        complete_and_check(report, k, report.lines[k].move, report.lines[k].pv);
    complete_and_check(report, 0, report.lines[0].move, report.lines[0].pv);
    last_score = report.lines[0].score;
}

// Puts move into the table as the best move of the current position.
void store_best_move(Move move) {
    if (sized_table_on()) {
        store_sized_table(game_board.kept_wide_hash(), move, 0, 1, 0);
        return;
    }
    const uint32_t hash = game_board.kept_position_hash();
    TtEntry& slot = slot_table[(hash >> 16) % SLOT_COUNT].tt;
    slot = {uint16_t(hash), move, 0, 0, 1};
}

}  // namespace

TEST(ShownLine, EveryMoveIsLegalAndAMatesLineReachesTheMate) {
    struct Case {
        const char* fen;
        int depth;
        int lines;
        bool mate;  // the last iteration proves a mate for the side to move
    };
    const Case cases[] = {
        {"kbK5/pp6/1P6/8/8/8/8/R7 w - - 0 1", 6, 1, true},         // mate in two
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 8, 1, true},      // mate in three
        {"6k1/pp4p1/2p5/2bp4/8/P5Pb/1P3rrP/2BRRN1K b - - 0 1", 7, 1, true},
        {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 7, 3, true},
        {START_FEN, 7, 1, false},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5, 4, false},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 9, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " lines " << c.lines);
        reset_engine(c.fen);
        faults.clear();
        SearchLimits limits;
        limits.depth = c.depth;
        limits.lines = c.lines;
        SearchHooks hooks;
        hooks.iteration = check_report;
        run_search(game_board, game_stack.history_table, limits, hooks);
        EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
        if (c.mate) {
            ASSERT_GT(last_score, MATE_BOUND);
            EXPECT_EQ(play_line(last_shown), ENDS_IN_MATE);
            EXPECT_EQ(last_shown.length, 2 * mate_in_moves(last_score) - 1);
        }
    }
}

// The table's moves can go round in a circle; the line ends where the
// first position comes again, and at a move the position does not allow.
TEST(ShownLine, TableMovesEndAtARepetitionOrAMoveThatCannotBePlayed) {
    reset_engine();
    const Move first = named("Nf3");
    Variation searched;
    searched.moves[0] = first;
    searched.length = 1;
    game_board.make_move(first);
    const Move reply = named("Nf6");
    store_best_move(reply);
    game_board.make_move(reply);
    const Move back = named("Ng1");
    store_best_move(back);
    game_board.make_move(back);
    const Move back_again = named("Ng8");
    store_best_move(back_again);
    game_board.make_move(back_again);
    // The start position again: its entry would start the circle anew.
    store_best_move(first);
    for (int i = 0; i < 4; i++) game_board.unmake_move();

    Variation shown;
    complete_line(game_board, game_stack, searched, shown);
    ASSERT_EQ(shown.length, 4);
    EXPECT_EQ(shown.moves[3], back_again);
    EXPECT_EQ(play_line(shown), ENDS_IN_REPETITION);
    EXPECT_EQ(game_board.ply, 0);

    // An entry whose move cannot be played ends the line before it: a
    // move of Black's, where White is to move.
    game_board.make_move(first);
    const Move blacks = named("e5");
    game_board.make_move(reply);
    store_best_move(blacks);
    game_board.unmake_move();
    game_board.unmake_move();
    complete_line(game_board, game_stack, searched, shown);
    EXPECT_EQ(shown.length, 2);
}

// Completing every line of every iteration leaves the search as it was:
// the same nodes, moves, scores and variations as a search nobody watched.
TEST(ShownLine, CompletingLinesChangesNothingTheSearchDoesOrCounts) {
    const char* const fens[] = {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"};
    for (const char* fen : fens) {
        for (const int lines : {1, 3}) {
            SCOPED_TRACE(testing::Message() << fen << " lines " << lines);
            SearchLimits limits;
            limits.depth = 6;
            limits.lines = lines;
            reset_engine(fen);
            const SearchResult unwatched = run_search(game_board, game_stack.history_table, limits, {});
            reset_engine(fen);
            faults.clear();
            SearchHooks hooks;
            hooks.iteration = check_report;
            const SearchResult watched = run_search(game_board, game_stack.history_table, limits, hooks);
            EXPECT_TRUE(faults.empty());
            EXPECT_EQ(watched.nodes, unwatched.nodes);
            EXPECT_EQ(watched.move, unwatched.move);
            EXPECT_EQ(watched.score, unwatched.score);
            ASSERT_EQ(watched.pv.length, unwatched.pv.length);
            for (int i = 0; i < watched.pv.length; i++) EXPECT_EQ(watched.pv.moves[i], unwatched.pv.moves[i]);
        }
    }
}
