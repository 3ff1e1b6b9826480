// Draws: what the rules let a player claim (the third repetition, fifty
// moves without a capture or a pawn move), what the engine agrees to, and
// how the game driver claims and offers them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/game.h"
#include "test_support.h"

namespace {

// Plays the moves as the game does, from the current position.
void play_moves(const std::vector<const char*>& moves) {
    for (const char* text : moves) {
        game_board.make_move(named(text));
        game_board.hash_history[game_board.ply] = game_board.position_hash();
    }
}

// The king walks of the fifty-move fixture: White's king goes round seven
// squares and Black's round eight, so that the pair of squares comes back
// only after 56 moves of each, and no position stands twice in 100 plies.
constexpr const char* WHITE_WALK[] = {"a1", "b1", "c1", "d1", "d2", "c2", "b2"};
constexpr const char* BLACK_WALK[] = {"a8", "b8", "c8", "d8", "d7", "c7", "b7", "a7"};
constexpr char WALK_FEN[] = "k7/8/8/4R3/5r2/8/8/K7 w - -";

// The next step of the walk of the side to move, each side counting its
// own steps.
struct Walks {
    int steps[2] = {0, 0};
    void step() {
        const int side = game_board.side_to_move();
        const int k = steps[side]++;
        const std::string move = side == 0 ? std::string(WHITE_WALK[k % 7]) + WHITE_WALK[(k + 1) % 7]
                                           : std::string(BLACK_WALK[k % 8]) + BLACK_WALK[(k + 1) % 8];
        play_moves({move.c_str()});
    }
};

class Draws : public testing::Test {
protected:
    void SetUp() override { reset_engine(); }
    void TearDown() override { reset_engine(); }
};

// The third time a position stands, not the second; the position and the
// game are left as they were.
TEST_F(Draws, TheThirdRepetitionIsClaimed) {
    reset_engine("7k/7p/7P/8/8/8/8/1K3R2 w - -");
    const std::vector<const char*> shuffle = {"b1a1", "h8g8", "a1b1", "g8h8"};
    play_moves(shuffle);
    EXPECT_EQ(claimable_draw(), NO_CLAIM) << "the second time";
    play_moves({"b1a1", "h8g8", "a1b1"});
    EXPECT_EQ(claimable_draw(), NO_CLAIM);
    const int before_ply = game_board.ply;
    const Position before = game_board.position;
    play_moves({"g8h8"});
    EXPECT_EQ(claimable_draw(), REPETITION_CLAIM);
    EXPECT_EQ(game_board.ply, before_ply + 1);
    Move moves[MAX_UNDO_FRAMES];
    EXPECT_EQ(game_board.game_moves(moves), 8) << "the game keeps its moves";
    game_board.unmake_move();
    EXPECT_EQ(std::memcmp(&before, &game_board.position, sizeof before), 0);
}

// Positions count as the same only with the same rights: a king that has
// moved and come back has lost its castling, and a pawn that could be taken
// en passant makes a position of its own.
TEST_F(Draws, RightsMakePositionsDiffer) {
    struct Case {
        const char* fen;
        std::vector<const char*> moves;
        DrawClaim claim;
    };
    const Case cases[] = {
        // The castling rights go with the first king move; from then on the
        // position comes back twice more.
        {"4k3/8/8/8/8/8/8/R3K3 w Q -", {"e1d1", "e8d8", "d1e1", "d8e8", "e1d1", "e8d8", "d1e1", "d8e8"}, NO_CLAIM},
        {"4k3/8/8/8/8/8/8/R3K3 w Q -",
         {"e1d1", "e8d8", "d1e1", "d8e8", "e1d1", "e8d8", "d1e1", "d8e8", "e1d1", "e8d8", "d1e1", "d8e8"},
         REPETITION_CLAIM},
        // After d7d5 the pawn could be taken en passant; without that
        // chance the position is another.
        {"4k3/3p4/8/4P3/8/8/8/4K3 b - -",
         {"d7d5", "e1d1", "e8d8", "d1e1", "d8e8", "e1d1", "e8d8", "d1e1", "d8e8"}, NO_CLAIM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        reset_engine(c.fen);
        play_moves(c.moves);
        EXPECT_EQ(claimable_draw(), c.claim);
    }
}

// 100 plies without a capture or a pawn move, counted from the set-up
// position; a pawn move starts the count again.
TEST_F(Draws, FiftyMovesAreClaimedAtTheHundredthPly) {
    reset_engine(WALK_FEN);
    Walks walks;
    for (int i = 0; i < 100; i++) {
        EXPECT_EQ(claimable_draw(), NO_CLAIM) << "after " << i << " plies";
        walks.step();
    }
    EXPECT_EQ(claimable_draw(), FIFTY_MOVES_CLAIM);

    reset_engine("k7/8/8/4R3/5r2/8/7P/K7 w - -");
    Walks again;
    for (int i = 0; i < 60; i++) again.step();
    play_moves({"h2h3"});
    for (int i = 0; i < 99; i++) again.step();
    EXPECT_EQ(claimable_draw(), NO_CLAIM) << "99 plies since the pawn move";
    again.step();
    EXPECT_EQ(claimable_draw(), FIFTY_MOVES_CLAIM);
}

// The agreement rule, for the side the computer plays.
TEST_F(Draws, TheEngineAgreesToDrawnGames) {
    struct Case {
        const char* fen;
        int computer;  // the side it plays, -1 none
        int at_ply;    // ply of the game now
        int searched_ply;
        int score;
        int variant_knightmate;
        bool drawn;
    };
    const Case cases[] = {
        // A side that cannot mate cannot win, whatever the score.
        {"4k3/8/8/8/8/8/8/R3K3 b - -", 1, 1, -1, -900, 0, true},
        {"4k3/8/2n5/8/8/8/8/R3K3 b - -", 1, 1, -1, -900, 0, true},
        {"4k3/8/2nb4/8/8/8/8/R3K3 b - -", 1, 1, -1, -900, 0, false},
        {"4k3/p7/8/8/8/8/8/R3K3 b - -", 1, 1, -1, -900, 0, false},
        {"4k3/8/8/8/8/8/8/R3K3 b - -", -1, 1, -1, 0, 0, false},
        // Knightmate mates otherwise: no material rule.
        {"4k3/8/8/8/8/8/8/R3K3 b - -", 1, 1, -1, 0, 1, false},
        // Late in the game with a score near 0, searched lately.
        {"4k3/8/2nb4/8/8/8/8/R3K3 w - -", 0, 80, 80, 20, 0, true},
        {"4k3/8/2nb4/8/8/8/8/R3K3 w - -", 0, 82, 80, -20, 0, true},
        {"4k3/8/2nb4/8/8/8/8/R3K3 w - -", 0, 80, 80, 21, 0, false},
        {"4k3/8/2nb4/8/8/8/8/R3K3 w - -", 0, 78, 78, 0, 0, false},
        {"4k3/8/2nb4/8/8/8/8/R3K3 w - -", 0, 84, 80, 0, 0, false},
        {"4k3/8/2nb4/8/8/8/8/R3K3 w - -", 0, 80, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fen << " at ply " << c.at_ply << " score " << c.score);
        reset_engine(c.fen, c.variant_knightmate);
        game_board.ply = c.at_ply;
        game_board.reset_stacks();
        if (c.computer >= 0) computer_side[c.computer] = 1;
        last_search_ply = c.searched_ply;
        last_search_score = c.score;
        EXPECT_EQ(judges_drawn(), c.drawn);
    }
}

// An offer is accepted with "offer draw" under a GUI, else ignored; the
// console answers in its words, and an accepted offer ends the game there.
TEST_F(Draws, OffersAreAnsweredInEachFrontEndsWords) {
    struct Case {
        int protocol;
        const char* fen;
        const char* output;
        int sides_after;  // computer sides left playing
    };
    const Case cases[] = {
        {1, "4k3/8/8/8/8/8/8/R3K3 b - -", "offer draw\n", 1},
        {1, "4k3/p7/8/8/8/8/8/R3K3 b - -", "", 1},
        {0, "4k3/8/8/8/8/8/8/R3K3 b - -", "game over: 1/2-1/2\ngame is a draw by agreement\n", 0},
        {0, "4k3/p7/8/8/8/8/8/R3K3 b - -", "draw declined\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        reset_engine(c.fen);
        xboard_mode = c.protocol;
        computer_side[1] = 1;
        EXPECT_EQ(output_of([] { cmd_draw("draw"); }), c.output);
        EXPECT_EQ(computer_side[0] + computer_side[1], c.sides_after);
        EXPECT_STREQ(game_result(), c.sides_after == 0 ? DRAWN_GAME : GAME_GOES_ON);
    }
}

// Under a GUI the driver claims after the opponent's move without moving,
// and after its own move once the move is out; the console says it in its
// words. Either way the computer then plays neither side.
TEST_F(Draws, TheDriverClaimsBeforeAndAfterItsMove) {
    struct Case {
        int protocol;
        std::vector<const char*> moves;
        const char* output;
    };
    const Case cases[] = {
        {1, {"b1a1", "h8g8", "a1b1", "g8h8", "b1a1", "h8g8", "a1b1"}, "\nmove g8h8\n\n1/2-1/2 {Draw by repetition}\n"},
        {1, {"b1a1", "h8g8", "a1b1", "g8h8", "b1a1", "h8g8", "a1b1", "g8h8"}, "1/2-1/2 {Draw by repetition}\n"},
        {0, {"b1a1", "h8g8", "a1b1", "g8h8", "b1a1", "h8g8", "a1b1", "g8h8"},
         "game over: 1/2-1/2\ngame is a draw by repetition\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output);
        reset_engine("7k/7p/7P/8/8/8/8/1K3R2 w - -");
        xboard_mode = c.protocol;
        play_moves(c.moves);
        computer_side[game_board.side_to_move()] = 1;
        const std::string out = output_of(game_driver);
        // The engine's one legal move is searched without a thinking line.
        EXPECT_EQ(out.substr(out.size() < std::strlen(c.output) ? 0 : out.size() - std::strlen(c.output)), c.output);
        EXPECT_STREQ(game_result(), DRAWN_GAME);
        EXPECT_EQ(computer_side[0] + computer_side[1], 0);
    }
}

// A result after a search starts a line of its own: the thinking numbers
// left open for the move are ended first, under nopost too.
TEST_F(Draws, AResultLineStartsALineOfItsOwn) {
    for (const int post : {1, 0}) {
        SCOPED_TRACE(post ? "post" : "nopost");
        reset_engine("4k3/8/8/8/8/8/4r3/4K3 w - -");
        xboard_mode = 1;
        post_thinking = post;
        max_depth = 2;
        game_board.ply = 1000;
        game_board.reset_stacks();
        computer_side[0] = 1;
        const std::string out = output_of(game_driver);
        const std::string result = "1/2-1/2 {Game too long}\n";
        ASSERT_GE(out.size(), result.size() + 2);
        EXPECT_EQ(out.substr(out.size() - result.size()), result);
        EXPECT_EQ(out.substr(out.size() - result.size() - 2, 2), " \n") << out;
    }
}

// The engine offers a draw before its move by the score rule, and not
// again for 20 plies.
TEST_F(Draws, TheEngineOffersOnTheScoreRuleOnce) {
    reset_engine("4k3/8/2nb4/8/8/8/8/R3K3 w - -");
    xboard_mode = 1;
    computer_side[0] = 1;
    last_search_score = 0;
    for (const int at_ply : {200, 202, 218, 220}) {
        game_board.ply = at_ply;
        last_search_ply = at_ply;
        EXPECT_EQ(offers_draw(), at_ply == 200 || at_ply == 220) << at_ply;
    }
    xboard_mode = 0;
    game_board.ply = 300;
    last_search_ply = 300;
    EXPECT_FALSE(offers_draw()) << "the console offers nothing";
}

}  // namespace
