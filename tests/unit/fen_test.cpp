// The FEN reader: the placement, the side letter, the castling and en
// passant letters scanned to the end of the text, and the refusals that
// leave the game exactly as it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "board_helpers.h"
#include "test_support.h"

using helpers::sq;
using helpers::START_BOARD;

namespace {

constexpr char KINGS_ON_RANK_1[] =
    "--------"
    "--------"
    "--------"
    "--------"
    "--------"
    "--------"
    "--------"
    "K------k";

struct ReadCase {
    const char* fen;
    int knightmate;
    const char* board;  // nullptr: not checked
    int castle_flags, ep_square, ply, irreversible_ply;
};

const ReadCase READ_CASES[] = {
    {START_FEN, 0, START_BOARD, 15, 0, 0, 0},
    {" \t\n" "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0, START_BOARD, 15, 0, 0, 0},
    // The square of the pawn that advanced, not the square behind it.
    {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 2", 0, nullptr, 15, sq("e5"), 0, 0},
    {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 0, nullptr, 15, sq("e4"), 1, 1},
    {"8/8/8/8/8/8/8/K6k b - -", 0, KINGS_ON_RANK_1, 0, 0, 1, 1},
    // Only a lowercase b means black.
    {"8/8/8/8/8/8/8/K6k B - -", 0, KINGS_ON_RANK_1, 0, 0, 0, 0},
    {"8/8/8/8/8/8/8/K6k w x - 0 1", 0, KINGS_ON_RANK_1, 0, 0, 0, 0},
    // The text ends right after the placement, or after the separator.
    {"8/8/8/8/8/8/8/K6k", 0, KINGS_ON_RANK_1, 0, 0, 0, 0},
    {"8/8/8/8/8/8/8/K6k ", 0, KINGS_ON_RANK_1, 0, 0, 0, 0},
    {"8/8/8/8/8/8/8/K6k b", 0, KINGS_ON_RANK_1, 0, 0, 1, 1},
    // Two spaces: the second is read as the side letter, the b as a file.
    {"8/8/8/8/8/8/8/K6k  b KQ", 0, KINGS_ON_RANK_1, 3, sq("b5"), 0, 0},
    // The character after the completed placement is the separator,
    // whatever it is.
    {"8/8/8/8/8/8/8/K6k/b", 0, KINGS_ON_RANK_1, 0, 0, 1, 1},
    // No field structure: every K Q k q is a right, every a..h a file, the
    // last one winning, on rank 5 with white to move and rank 4 with black.
    {"8/8/8/8/8/8/8/K6k w Kq c", 0, KINGS_ON_RANK_1, 9, sq("c5"), 0, 0},
    {"8/8/8/8/8/8/8/K6k w - e6 0 1 h", 0, KINGS_ON_RANK_1, 0, sq("h5"), 0, 0},
    {"8/8/8/8/8/8/8/K6k b - - 0 1 a", 0, KINGS_ON_RANK_1, 0, sq("a4"), 1, 1},
    {"8/8/8/8/8/8/8/K6k w - - junk", 0, KINGS_ON_RANK_1, 4, 0, 0, 0},
    // Knightmate interfaces write the king-stepping piece as M; the
    // console writes it N, its own letter, and both are read in every
    // front end, also mixed.
    {"rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq -", 1, START_BOARD, 15, 0, 0, 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1, START_BOARD, 15, 0, 0, 0},
    {"rmbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBMR w KQkq -", 1, START_BOARD, 15, 0, 0, 0},
    // Digits and letters mixed; no king is needed.
    {"3q4/8/2n1p3/8/8/1P6/8/6R1 w - -", 0,
     "---q----"
     "--------"
     "--n-p---"
     "--------"
     "--------"
     "-P------"
     "--------"
     "------R-",
     0, 0, 0, 0},
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << '"' << c.fen << '"'; }

class FenRead : public testing::TestWithParam<ReadCase> {};

TEST_P(FenRead, SetsBoardStateAndStacks) {
    const ReadCase& c = GetParam();
    reset_engine(START_FEN, c.knightmate);
    game_board.make_move(helpers::mv("e2e4"));
    game_stack.move_top = 5;
    game_board.hash_history[0] = game_board.hash_history[1] = 0x12345678;

    testing::internal::CaptureStdout();
    const bool accepted = game_board.setup_fen(c.fen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(accepted);

    if (c.board) {
        EXPECT_EQ(helpers::board_text(), c.board);
    }
    EXPECT_EQ(game_board.position.castle_flags, c.castle_flags);
    EXPECT_EQ(game_board.position.ep_square, c.ep_square);
    EXPECT_EQ(game_board.ply, c.ply);
    EXPECT_EQ(game_board.position.irreversible_ply, c.irreversible_ply);
    // The move stack is not the board's: its owner empties it.
    EXPECT_EQ(game_stack.move_top, 5);
    EXPECT_EQ(game_board.undo_top, 0);
    EXPECT_EQ(game_board.hash_history[game_board.ply], game_board.position_hash());
    // Entries other than the one at ply are left alone.
    EXPECT_EQ(game_board.hash_history[1 - game_board.ply], 0x12345678u);
}

INSTANTIATE_TEST_SUITE_P(Cases, FenRead, testing::ValuesIn(READ_CASES));

struct ErrorCase {
    const char* fen;
    int knightmate;
};

const ErrorCase ERROR_CASES[] = {
    {"", 0},
    {"   ", 0},
    // Rank 1 of seven squares runs into the space.
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -", 0},
    {"rnbqkbnr/pppppppp/8/8/x/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNx w KQkq -", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -", 0},
    {"rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    {"rnbqkbnr/pppppppp/0/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    {"rnbqkbnr/pppppppp/8/8/8 8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    // More than eight squares on a rank, by letters or by a digit.
    {"rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    {"rnbqkbnr/pppppppp/44p/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN2 w KQkq -", 0},
    {"4k3/8/8/8/8/8/8/K8 w - -", 0},
    // More than eight ranks: rank 1 is not complete when the next / comes.
    {"4k3/8/8/8/8/8/8/K6/7k w - -", 0},
    // Pawns on the first or last rank.
    {"P3k3/8/8/8/8/8/8/4K3 w - -", 0},
    {"4k2p/8/8/8/8/8/8/4K3 w - -", 0},
    {"4k3/8/8/8/8/8/8/4K1P1 w - -", 0},
    {"4k3/8/8/8/8/8/8/p3K3 w - -", 0},
    // M and m are pieces only in Knightmate.
    {"rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq -", 0},
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << '"' << c.fen << '"'; }

class FenError : public testing::TestWithParam<ErrorCase> {};

// A refused text prints the error and an empty line and changes nothing:
// not the board, the state bytes, ply, the stacks or the hash history.
TEST_P(FenError, PrintsErrorAndLeavesTheGameAsItWas) {
    const ErrorCase& c = GetParam();
    reset_engine("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", c.knightmate);
    game_board.make_move(helpers::mv("e1g1", SPECIAL_FLAG));
    game_board.hash_history[1] = game_board.position_hash();
    game_board.make_move(helpers::mv("c7c5", SPECIAL_FLAG));
    game_board.hash_history[2] = game_board.position_hash();
    game_stack.move_top = 9;
    ASSERT_EQ(game_board.position.ep_square, sq("c5"));
    const helpers::GameState before = helpers::GameState::capture();

    testing::internal::CaptureStdout();
    const bool accepted = game_board.setup_fen(c.fen);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fen error\n\n");
    EXPECT_FALSE(accepted);
    helpers::expect_same_state(before, c.fen);
}

INSTANTIATE_TEST_SUITE_P(Cases, FenError, testing::ValuesIn(ERROR_CASES));

}  // namespace
