// The legality test and the two printers: coordinate notation and standard
// algebraic notation with its disambiguation and check marks.
#include <gtest/gtest.h>

#include <ostream>

#include "board_helpers.h"
#include "test_support.h"

using helpers::mv;
using helpers::promotion;
using helpers::sq;

namespace {

// One move tried in one position. The title names the case in the test's output and in failure
// messages, and illegal is the exact value is_illegal must return, 1 or 0.
struct IllegalCase {
    const char* title;
    const char* fen;
    Move move;
    int illegal;
};

// GoogleTest finds this overload through the namespace of the argument's type, so it has to stay
// next to the struct. Without it a parameter would be shown as raw bytes.
void PrintTo(const IllegalCase& c, std::ostream* os) { *os << c.title; }

// Legal and illegal moves are paired where possible. The rook on e2 shields its king from the rook
// on e7: going to e5 or taking on e7 keeps the file closed, while going to a2 opens it.
const IllegalCase ILLEGAL_CASES[] = {
    {"king steps where a pawn attacks", "4k3/8/8/8/8/3p4/8/4K3 w - -", mv("e1e2"), 1},
    {"king steps to a safe square", "4k3/8/8/8/8/3p4/8/4K3 w - -", mv("e1f1"), 0},
    {"pinned rook stays on its line", "4k3/4r3/8/8/8/8/4R3/4K3 w - -", mv("e2e5"), 0},
    {"pinned rook takes the pinner", "4k3/4r3/8/8/8/8/4R3/4K3 w - -", mv("e2e7"), 0},
    {"pinned rook leaves its line", "4k3/4r3/8/8/8/8/4R3/4K3 w - -", mv("e2a2"), 1},
    {"king takes a defended pawn", "4k3/8/8/8/8/4p3/3p4/4K3 w - -", mv("e1d2"), 1},
    // Both pawns leave the fifth rank and open it for the rook.
    {"en passant uncovers the king", "8/8/8/K2pP2r/8/8/8/4k3 w - d6", mv("e5d6", SPECIAL_FLAG), 1},
    {"black king next to the white king", "8/8/8/8/8/3k4/8/3K4 b - -", mv("d3d2"), 1},
    {"castling onto an attacked square", "4k1r1/8/8/8/8/8/8/4K2R w K -", CASTLE_WHITE_SHORT, 1},
};

class Legality : public testing::TestWithParam<IllegalCase> {};

// The position comes back; the maps are those of the position after the
// move, with the opponent to move.
TEST_P(Legality, TellsWhetherTheMoverIsLeftInCheck) {
    const IllegalCase& c = GetParam();
    reset_engine(c.fen);
    // Built before the call so that is_illegal starts from maps that match the position.
    game_board.compute_attacks();
    const helpers::GameState before = helpers::GameState::capture();
    // Kept as a pointer because the two sides' maps trade places during the call: what was
    // side_maps before must be xside_maps afterwards, when the opponent is to move.
    const AttackMaps* mover_maps = game_board.side_maps;
    // Read before the call, while the piece is known to stand on its origin square.
    const int mover = game_board.position.board[move_from(c.move)];
    EXPECT_EQ(is_illegal(game_board, c.move), c.illegal);
    helpers::expect_same_state(before, c.title);
    EXPECT_EQ(game_board.xside_maps, mover_maps);
    if (mover == WHITE_KING || mover == BLACK_KING) {
        // The board is back as it was, but the mover's maps still describe the position after the
        // move. For e1e2 the king's square in them must therefore be e2, although the king stands
        // on e1 again.
        EXPECT_EQ(mover_maps->king, move_to(c.move)) << c.title;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Legality, testing::ValuesIn(ILLEGAL_CASES));

// Shared by the coordinate and the algebraic suites. Rows that leave out the last field get
// ordinary chess.
struct PrintCase {
    const char* fen;
    Move move;
    const char* text;
    int knightmate = 0;
};

void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.text << " in " << c.fen; }

// The printer is not asked to judge the move, so some rows are not moves a generator would give.
// The special flag alone adds no letter, as e2e4 shows, and neither does reaching the last rank
// without it. Selector 0 prints Q, 1 prints R and 3 prints N; castling prints as the king's own
// two squares.
const PrintCase COORDINATE_CASES[] = {
    {START_FEN, mv("e2e4"), "e2e4"},
    {START_FEN, mv("e2e4", SPECIAL_FLAG), "e2e4"},
    {"k7/4P3/8/8/8/8/8/4K3 w - -", promotion("e7e8", 0), "e7e8=Q"},
    {"k7/4P3/8/8/8/8/8/4K3 w - -", promotion("e7e8", 3), "e7e8=N"},
    // Without the flag or a selector there is no promotion letter.
    {"k7/4P3/8/8/8/8/8/4K3 w - -", mv("e7e8"), "e7e8"},
    {"4k3/8/8/8/8/8/p7/4K3 b - -", promotion("a2a1", 1), "a2a1=R"},
    {"4k3/8/8/8/8/8/1p6/R3K3 b - -", promotion("b2a1", 3), "b2a1=N"},
    {"r3k3/8/8/8/8/8/8/4K3 b q -", CASTLE_BLACK_LONG, "e8c8"},
    {"4k3/8/8/8/8/8/8/4K2R w K -", CASTLE_WHITE_SHORT, "e1g1"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", mv("e5d6", SPECIAL_FLAG), "e5d6"},
    {"7k/8/8/8/8/8/8/K7 w - -", mv("a1b2"), "a1b2"},
};

class CoordinateNotation : public testing::TestWithParam<PrintCase> {};

TEST_P(CoordinateNotation, PrintsOriginDestinationAndPromotion) {
    const PrintCase& c = GetParam();
    reset_engine(c.fen, c.knightmate);
    // The printer writes its text out instead of returning it, so helpers::printed runs it and
    // hands back what was written.
    EXPECT_EQ(helpers::printed([](Move m) { print_move(game_board, m, move_notation()); }, c.move), c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CoordinateNotation, testing::ValuesIn(COORDINATE_CASES));

// clang-format off
const PrintCase SAN_CASES[] = {
    {START_FEN, mv("e2e4"), "e4"},
    {START_FEN, mv("g1f3"), "Nf3"},
    {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", mv("e4d5"), "exd5"},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", mv("e5d6", SPECIAL_FLAG), "exd6"},
    {"8/4P3/8/8/8/8/8/k6K w - -", promotion("e7e8", 0), "e8=Q"},
    {"4r3/3P4/8/8/8/8/8/k6K w - -", promotion("d7e8", 3), "dxe8=N"},
    {"4k3/8/8/8/8/8/1p6/R3K3 b - -", promotion("b2a1", 1), "bxa1=R+"},
    {"4k3/8/8/8/8/8/8/4K2R w K -", CASTLE_WHITE_SHORT, "O-O"},
    {"r3k3/8/8/8/8/8/8/4K3 b q -", CASTLE_BLACK_LONG, "O-O-O"},
    {"4k3/8/8/4p3/8/5N2/8/4K3 w - -", mv("f3e5"), "Nxe5"},
    {"r3k3/8/8/8/8/8/8/R3K3 w - -", mv("a1a8"), "Rxa8+"},
    {"4k3/8/8/8/8/8/8/4K3 w - -", mv("e1d2"), "Kd2"},
    // Check marks: a reply exists, none exists, no check but no reply.
    {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", mv("a1a8"), "Ra8#"},
    {"6k1/5pp1/8/8/8/8/8/R5K1 w - -", mv("a1a8"), "Ra8+"},
    {"k7/8/8/1Q6/8/8/8/7K w - -", mv("b5b6"), "Qb6"},
    {"k7/8/1Q6/8/8/8/8/1R5K w - -", mv("b6b7"), "Qb7#"},
    {"7k/8/8/8/8/8/5q2/7K b - -", mv("f2g3"), "Qg3"},
    // Disambiguation.
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", mv("b1d2"), "Nbd2"},
    {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", mv("f3d2"), "Nfd2"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", mv("a1a3"), "R1a3"},
    {"4k3/8/8/R7/8/8/8/R3K3 w - -", mv("a5a3"), "R5a3"},
    {"2k5/8/8/8/4Q2Q/8/8/K6Q w - -", mv("h4e1"), "Qh4e1"},
    {"2k5/8/8/8/4Q2Q/8/8/K6Q w - -", mv("e4e1"), "Qee1"},
    {"2k5/8/8/8/4Q2Q/8/8/K6Q w - -", mv("h1e1"), "Q1e1"},
    {"4k3/8/8/8/8/8/8/R4RK1 w - -", mv("a1d1"), "Rad1"},
    {"4k3/8/8/8/8/8/8/R4RK1 w - -", mv("f1d1"), "Rfd1"},
    // The f3 knight is pinned, so its move to d2 does not count.
    {"4k3/8/8/3b4/8/5N2/8/1N5K w - -", mv("b1d2"), "Nd2"},
    // Pieces of another kind never disambiguate each other.
    {"4k3/8/8/8/8/8/5P2/4K1N1 w - -", mv("g1f3"), "Nf3"},
    {"4k3/8/8/8/8/8/5P2/4K1N1 w - -", mv("f2f3"), "f3"},
    {"4k3/8/8/8/8/8/8/1NB1K3 w - -", mv("b1d2"), "Nd2"},
    {"4k3/8/8/8/8/8/8/1NB1K3 w - -", mv("c1d2"), "Bd2"},
    // Knightmate: letters by piece code, not by the way the piece moves.
    {START_FEN, mv("e1d3"), "Kd3", 1},
    {"4k3/8/8/8/8/8/8/1N2K3 w - -", mv("b1b2"), "Nb2", 1},
    {"4k3/8/3N4/8/8/8/8/4K3 w - -", mv("d6d7"), "Nd7+", 1},
};
// clang-format on

class StandardNotation : public testing::TestWithParam<PrintCase> {};

// Check marks depend on the replies: with pawns on f7, g7 and h7 the rook on a8 mates, but without
// the h7 pawn the king has a square and the mark is a plus. Disambiguation takes the file first,
// then the rank, then both. With queens on e4, h4 and h1 all reaching e1, the e4 queen needs only
// its file, the h1 queen its rank, and the h4 queen shares one with each rival and needs both.
TEST_P(StandardNotation, PrintsTheMoveAndLeavesTheGameAsItWas) {
    const PrintCase& c = GetParam();
    reset_engine(c.fen, c.knightmate);
    // Fatal, since the text of an illegal move would say nothing about the printer; a wrong row
    // fails here instead of below.
    ASSERT_FALSE(is_illegal(game_board, c.move)) << "the case's move must be legal";
    game_stack.move_top = 11;  // a list of the caller's stays below
    // Taken after move_top is set, so that 11 is part of what must come back. A printer that
    // emptied the move stack instead of restoring it would be caught.
    const helpers::GameState before = helpers::GameState::capture();
    EXPECT_EQ(helpers::printed([](Move m) { print_san(game_board, game_stack, m); }, c.move), c.text);
    helpers::expect_same_state(before, c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, StandardNotation, testing::ValuesIn(SAN_CASES));

// Swapping file and rank would leave a1 and h8 unchanged; e4 is the square that tells, as it would
// come out as d5. The lambda takes a Move because helpers::printed passes one, and here it carries
// a bare square.
TEST(PrintSquare, CornersAndCentre) {
    reset_engine();
    EXPECT_EQ(helpers::printed([](Move m) { print_square(m); }, sq("a1")), "a1");
    EXPECT_EQ(helpers::printed([](Move m) { print_square(m); }, sq("h8")), "h8");
    EXPECT_EQ(helpers::printed([](Move m) { print_square(m); }, sq("e4")), "e4");
}

}  // namespace
