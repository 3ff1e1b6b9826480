// make_move and unmake_move: the exact undo frame each kind of move
// records, and that taking a move back restores every byte.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "board_helpers.h"
#include "position/bitboards.h"
#include "test_support.h"

using helpers::mv;
using helpers::promotion;
using helpers::sq;

namespace {

// Tests making and taking back moves on the global game_board at three levels: a table of exact
// undo frames, a walk over legal moves and replies that checks the shape of each frame, and a
// comparison of the kept piece sets and hash with values worked out from the board. Each test
// starts with reset_engine because they share that board. The usual path is to capture the state,
// make the move, check what changed, unmake it and compare with the capture.
constexpr int EP = EP_SQUARE_INDEX;
constexpr int CASTLE = CASTLE_FLAGS_INDEX;
constexpr int IRREVERSIBLE = IRREVERSIBLE_PLY_INDEX;

// Copies only the bytes pushed since bottom, so the caller must read undo_top before making the
// move; frames of earlier moves then stay out of the comparison.
std::vector<int> frame_from(int bottom) { return std::vector<int>(game_board.undo_stack + bottom, game_board.undo_stack + game_board.undo_top); }

// One move with its whole expected effect. Pairs stand in the order the bytes were overwritten,
// and an index may occur twice: in b7xa8=N, b7 is recorded first as a white pawn, when the piece
// changes, and later as a white knight, when it leaves. Only undoing the last pair first ends with
// the pawn back on b7; the other direction would leave a knight there.
struct FrameCase {
    const char* title;
    const char* fen;
    Move move;
    std::vector<int> frame;  // the mark, then (old value, index) pairs
    const char* board;       // the board afterwards, rank 8 first
    // State after the move. castle_flags has bit 1 for white short, 2 for white long, 4 for black
    // short and 8 for black long, so white castling short goes 15, 14 (the rook's pair), 12 (the
    // king's pair). ep_square is where the double-stepped pawn stands, not the square behind it: a
    // FEN's d6 is kept as d5. 0 means no chance, which is unambiguous since such a pawn never
    // stands on a1.
    int castle_flags, ep_square, irreversible_ply;
};

// clang-format off
const FrameCase FRAME_CASES[] = {
    {"white short castling", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQK2R w KQkq -",
     CASTLE_WHITE_SHORT,
     {UNDO_MARK, 0, sq("f1"), WHITE_ROOK, sq("h1"), 15, CASTLE, 0, sq("g1"), WHITE_KING, sq("e1"), 14, CASTLE},
     "rnbqkbnr" "pppppppp" "--------" "--------" "--------" "--------" "PPPPPPPP" "RNBQ-RK-",
     12, 0, 0},
    // A flagged king move to any square but g1 moves the a1 rook.
    {"white long castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -",
     CASTLE_WHITE_LONG,
     {UNDO_MARK, 0, sq("d1"), WHITE_ROOK, sq("a1"), 15, CASTLE, 0, sq("c1"), WHITE_KING, sq("e1"), 13, CASTLE},
     "r---k--r" "--------" "--------" "--------" "--------" "--------" "--------" "--KR---R",
     12, 0, 0},
    // The longest frame: an en passant chance to clear and both rights pairs.
    {"black short castling with ep set", "rnbqk2r/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
     CASTLE_BLACK_SHORT,
     {UNDO_MARK, sq("e4"), EP, 0, sq("f8"), BLACK_ROOK, sq("h8"), 15, CASTLE, 0, sq("g8"), BLACK_KING, sq("e8"), 11, CASTLE},
     "rnbq-rk-" "pppppppp" "--------" "--------" "----P---" "--------" "PPPP-PPP" "RNBQKBNR",
     3, 0, 1},
    // With only the long right left, the rook's pair clears it and the king
    // has no rights pair to record.
    {"black long castling, only that right", "r3k2r/8/8/8/8/8/8/4K3 b q -",
     CASTLE_BLACK_LONG,
     {UNDO_MARK, 0, sq("d8"), BLACK_ROOK, sq("a8"), 8, CASTLE, 0, sq("c8"), BLACK_KING, sq("e8")},
     "--kr---r" "--------" "--------" "--------" "--------" "--------" "--------" "----K---",
     0, 0, 1},
    {"e2e4 without the flag", START_FEN, mv("e2e4"),
     {UNDO_MARK, 0, IRREVERSIBLE, 0, sq("e4"), WHITE_PAWN, sq("e2")},
     "rnbqkbnr" "pppppppp" "--------" "--------" "----P---" "--------" "PPPP-PPP" "RNBQKBNR",
     15, 0, 1},
    {"e2e4 with the flag", START_FEN, mv("e2e4", SPECIAL_FLAG),
     {UNDO_MARK, 0, EP, 0, IRREVERSIBLE, 0, sq("e4"), WHITE_PAWN, sq("e2")},
     "rnbqkbnr" "pppppppp" "--------" "--------" "----P---" "--------" "PPPP-PPP" "RNBQKBNR",
     15, sq("e4"), 1},
    {"black double step with the flag", "4k3/4p3/8/3P4/8/8/8/4K3 b - -", mv("e7e5", SPECIAL_FLAG),
     {UNDO_MARK, 0, EP, 1, IRREVERSIBLE, 0, sq("e5"), BLACK_PAWN, sq("e7")},
     "----k---" "--------" "--------" "---Pp---" "--------" "--------" "--------" "----K---",
     0, sq("e5"), 2},
    // The en passant chance is cleared first, whatever the next move is.
    {"knight move after a flagged double step",
     "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", mv("g8f6"),
     {UNDO_MARK, sq("e4"), EP, 0, sq("f6"), BLACK_KNIGHT, sq("g8")},
     "rnbqkb-r" "pppppppp" "-----n--" "--------" "----P---" "--------" "PPPP-PPP" "RNBQKBNR",
     15, 0, 1},
    {"capture promotion b7xa8=N", "r3k3/1P6/8/8/8/8/8/4K3 w q -", promotion("b7a8", 3),
     {UNDO_MARK, WHITE_PAWN, sq("b7"), 0, IRREVERSIBLE, BLACK_ROOK, sq("a8"), WHITE_KNIGHT, sq("b7"), 8, CASTLE},
     "N---k---" "--------" "--------" "--------" "--------" "--------" "--------" "----K---",
     0, 0, 1},
    // A quiet promotion moves a queen, not a pawn: irreversible_ply stays.
    {"quiet promotion b7b8=Q", "4k3/1P6/8/8/8/8/8/4K3 w - -", promotion("b7b8", 0),
     {UNDO_MARK, WHITE_PAWN, sq("b7"), 0, sq("b8"), WHITE_QUEEN, sq("b7")},
     "-Q--k---" "--------" "--------" "--------" "--------" "--------" "--------" "----K---",
     0, 0, 0},
    {"black promotion g2g1=R", "4k3/8/8/8/8/8/6p1/4K3 b - -", promotion("g2g1", 1),
     {UNDO_MARK, BLACK_PAWN, sq("g2"), 0, sq("g1"), BLACK_ROOK, sq("g2")},
     "----k---" "--------" "--------" "--------" "--------" "--------" "--------" "----K-r-",
     0, 0, 1},
    {"en passant e5xd6", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", mv("e5d6", SPECIAL_FLAG),
     {UNDO_MARK, sq("d5"), EP, BLACK_PAWN, sq("d5"), 0, IRREVERSIBLE, 0, sq("d6"), WHITE_PAWN, sq("e5")},
     "----k---" "--------" "---P----" "--------" "--------" "--------" "--------" "----K---",
     0, 0, 1},
    {"black en passant d4xe3", "4k3/8/8/8/3pP3/8/8/4K3 b - e3", mv("d4e3", SPECIAL_FLAG),
     {UNDO_MARK, sq("e4"), EP, WHITE_PAWN, sq("e4"), 1, IRREVERSIBLE, 0, sq("e3"), BLACK_PAWN, sq("d4")},
     "----k---" "--------" "--------" "--------" "--------" "----p---" "--------" "----K---",
     0, 0, 2},
    // Taking the h8 rook removes black's short right, whoever takes it.
    {"bishop takes the h8 rook", "r3k2r/8/8/8/8/8/1B6/4K3 w kq -", mv("b2h8"),
     {UNDO_MARK, 0, IRREVERSIBLE, BLACK_ROOK, sq("h8"), WHITE_BISHOP, sq("b2"), 12, CASTLE},
     "r---k--B" "--------" "--------" "--------" "--------" "--------" "--------" "----K---",
     8, 0, 1},
    {"rook leaves a1", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", mv("a1a5"),
     {UNDO_MARK, 0, sq("a5"), WHITE_ROOK, sq("a1"), 15, CASTLE},
     "r---k--r" "--------" "--------" "R-------" "--------" "--------" "--------" "----K--R",
     13, 0, 0},
};
// clang-format on

void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.title; }

class MakeFrame : public testing::TestWithParam<FrameCase> {};

// Compares the frame byte for byte, so a change in the order of the writes fails here even if
// unmake_move would still restore the position.
TEST_P(MakeFrame, RecordsTheFrameAndUnmakeRestores) {
    const FrameCase& c = GetParam();
    reset_engine(c.fen);
    const int bottom = game_board.undo_top;
    // Must be captured before make_move, as it is the reference both for ply and for the
    // comparison after the take-back.
    const helpers::GameState before = helpers::GameState::capture();

    game_board.make_move(c.move);
    EXPECT_EQ(frame_from(bottom), c.frame);
    EXPECT_EQ(helpers::board_text(), c.board);
    EXPECT_EQ(game_board.position.castle_flags, c.castle_flags);
    EXPECT_EQ(game_board.position.ep_square, c.ep_square);
    EXPECT_EQ(game_board.position.irreversible_ply, c.irreversible_ply);
    EXPECT_EQ(game_board.ply, before.ply_value + 1);

    game_board.unmake_move();
    helpers::expect_same_state(before, c.title);
}

// PrintTo gives GoogleTest the title to show for a case, in place of a dump of the struct's bytes.
INSTANTIATE_TEST_SUITE_P(Cases, MakeFrame, testing::ValuesIn(FRAME_CASES));

// Frames stack: taking back the second move leaves the first in place.
TEST(MakeMove, FramesNestAndUnmakeTakesTheLatest) {
    reset_engine();
    game_board.make_move(mv("e2e4", SPECIAL_FLAG));
    // Taken while e4 is still open to en passant, so the first unmake has to bring ep_square back
    // as well as the knight.
    const helpers::GameState after_first = helpers::GameState::capture();
    game_board.make_move(mv("g8f6"));
    // The flagged e2e4 writes the mark and four pairs (ep square, irreversible ply, e4, e2), 9
    // bytes. The knight move writes the mark and three pairs (clearing the ep square, f6, g8), 7
    // bytes, so its mark lies at index 9.
    EXPECT_EQ(game_board.undo_top, 9 + 7);
    EXPECT_EQ(game_board.undo_stack[9], UNDO_MARK);
    EXPECT_EQ(game_board.undo_stack[10], sq("e4"));
    EXPECT_EQ(game_board.undo_stack[11], EP);
    game_board.unmake_move();
    helpers::expect_same_state(after_first, "after the second unmake");
    game_board.unmake_move();
    EXPECT_EQ(game_board.undo_top, 0);
    EXPECT_EQ(helpers::board_text(), helpers::START_BOARD);
    EXPECT_EQ(game_board.ply, 0);
}

// The knights shuffle between their start squares; at half-moves 200 and
// 300 a black pawn moves instead. irreversible_ply keeps the low 8 bits of
// ply (200, then 300 mod 256 = 44), and unmake restores an old value above
// 127 as well.
TEST(MakeMove, IrreversiblePlyWrapsAndIsRestored) {
    reset_engine();
    // Picks the move from the board alone: a piece on the home square goes out, an empty home
    // square means the knight comes back. No counter is needed, so replacing a black knight move
    // by a pawn move at 200 does not upset the shuffle.
    auto knight_move = [] {
        if (game_board.side_to_move() == 0) return game_board.position.board[sq("g1")] ? mv("g1f3") : mv("f3g1");
        return game_board.position.board[sq("g8")] ? mv("g8f6") : mv("f6g8");
    };
    for (int half_move = 1; half_move <= 300; half_move++) {
        if (half_move == 200) {
            // Half-moves count from 1 with White first, so even ones are Black's; a black pawn
            // move would make no sense otherwise.
            ASSERT_EQ(game_board.side_to_move(), 1);
            game_board.make_move(mv("a7a6"));
            EXPECT_EQ(game_board.position.irreversible_ply, 200);
        } else if (half_move == 300) {
            ASSERT_EQ(game_board.side_to_move(), 1);
            game_board.make_move(mv("h7h6"));
        } else {
            game_board.make_move(knight_move());
        }
    }
    // ply itself is not cut to 8 bits; only the copy kept in irreversible_ply wraps.
    EXPECT_EQ(game_board.ply, 300);
    EXPECT_EQ(game_board.position.irreversible_ply, 44);
    // The h7h6 frame has 7 bytes: the mark, then the pairs for irreversible_ply, h6 and h7. Its
    // first pair therefore sits 6 and 5 below the top and holds the old value 200, which a signed
    // byte could not represent.
    EXPECT_EQ(game_board.undo_stack[game_board.undo_top - 7], UNDO_MARK);
    EXPECT_EQ(game_board.undo_stack[game_board.undo_top - 6], 200);
    EXPECT_EQ(game_board.undo_stack[game_board.undo_top - 5], IRREVERSIBLE);

    game_board.unmake_move();
    EXPECT_EQ(game_board.position.irreversible_ply, 200);
    EXPECT_EQ(game_board.ply, 299);
    while (game_board.undo_top > 0) game_board.unmake_move();
    EXPECT_EQ(game_board.ply, 0);
    EXPECT_EQ(game_board.position.irreversible_ply, 0);
    EXPECT_EQ(game_board.position.castle_flags, 15);
    EXPECT_EQ(helpers::board_text(), helpers::START_BOARD);
}

// Every legal move and every legal reply of positions full of castling,
// promotions and en passant: each make keeps the state bytes in range and
// writes one well-formed frame, and each unmake restores all 67 bytes, ply
// and the undo stack.
class MakeUnmakeEveryMove : public testing::TestWithParam<std::pair<const char*, int>> {
  protected:
    // Plays each legal move, checks the new state and its frame, recurses for the replies, then
    // takes the move back. The state compared after unmake_move has been through the whole
    // subtree, so a reply that was not fully undone shows up here too.
    void walk(int depth) {
        for (Move move : helpers::legal_moves()) {
            const helpers::GameState before = helpers::GameState::capture();
            // Read before make_move, which empties the from square.
            const int mover = game_board.position.board[move_from(move)];
            const int step = move_to(move) - move_from(move);
            // Squares are numbered up each file, so one rank is 1 and one file is 8. For a pawn a
            // difference of 2 can only be a double step: a single step is 1 and captures are 7 or
            // 9.
            const bool double_step = (mover == WHITE_PAWN || mover == BLACK_PAWN) && (step == 2 || step == -2);

            game_board.make_move(move);
            const std::string context = std::string(GetParam().first) + " after " + helpers::name_of(move);
            EXPECT_EQ(game_board.ply, before.ply_value + 1) << context;
            EXPECT_LE(game_board.position.castle_flags, 15) << context;
            // Rights may be lost but not gained: going from 15 to 13 leaves no new bit, while
            // going from 12 to 13 would leave bit 1 and fail.
            EXPECT_EQ(game_board.position.castle_flags & ~before.castle_flags, 0) << context << ": a right came back";
            // Only a double step that carries the flag opens an en passant chance; any other move,
            // an unflagged double step included, must leave 0.
            if (double_step && (move & SPECIAL_FLAG)) {
                EXPECT_EQ(game_board.position.ep_square, move_to(move)) << context;
                // Ranks count from 0, so White's pawn on the fourth rank gives 3 and Black's on
                // the fifth gives 4.
                EXPECT_EQ(rank_of(game_board.position.ep_square), mover == WHITE_PAWN ? 3 : 4) << context;
            } else {
                EXPECT_EQ(game_board.position.ep_square, 0) << context;
            }
            const int frame_length = game_board.undo_top - before.undo_top_value;
            // The shortest frame is the mark and two pairs, for the to and from squares. The
            // longest is the mark and seven pairs, 15 bytes, as in black castling with an en
            // passant chance to clear. Whole pairs after one mark make the length odd.
            EXPECT_GE(frame_length, 5) << context;
            EXPECT_LE(frame_length, 15) << context;
            EXPECT_EQ(frame_length % 2, 1) << context;
            EXPECT_EQ(game_board.undo_stack[before.undo_top_value], UNDO_MARK) << context;
            // From the mark at offset 0, old values are at odd offsets and indexes at even ones,
            // so the loop starts at 2. Indexes 0 to 63 are squares and the three state bytes end
            // at 66; a larger one would point outside the 67 bytes.
            for (int i = before.undo_top_value + 2; i < game_board.undo_top; i += 2)
                EXPECT_LE(game_board.undo_stack[i], 66) << context << ": index byte " << i;

            // Has to come before unmake_move, so that the replies are those of the position just
            // reached.
            if (depth > 1) walk(depth - 1);
            game_board.unmake_move();
            helpers::expect_same_state(before, context);
            // Stops at the first failure, since one wrong byte would make every later comparison
            // fail as well. The check follows unmake_move, so each level has taken its own move
            // back before it returns.
            if (testing::Test::HasFailure()) return;
        }
    }
};

// The second parameter is the variant flag of reset_engine; depth 2 covers each move and each
// reply.
TEST_P(MakeUnmakeEveryMove, RestoresEverything) {
    reset_engine(GetParam().first, GetParam().second);
    walk(2);
}

// The last entry runs the start position with the variant flag set, so frames are also checked
// under Knightmate.
INSTANTIATE_TEST_SUITE_P(
    Positions, MakeUnmakeEveryMove,
    testing::Values(std::make_pair("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0),
                    std::make_pair("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -", 0),
                    std::make_pair("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 0),
                    std::make_pair("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 0),
                    std::make_pair("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 0),
                    std::make_pair("rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6", 0),
                    std::make_pair("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1)));

}  // namespace

// The piece sets and the hash keys that make and unmake keep match the
// board after every move and every take-back, two plies deep through
// castling, en passant, promotions and captures, and after a board written
// square by square and refreshed.
TEST(PieceSets, MatchTheBoardAfterEveryMoveAndTakeBack) {
    // The ASSERT macros return only from this lambda: after a mismatch the rest of this comparison
    // is skipped, but the test goes on to the next move.
    const auto expect_sets_match = [](const std::string& context) {
        // Rebuilds a set from the 64 board bytes, sharing nothing with the sets that make_move
        // updates step by step.
        const auto squares_with = [](int piece) {
            Bitboard found = 0;
            for (int s = 0; s < 64; s++)
                if (game_board.position.board[s] == piece) found |= Bitboard(1) << s;
            return found;
        };
        // The board tells colours apart by adding BLACK_OFFSET to the code, while the sets use the
        // white code for both and a second index for the side, 0 for White and 1 for Black.
        for (int piece = WHITE_KING; piece <= WHITE_PAWN; piece++) {
            ASSERT_EQ(game_board.piece_sets.of[piece][0], squares_with(piece)) << context << ", piece code " << piece;
            ASSERT_EQ(game_board.piece_sets.of[piece][1], squares_with(piece + BLACK_OFFSET)) << context << ", piece code " << piece;
        }
        // Empty squares have no colour, so both sides' slots must hold the same set.
        ASSERT_EQ(game_board.piece_sets.of[EMPTY][0], squares_with(EMPTY)) << context;
        ASSERT_EQ(game_board.piece_sets.of[EMPTY][1], squares_with(EMPTY)) << context;
        // Compares the hash updated move by move with one computed for the position as it stands.
        ASSERT_EQ(game_board.kept_position_hash(), game_board.position_hash()) << context;
    };
    // The second position lets both sides castle and promote, with or without taking a rook, and
    // has d5xc6 en passant; the third has pawns of both sides about to promote beside knights they
    // can take.
    const char* const fens[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/1P4P1/8/2pP4/8/8/1p4p1/R3K2R w KQkq c6",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
    };
    for (const char* fen : fens) {
        reset_engine(fen);
        expect_sets_match(fen);
        for (const Move first : helpers::generated_moves()) {
            game_board.make_move(first);
            const std::string after_first = std::string(fen) + " after " + std::to_string(first);
            expect_sets_match(after_first);
            game_board.compute_attacks();
            for (const Move second : helpers::generated_moves()) {
                game_board.make_move(second);
                expect_sets_match(after_first + " and " + std::to_string(second));
                game_board.unmake_move();
                // Checked after every single reply, so an error is reported at the take-back that
                // caused it and not at the end of the loop.
                expect_sets_match(after_first + " and back");
            }
            game_board.unmake_move();
            expect_sets_match(std::string(fen) + " and back");
        }
    }
    // Direct writes bypass the updates make_move does, so the kept sets and hash are out of date
    // until refresh_board_state rebuilds them; comparing before that call would fail.
    game_board.position.board[sq("e4")] = WHITE_QUEEN;
    game_board.position.board[sq("a1")] = EMPTY;
    game_board.refresh_board_state();
    expect_sets_match("a board written square by square");
}
