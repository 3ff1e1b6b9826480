// `board` and the FEN writer: the FEN that `board` prints reads back, through
// `fen`, to the same position with the same legal moves, for every perft
// fixture and every position one legal move from it; and the clocks and en
// passant field of the writer.
#include <gtest/gtest.h>

#include <string>

#include "board_helpers.h"
#include "perft_fixture.h"
#include "shell/console.h"
#include "test_support.h"

namespace {

using perft_fixture::PerftCase;

// The text after "fen " on the last line of `board`.
std::string board_fen() {
    const std::string out = output_of([] { cmd_board("board"); });
    const size_t at = out.rfind("\nfen ");
    if (at == std::string::npos || out.back() != '\n') return "<no fen line in: " + out + ">";
    return out.substr(at + 5, out.size() - at - 6);
}

// The first four fields: what the reader takes in (the clocks it ignores).
std::string position_fields(const std::string& fen) {
    size_t at = 0;
    for (int i = 0; i < 4 && at != std::string::npos; i++) at = fen.find(' ', at + 1);
    return fen.substr(0, at);
}

struct Seen {
    std::string board;
    int castle_flags, ep_square, side;
    std::string moves;  // what `ls` prints

    static Seen now() {
        return {helpers::board_text(), game_board.position.castle_flags, game_board.position.ep_square, game_board.side_to_move(),
                output_of([] { cmd_list("ls"); })};
    }
};

// Feeds the FEN `board` prints to `fen` and expects the same position, the
// same `ls`, and the same FEN again (but for the clocks, which restart).
void expect_round_trip(const std::string& context) {
    const Seen before = Seen::now();
    const std::string fen = board_fen();
    const std::string line = "fen " + fen;
    EXPECT_EQ(output_of([&] { cmd_fen(line.c_str()); }), "") << context << ": " << fen;
    const Seen after = Seen::now();
    EXPECT_EQ(after.board, before.board) << context << ": " << fen;
    EXPECT_EQ(after.castle_flags, before.castle_flags) << context << ": " << fen;
    EXPECT_EQ(after.ep_square, before.ep_square) << context << ": " << fen;
    EXPECT_EQ(after.side, before.side) << context << ": " << fen;
    EXPECT_EQ(after.moves, before.moves) << context << ": " << fen;
    EXPECT_EQ(position_fields(board_fen()), position_fields(fen)) << context;
}

class BoardRoundTrip : public testing::TestWithParam<PerftCase> {
protected:
    void TearDown() override { reset_engine(); }
};

// The fixture's position, then each position a legal move leads to (double
// steps that open en passant, lost castling rights, promotions), the move
// made the way the game makes it.
TEST_P(BoardRoundTrip, FenReadsBackToTheSamePositionAndMoves) {
    const PerftCase& c = GetParam();
    reset_engine(c.fen.c_str(), c.variant == "knightmate");
    const std::string start = board_fen();
    expect_round_trip(c.fen);
    for (const Move move : helpers::legal_moves()) {
        ASSERT_TRUE(game_board.setup_fen(start.c_str()));
        game_board.make_move(move);
        expect_round_trip(c.fen + " then " + helpers::name_of(move));
    }
}

INSTANTIATE_TEST_SUITE_P(Fixture, BoardRoundTrip, testing::ValuesIn(perft_fixture::fixture().cases),
                         perft_fixture::case_name);

// The writer's own fields after moves played from a set-up position.
struct WriteCase {
    const char* fen;
    const char* moves;  // coordinates, blank-separated
    const char* written;
};

const WriteCase WRITE_CASES[] = {
    {START_FEN, "", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
    // A double step no pawn can take names no square; one that can be
    // taken names the square behind the pawn.
    {START_FEN, "e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
    {START_FEN, "e2e4 g8f6 e4e5 d7d5", "rnbqkb1r/ppp1pppp/5n2/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3"},
    // The clock counts quiet plies and restarts at a capture or pawn move;
    // the move number counts from the set-up position.
    {START_FEN, "g1f3 g8f6 f3g1 f6g8 b1c3", "rnbqkbnr/pppppppp/8/8/8/2N5/PPPPPPPP/R1BQKBNR b KQkq - 5 3"},
    {START_FEN, "g1f3 d7d5 f3e5 b8c6 e5c6", "r1bqkbnr/ppp1pppp/2N5/3p4/8/8/PPPPPPPP/RNBQKB1R b KQkq - 0 3"},
    {"4k3/8/8/8/8/8/8/R3K2R b KQ - 31 70", "e8d7", "8/3k4/8/8/8/8/8/R3K2R w KQ - 1 2"},
    // Rights go as the king and rooks leave or are taken.
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "a1a8", "R3k2r/8/8/8/8/8/8/4K2R b Kk - 0 1"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8g8", "r4rk1/8/8/8/8/8/8/R3K2R w KQ - 1 2"},
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.fen << " then " << c.moves; }

class FenWrite : public testing::TestWithParam<WriteCase> {
protected:
    void TearDown() override { reset_engine(); }
};

TEST_P(FenWrite, WritesTheFieldsTheGameReached) {
    const WriteCase& c = GetParam();
    reset_engine(c.fen);
    std::string moves = c.moves;
    for (size_t at = 0; at < moves.size(); at += 5) game_board.make_move(named(moves.substr(at, 4).c_str()));
    char text[FEN_TEXT_SIZE];
    game_board.write_fen(text);
    EXPECT_EQ(std::string(text), c.written);
}

INSTANTIATE_TEST_SUITE_P(Cases, FenWrite, testing::ValuesIn(WRITE_CASES));

// `white` and `black` change the side to move alone: an en passant pawn of
// the side now to move cannot be named so that it reads back, and the plies
// before are forgotten, so the clock cannot count them.
TEST(FenWriteAfterRenumbering, NamesNoSquareAndRestartsTheClock) {
    reset_engine("4k3/8/8/8/5p2/8/4P3/4K3 w - -");
    game_board.make_move(named("e2e4"));
    ASSERT_EQ(game_board.position.ep_square, helpers::sq("e4"));
    ASSERT_EQ(game_board.position.irreversible_ply, 1);
    output_of([] { cmd_white("white"); });
    char text[FEN_TEXT_SIZE];
    game_board.write_fen(text);
    EXPECT_EQ(std::string(text), "4k3/8/8/8/4Pp2/8/8/4K3 w - - 0 1");
    reset_engine();
}

}  // namespace
