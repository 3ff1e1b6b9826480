// The move parser: the pattern read from the text, the characters it
// reports as read, and the match against the legal moves, with pawn
// precedence, ambiguity and the castling forms.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "board_helpers.h"
#include "test_support.h"

using helpers::mv;
using helpers::promotion;

namespace {

constexpr char KIWIPETE[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -";
constexpr char PROMOTING[] = "k7/4P3/8/8/8/8/8/4K3 w - -";
constexpr char TWO_PAWNS_TAKE[] = "4k3/8/8/3p4/2P1P3/8/8/4K3 w - -";
constexpr char TWO_KNIGHTS[] = "4k3/8/8/8/8/5N2/8/1N5K w - -";
constexpr char PINNED_KNIGHT[] = "4k3/8/8/3b4/8/5N2/8/1N5K w - -";
constexpr char CASTLING_WHITE[] = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";
constexpr char CASTLING_BLACK[] = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq -";

struct ParseCase {
    const char* fen;
    const char* text;
    Move expected;
    int consumed;
    int knightmate = 0;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << '"' << c.text << "\" in " << c.fen; }

// clang-format off
const ParseCase PARSE_CASES[] = {
    // One move, many spellings.
    {START_FEN, "e4", mv("e2e4"), 2},
    {START_FEN, "e2e4", mv("e2e4"), 4},
    {START_FEN, "e2-e4", mv("e2e4"), 5},
    {START_FEN, "e2xe4", mv("e2e4"), 5},
    {START_FEN, "Pe4", mv("e2e4"), 3},
    {START_FEN, "xe4", mv("e2e4"), 3},
    {START_FEN, " e4+!", mv("e2e4"), 5},
    {START_FEN, "\t e4#?!+", mv("e2e4"), 8},
    {START_FEN, "e2e4 e7e5", mv("e2e4"), 4},
    {START_FEN, "e4 e5", mv("e2e4"), 2},
    // A move that is no promotion has selector 0 and matches Q.
    {START_FEN, "e4q", mv("e2e4"), 3},
    {START_FEN, "e4Q", mv("e2e4"), 3},
    {START_FEN, "e4n", NO_MOVE, 3},
    {START_FEN, "e5", NO_MOVE, 2},
    {START_FEN, "e2e5", NO_MOVE, 4},
    {START_FEN, "Ke2", NO_MOVE, 3},
    // Knights.
    {START_FEN, "Nf3", mv("g1f3"), 3},
    {START_FEN, "Ng1f3", mv("g1f3"), 5},
    {START_FEN, "Ngf3", mv("g1f3"), 4},
    {START_FEN, "N1f3", mv("g1f3"), 4},
    {START_FEN, "Ng1-f3", mv("g1f3"), 6},
    {START_FEN, "g1f3", mv("g1f3"), 4},
    {START_FEN, "Nh3", mv("g1h3"), 3},
    {START_FEN, "Nd2", NO_MOVE, 3},
    // A lowercase n is a promotion letter, which no move here has.
    {START_FEN, "nf3", NO_MOVE, 1},
    // Without a piece letter pawn moves win: f2f3 over g1f3, c2c3 over b1c3.
    {START_FEN, "f3", mv("f2f3"), 2},
    {START_FEN, "c3", mv("c2c3"), 2},
    {"4k3/8/8/8/8/8/5P2/4K1N1 w - -", "f3", mv("f2f3"), 2},
    {"4k3/8/8/8/8/8/5P2/4K1N1 w - -", "Nf3", mv("g1f3"), 3},
    // Black to move.
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "e5", mv("e7e5"), 2},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "Nc6", mv("b8c6"), 3},
    {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "e4", NO_MOVE, 2},
    // Promotions: the four entries of one pawn move all match a bare square.
    {PROMOTING, "e8", NO_MOVE, 2},
    {PROMOTING, "e7e8", NO_MOVE, 4},
    {PROMOTING, "e8=Q", promotion("e7e8", 0), 4},
    {PROMOTING, "e8Q", promotion("e7e8", 0), 3},
    {PROMOTING, "e8q", promotion("e7e8", 0), 3},
    {PROMOTING, "e7e8q", promotion("e7e8", 0), 5},
    {PROMOTING, "e7e8=q", promotion("e7e8", 0), 6},
    {PROMOTING, "e8=R", promotion("e7e8", 1), 4},
    {PROMOTING, "e8B", promotion("e7e8", 2), 3},
    {PROMOTING, "e8=b", promotion("e7e8", 2), 4},
    // A lowercase b straight after the square is read as a file: e8 becomes
    // the origin, and no move starts there.
    {PROMOTING, "e8b", NO_MOVE, 3},
    {PROMOTING, "e8=N", promotion("e7e8", 3), 4},
    {PROMOTING, "e7-e8=N+", promotion("e7e8", 3), 8},
    {PROMOTING, "e8=K", NO_MOVE, 3},
    // M names the king-stepping piece only in Knightmate.
    {PROMOTING, "e8=M", NO_MOVE, 3},
    {PROMOTING, "e8=M", promotion("e7e8", 3), 4, 1},
    {PROMOTING, "e7e8m", promotion("e7e8", 3), 5, 1},
    {PROMOTING, "e8=q", promotion("e7e8", 0), 4, 1},
    // Two pawns can take on d5: the origin file decides.
    {TWO_PAWNS_TAKE, "cxd5", mv("c4d5"), 4},
    {TWO_PAWNS_TAKE, "exd5", mv("e4d5"), 4},
    {TWO_PAWNS_TAKE, "cd5", mv("c4d5"), 3},
    {TWO_PAWNS_TAKE, "c4d5", mv("c4d5"), 4},
    {TWO_PAWNS_TAKE, "d5", NO_MOVE, 2},
    {TWO_PAWNS_TAKE, "xd5", NO_MOVE, 3},
    {TWO_PAWNS_TAKE, "Pxd5", NO_MOVE, 4},
    // Two knights reach d2, unless one of them is pinned.
    {TWO_KNIGHTS, "Nd2", NO_MOVE, 3},
    {TWO_KNIGHTS, "d2", NO_MOVE, 2},
    {TWO_KNIGHTS, "Nbd2", mv("b1d2"), 4},
    {TWO_KNIGHTS, "Nfd2", mv("f3d2"), 4},
    {TWO_KNIGHTS, "N3d2", mv("f3d2"), 4},
    {PINNED_KNIGHT, "Nd2", mv("b1d2"), 3},
    {PINNED_KNIGHT, "Nfd2", NO_MOVE, 4},
    // Castling forms, as prefixes; marks after them are skipped.
    {CASTLING_WHITE, "O-O", CASTLE_WHITE_SHORT, 3},
    {CASTLING_WHITE, "o-o", CASTLE_WHITE_SHORT, 3},
    {CASTLING_WHITE, "0-0", CASTLE_WHITE_SHORT, 3},
    {CASTLING_WHITE, "O-O+", CASTLE_WHITE_SHORT, 4},
    {CASTLING_WHITE, "O-O-O", CASTLE_WHITE_LONG, 5},
    {CASTLING_WHITE, "o-o-o", CASTLE_WHITE_LONG, 5},
    {CASTLING_WHITE, "0-0-0", CASTLE_WHITE_LONG, 5},
    {CASTLING_WHITE, "  O-O-O!", CASTLE_WHITE_LONG, 8},
    {CASTLING_WHITE, "e1g1", CASTLE_WHITE_SHORT, 4},
    {CASTLING_WHITE, "Kc1", CASTLE_WHITE_LONG, 3},
    {CASTLING_BLACK, "O-O", CASTLE_BLACK_SHORT, 3},
    {CASTLING_BLACK, "o-o", CASTLE_BLACK_SHORT, 3},
    {CASTLING_BLACK, "0-0", CASTLE_BLACK_SHORT, 3},
    {CASTLING_BLACK, "O-O-O", CASTLE_BLACK_LONG, 5},
    {CASTLING_BLACK, "0-0-0", CASTLE_BLACK_LONG, 5},
    {KIWIPETE, "O-O", CASTLE_WHITE_SHORT, 3},
    {KIWIPETE, "O-O-O", CASTLE_WHITE_LONG, 5},
    // Castling that is not legal: no rights, in check, through an attacked
    // square, onto an attacked square.
    {"r3k2r/8/8/8/8/8/8/R3K2R w - -", "O-O", NO_MOVE, 3},
    {"r3k2r/8/8/8/8/8/8/R3K2R w - -", "O-O-O", NO_MOVE, 5},
    {"4k3/4r3/8/8/8/8/8/R3K2R w KQ -", "O-O", NO_MOVE, 3},
    {"4kr2/8/8/8/8/8/8/R3K2R w KQ -", "O-O", NO_MOVE, 3},
    {"4k1r1/8/8/8/8/8/8/R3K2R w KQ -", "0-0", NO_MOVE, 3},
    {"2r1k3/8/8/8/8/8/8/R3K2R w KQ -", "O-O-O", NO_MOVE, 5},
    // Knightmate: O-O also matches the royal piece's jump from e1 to g2.
    {"4k3/8/8/8/8/8/8/4K2R w K -", "O-O", NO_MOVE, 3, 1},
    {"4k3/8/8/8/8/8/8/4K2R w - -", "O-O", mv("e1g2"), 3, 1},
    {"4k3/8/8/8/8/8/6P1/4K2R w K -", "O-O", CASTLE_WHITE_SHORT, 3, 1},
    {START_FEN, "Kf3", mv("e1f3"), 3, 1},
    {"4k3/8/8/8/8/8/8/1N2K3 w - -", "Nb2", mv("b1b2"), 3, 1},
    // Texts that set no field.
    {START_FEN, "", NO_MOVE, 0},
    {START_FEN, "   ", NO_MOVE, 3},
    {START_FEN, " \t\n\v\f\r", NO_MOVE, 6},
    {START_FEN, "-", NO_MOVE, 1},
    {START_FEN, "x", NO_MOVE, 1},
    {START_FEN, "+!", NO_MOVE, 2},
    {START_FEN, "E4", NO_MOVE, 0},
    {START_FEN, "O-", NO_MOVE, 0},
};
// clang-format on

class ParseMove : public testing::TestWithParam<ParseCase> {};

// The result and the count; the game, the stacks and move_top are left as
// they were.
TEST_P(ParseMove, ReadsTheTextAndMatchesTheLegalMoves) {
    const ParseCase& c = GetParam();
    reset_engine(c.fen, c.knightmate);
    game_stack.move_top = 13;  // a list of the caller's stays below
    const helpers::GameState before = helpers::GameState::capture();
    int consumed = -1;
    const Move move = parse_move(game_board, game_stack, c.text, &consumed);
    EXPECT_EQ(move, c.expected) << helpers::name_of(move) << " instead of " << helpers::name_of(c.expected);
    EXPECT_EQ(consumed, c.consumed);
    helpers::expect_same_state(before, c.text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ParseMove, testing::ValuesIn(PARSE_CASES));

// A text without any field is refused before anything is generated: the
// attack maps are not even rebuilt.
TEST(ParseMove, EmptyPatternGeneratesNothing) {
    for (const char* text : {"", "  ", "-", "?"}) {
        reset_engine();
        std::memset(&game_board.white_maps, 0x5A, sizeof game_board.white_maps);
        int consumed = -1;
        EXPECT_EQ(parse_move(game_board, game_stack, text, &consumed), NO_MOVE);
        EXPECT_EQ(game_board.white_maps.king, 0x5A5A5A5A) << '"' << text << '"';
    }
}

// A reader that advances by the count walks through a line of moves.
TEST(ParseMove, CountStepsThroughALineOfMoves) {
    reset_engine();
    const char* line = "e4 e5 Nf3 Nc6 Bb5";
    const Move expected[] = {mv("e2e4"), mv("e7e5"), mv("g1f3"), mv("b8c6"), mv("f1b5")};
    const char* p = line;
    for (Move want : expected) {
        int consumed = 0;
        const Move move = parse_move(game_board, game_stack, p, &consumed);
        ASSERT_EQ(move, want) << "at \"" << p << '"';
        game_board.make_move(move);
        p += consumed;
    }
    EXPECT_EQ(*p, '\0');
}

}  // namespace
