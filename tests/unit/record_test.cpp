// The game record: the moves read back from the undo stack, and the result
// and players that `pgn` writes, as the game driver and the commands note
// them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board_helpers.h"
#include "perft_fixture.h"
#include "shell/console.h"
#include "test_support.h"

namespace {

using perft_fixture::PerftCase;

Move recorded[MAX_UNDO_FRAMES];

// game_moves must give back the moves played, in order, and leave the game
// exactly as it was.
void expect_record(const std::vector<Move>& played, const std::string& context) {
    const helpers::GameState before = helpers::GameState::capture();
    const int count = game_board.game_moves(recorded);
    helpers::expect_same_state(before, context);
    ASSERT_EQ(count, int(played.size())) << context;
    for (int i = 0; i < count; i++)
        EXPECT_EQ(helpers::name_of(recorded[i]), helpers::name_of(played[i])) << context << ", move " << i;
}

class GameMoves : public testing::TestWithParam<PerftCase> {
protected:
    void TearDown() override { reset_engine(); }
};

// Every two-move game from each fixture position: castling, double steps
// with and without the en passant flag, en passant, every promotion.
TEST_P(GameMoves, GiveBackEveryTwoMoveGame) {
    const PerftCase& c = GetParam();
    reset_engine(c.fen.c_str(), c.variant == "knightmate");
    expect_record({}, c.fen);
    for (const Move first : helpers::legal_moves()) {
        game_board.make_move(first);
        expect_record({first}, c.fen + " " + helpers::name_of(first));
        for (const Move second : helpers::legal_moves()) {
            game_board.make_move(second);
            expect_record({first, second}, c.fen + " " + helpers::name_of(first) + " " + helpers::name_of(second));
            game_board.unmake_move();
        }
        game_board.unmake_move();
    }
}

INSTANTIATE_TEST_SUITE_P(Fixture, GameMoves, testing::ValuesIn(perft_fixture::fixture().cases),
                         perft_fixture::case_name);

// A long game in each variant, the moves picked by a fixed rule until a
// side has none: past ply 255, where irreversible_ply wraps, and with the
// variant switched before the record is read (the record does not depend
// on the rules).
TEST(GameMovesLong, GiveBackAWholeGame) {
    for (const int variant : {0, 1}) {
        SCOPED_TRACE(variant ? "knightmate" : "normal");
        reset_engine(START_FEN, variant);
        std::vector<Move> played;
        for (int i = 0; i < 600; i++) {
            // The first move from a varying place in the list that leaves
            // the opponent a move, so that the game goes on.
            const std::vector<Move> legal = helpers::legal_moves();
            ASSERT_FALSE(legal.empty());
            for (size_t k = 0; k < legal.size(); k++) {
                const Move move = legal[(i * 7 + 3 + k) % legal.size()];
                game_board.make_move(move);
                if (!helpers::legal_moves().empty()) {
                    played.push_back(move);
                    break;
                }
                game_board.unmake_move();
            }
            ASSERT_EQ(played.size(), size_t(i + 1)) << "no move lets the game go on";
        }
        knightmate = !variant;
        expect_record(played, "after the switch");
        knightmate = variant;
    }
    reset_engine();
}

// -------------------------------------------------------------------------
// The result and the players.

class Record : public testing::Test {
protected:
    void SetUp() override { reset_engine(); }
    void TearDown() override { reset_engine(); }

    // Runs the line through its handler, as the loop does, and then the
    // game driver while the computer has the side to move.
    static std::string run(const char* line) {
        return output_of([&] {
            find_command(line)->handler(line);
            if (computer_side[game_board.side_to_move()]) game_driver();
        });
    }

    static std::string tag(const char* name) {
        const std::string out = output_of([] { cmd_pgn("pgn"); });
        const std::string open = std::string("[") + name + " \"";
        const size_t at = out.find(open);
        if (at == std::string::npos) return "<none>";
        const size_t from = at + open.size();
        return out.substr(from, out.find('"', from) - from);
    }
};

// What the position says, when nothing was announced.
TEST_F(Record, ResultFromThePosition) {
    struct Case {
        const char* fen;
        const char* result;
    };
    const Case cases[] = {
        {START_FEN, "*"},
        {"k7/1Q6/1K6/8/8/8/8/8 b - -", "1-0"},
        {"K7/1q6/1k6/8/8/8/8/8 w - -", "0-1"},
        {"k7/8/1Q6/8/8/8/8/7K b - -", "1/2-1/2"},
        // No king to be in check: a side without moves is not mated.
        {"8/8/8/8/8/8/1q6/8 w - -", "1/2-1/2"},
    };
    for (const Case& c : cases) {
        reset_engine(c.fen);
        EXPECT_EQ(tag("Result"), c.result) << c.fen;
    }
}

// The `result` command: its first word after "result", if it is a result.
TEST_F(Record, ResultLineNamesTheResult) {
    struct Case {
        const char* line;
        const char* result;
    };
    const Case cases[] = {
        {"result 1-0 {White mates}", "1-0"},
        {"result 0-1", "0-1"},
        {"result  1/2-1/2 {Draw by repetition}", "1/2-1/2"},
        {"result * {aborted}", "*"},
        {"result", "*"},
        {"result 1-0x", "*"},
        {"result draw", "*"},
    };
    for (const Case& c : cases) {
        reset_engine();
        run(c.line);
        EXPECT_EQ(tag("Result"), c.result) << c.line;
    }
}

// The first result announced stands while the game keeps its ply; `undo`
// below that ply forgets it, and a new game starts without one.
TEST_F(Record, AnnouncedResultLastsUntilUndoneOrNewGame) {
    run("e4");
    run("result 0-1 {White resigns}");
    run("result 1-0");
    EXPECT_EQ(tag("Result"), "0-1");
    run("e5");
    EXPECT_EQ(tag("Result"), "0-1") << "moves after the result keep it";
    run("undo");
    EXPECT_EQ(tag("Result"), "0-1") << "the ply it was announced at is still there";
    run("undo");
    EXPECT_EQ(tag("Result"), "*");
    run("e4");
    EXPECT_EQ(tag("Result"), "*") << "a forgotten result does not come back";
    for (const char* start : {"new", "fen 8/8/8/8/8/8/8/K6k w - -", "white", "black"}) {
        run("result 1/2-1/2");
        run(start);
        run("force");
        EXPECT_EQ(tag("Result"), "*") << start;
    }
}

// The game driver announces the end of the game: mate, and its resignation
// (the move it resigns with is still played).
TEST_F(Record, DriverAnnouncesMateAndResignation) {
    run("fen k7/8/1K1Q4/8/8/7p/8/8 b - -");
    run("go");  // h2, the only move
    EXPECT_EQ(run("Qd8"), "game over: 1-0\n");
    EXPECT_EQ(tag("Result"), "1-0");
    EXPECT_EQ(tag("White"), "?");
    EXPECT_EQ(tag("Black"), "Ostrel");

    // The computer plays White from a one-move book, each time with a bad
    // score left by the last search: its third such move resigns, and the
    // resigning side is the one to move then.
    reset_engine();
    const char* computer_moves[] = {"Nf3", "Ng1", "Nf3"};
    const char* replies[] = {"Nf6", "Ng8"};
    for (int i = 0; i < 3; i++) {
        book_count = 0;
        slot_table[book_count++].book = {game_board.position_hash(), named(computer_moves[i]), 1};
        last_search_score = -5000;
        computer_side[0] = 1;
        computer_side[1] = 0;
        const std::string out = output_of(game_driver);
        EXPECT_EQ(out.find("resign") != std::string::npos, i == 2) << out;
        EXPECT_EQ(tag("Result"), i < 2 ? "*" : "0-1");
        computer_side[0] = 0;
        if (i < 2) run(replies[i]);
    }
    EXPECT_EQ(tag("White"), "Ostrel");
}

// The computer's sides: those it plays now and those it has played in this
// game, also after the game ended or `force`.
TEST_F(Record, PlayersAreTheComputersSides) {
    EXPECT_EQ(tag("White") + " " + tag("Black"), "? ?");
    run("new");
    EXPECT_EQ(tag("White") + " " + tag("Black"), "? Ostrel");
    run("force");
    EXPECT_EQ(tag("White") + " " + tag("Black"), "? ?") << "the computer has not moved yet";
    // Black's only move, then White's mate: the game is over and the
    // computer plays no side, but it played both.
    run("fen k7/8/1K1Q4/8/8/7p/8/8 b - -");
    run("both");
    ASSERT_EQ(computer_side[0] + computer_side[1], 0);
    EXPECT_EQ(tag("White") + " " + tag("Black"), "Ostrel Ostrel");
    run("fen k7/8/1K1Q4/8/8/7p/8/8 b - -");
    EXPECT_EQ(tag("White") + " " + tag("Black"), "? ?") << "a set-up position begins a new game";
}

}  // namespace
