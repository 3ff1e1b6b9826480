// The strict checks for positions from a graphical interface: the exact
// form of every FEN field, the faults that make a position impossible, and
// the combined check that leaves the game exactly as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "board_helpers.h"
#include "test_support.h"

namespace {

constexpr int MALFORMED = -1;  // expected fault of a text that is not well formed

struct CheckCase {
    const char* fen;
    int knightmate;
    int fault;  // a PositionFault, or MALFORMED
};

// clang-format off
const CheckCase CHECK_CASES[] = {
    // Good, in both variants, with four to six fields.
    {START_FEN, 0, POSITION_POSSIBLE},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0, POSITION_POSSIBLE},
    {"  r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1  ", 0, POSITION_POSSIBLE},
    {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w qK e6 0 2", 0, POSITION_POSSIBLE},
    {"rnbqkbnr/pppp1ppp/8/8/4p3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2", 0, POSITION_POSSIBLE},
    {"4k3/8/8/8/8/8/8/4K3 b", 0, POSITION_POSSIBLE},
    {"4k3/8/8/8/8/8/8/4K3 w -", 0, POSITION_POSSIBLE},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, POSITION_POSSIBLE},
    {"rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1", 1, POSITION_POSSIBLE},
    // Malformed placements.
    {"4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", 0, MALFORMED},     // a ninth rank
    {"4k3/8/8/8/8/8/8/4K3/ w - - 0 1", 0, MALFORMED},      // a trailing slash
    {"4k3/8/8/8/8/8/8/7K1 w - - 0 1", 0, MALFORMED},       // nine squares
    {"4k3/8/8//8/8/8/4K3 w - - 0 1", 0, MALFORMED},        // an empty rank
    {"4k3/8/8/8/8/8/4K3 w - - 0 1", 0, MALFORMED},         // seven ranks
    {"4k3/8/8/8/8/8/8/4K2 w - - 0 1", 0, MALFORMED},       // seven squares
    {"4k3/8/8/8/8/8/8/4K3/", 0, MALFORMED},
    {"4k3/8/8/8/8/8/8/4KX2 w - - 0 1", 0, MALFORMED},      // an unknown letter
    {"4k3/8/9/8/8/8/8/4K3 w - - 0 1", 0, MALFORMED},
    {"4k3/8/0/8/8/8/8/4K3 w - - 0 1", 0, MALFORMED},
    {"rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq - 0 1", 0, MALFORMED},  // M outside Knightmate
    {"", 0, MALFORMED},
    // Malformed fields after the placement.
    {"4k3/8/8/8/8/8/8/4K3", 0, MALFORMED},                 // no side
    {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", 0, MALFORMED},
    {"4k3/8/8/8/8/8/8/4K3 B - - 0 1", 0, MALFORMED},
    {"4k3/8/8/8/8/8/8/4K3 wb - - 0 1", 0, MALFORMED},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkqK - 0 1", 0, MALFORMED},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KK - 0 1", 0, MALFORMED},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KA - 0 1", 0, MALFORMED},
    {"r3k2r/8/8/8/8/8/8/R3K2R w -K - 0 1", 0, MALFORMED},
    {"4k3/8/8/8/4P3/8/8/4K3 b - e4 0 1", 0, MALFORMED},     // the pawn, not the square behind it
    {"4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1", 0, MALFORMED},     // rank 3 with white to move
    {"4k3/8/8/8/4P3/8/8/4K3 b - i3 0 1", 0, MALFORMED},
    {"4k3/8/8/8/8/8/8/4K3 w - - x 1", 0, MALFORMED},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 -1", 0, MALFORMED},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1234567890", 0, MALFORMED},
    {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 junk", 0, MALFORMED},
    // Impossible positions, in both variants.
    {"8/8/8/8/8/8/8/8 w - - 0 1", 0, ROYAL_PIECES_NOT_ONE_EACH},
    {"4k3/8/8/8/8/8/8/4KK2 w - - 0 1", 0, ROYAL_PIECES_NOT_ONE_EACH},
    {"4k3/8/8/8/8/8/8/8 w - - 0 1", 0, ROYAL_PIECES_NOT_ONE_EACH},
    {"rnbqnbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1", 1, ROYAL_PIECES_NOT_ONE_EACH},
    {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", 0, SIDE_NOT_TO_MOVE_IN_CHECK},
    {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", 1, SIDE_NOT_TO_MOVE_IN_CHECK},
    {"4k3/8/8/8/8/3n4/8/4K3 b - - 0 1", 0, SIDE_NOT_TO_MOVE_IN_CHECK},
    {"4k3/8/8/8/8/3n4/8/4K3 w - - 0 1", 0, POSITION_POSSIBLE},  // the side to move may be in check
    // The pieces attack as they move in each variant: the knight on d6 and
    // royal pieces a step apart check only in normal chess, the knight on
    // d7 and royal pieces a jump apart only in Knightmate.
    {"4k3/8/3N4/8/8/8/8/4K3 w - - 0 1", 0, SIDE_NOT_TO_MOVE_IN_CHECK},
    {"4k3/8/3N4/8/8/8/8/4K3 w - - 0 1", 1, POSITION_POSSIBLE},
    {"8/8/8/3k4/4K3/8/8/8 w - - 0 1", 0, SIDE_NOT_TO_MOVE_IN_CHECK},
    {"8/8/8/3k4/4K3/8/8/8 w - - 0 1", 1, POSITION_POSSIBLE},
    {"4k3/3N4/8/8/8/8/8/4K3 w - - 0 1", 0, POSITION_POSSIBLE},
    {"4k3/3N4/8/8/8/8/8/4K3 w - - 0 1", 1, SIDE_NOT_TO_MOVE_IN_CHECK},
    {"4k3/8/3K4/8/8/8/8/8 b - - 0 1", 0, POSITION_POSSIBLE},
    {"4k3/8/3K4/8/8/8/8/8 b - - 0 1", 1, SIDE_NOT_TO_MOVE_IN_CHECK},
};
// clang-format on

void PrintTo(const CheckCase& c, std::ostream* os) { *os << '"' << c.fen << "\" knightmate " << c.knightmate; }

class FenCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(FenCheck, WellFormedMatchesTheTable) {
    const CheckCase& c = GetParam();
    reset_engine(START_FEN, c.knightmate);
    EXPECT_EQ(fen_is_well_formed(c.fen), c.fault != MALFORMED);
}

// The lenient reader takes every well-formed text of the table; the fault
// is then the position's. What it makes of a malformed text is its own
// business (FenRead and FenError).
TEST_P(FenCheck, FaultOfTheSetUpPositionMatchesTheTable) {
    const CheckCase& c = GetParam();
    if (c.fault == MALFORMED) return;
    reset_engine(START_FEN, c.knightmate);
    ASSERT_TRUE(game_board.read_fen(c.fen));
    EXPECT_EQ(game_board.find_position_fault(), c.fault);
}

// Playable or not, the check leaves the game as it was: a game of two
// moves, its stacks and its attack maps.
TEST_P(FenCheck, PlayableIsWellFormedAndPossibleAndChangesNothing) {
    const CheckCase& c = GetParam();
    reset_engine("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", c.knightmate);
    game_board.make_move(helpers::mv("e1g1", SPECIAL_FLAG));
    game_board.hash_history[1] = game_board.position_hash();
    game_board.make_move(helpers::mv("c7c5", SPECIAL_FLAG));
    game_board.hash_history[2] = game_board.position_hash();
    game_board.compute_attacks();
    const helpers::GameState before = helpers::GameState::capture();
    const AttackMaps white_before = game_board.white_maps, black_before = game_board.black_maps;
    const AttackMaps* const side_before = game_board.side_maps;
    const uint64_t keys_before = game_board.board_keys;

    EXPECT_EQ(game_board.fen_is_playable(c.fen), c.fault == POSITION_POSSIBLE);
    helpers::expect_same_state(before, c.fen);
    EXPECT_EQ(std::memcmp(&game_board.white_maps, &white_before, sizeof game_board.white_maps), 0);
    EXPECT_EQ(std::memcmp(&game_board.black_maps, &black_before, sizeof game_board.black_maps), 0);
    EXPECT_EQ(game_board.side_maps, side_before);
    EXPECT_EQ(game_board.board_keys, keys_before);
}

INSTANTIATE_TEST_SUITE_P(Cases, FenCheck, testing::ValuesIn(CHECK_CASES));

// The reader refuses pawns on the first and last ranks, so such a board
// is written square by square.
TEST(PositionFault, PawnOnTheFirstOrLastRank) {
    const char* squares[] = {"a1", "h1", "c8", "g8"};
    for (const int pawn : {WHITE_PAWN, BLACK_PAWN}) {
        for (const char* name : squares) {
            SCOPED_TRACE(name);
            reset_engine("4k3/8/8/8/8/8/8/4K3 w - -");
            game_board.position.board[helpers::sq(name)] = uint8_t(pawn);
            game_board.refresh_board_state();
            EXPECT_EQ(game_board.find_position_fault(), PAWN_ON_EDGE_RANK);
        }
    }
}

}  // namespace
