// The attack and pawn maps: counts per square, king squares, pawns per
// file, and the side pointers, checked against values worked out by hand
// and against a plain coordinate walk written here.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board_helpers.h"
#include "test_support.h"

using helpers::sq;

namespace {

// The maps worked out with file and rank coordinates, one piece at a time.
struct ReferenceMaps {
    int attacks[2][64] = {};
    int king[2] = {};
    int pawns[2][10] = {};
};

ReferenceMaps reference_maps() {
    ReferenceMaps maps;
    const int king_steps_df[8] = {0, 1, 1, 1, 0, -1, -1, -1}, king_steps_dr[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    const int jumps_df[8] = {1, 2, 2, 1, -1, -2, -2, -1}, jumps_dr[8] = {2, 1, -1, -2, -2, -1, 1, 2};
    for (int s = 0; s < 64; s++) {
        const int piece = game_board.position.board[s];
        if (piece == EMPTY) continue;
        const int colour = piece <= WHITE_PAWN ? 0 : 1;
        const int kind = colour == 0 ? piece : piece - 6;
        const int file = s / 8, rank = s % 8;
        auto on_board = [](int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; };
        auto add = [&](int df, int dr) {
            if (on_board(file + df, rank + dr)) maps.attacks[colour][(file + df) * 8 + rank + dr]++;
        };
        auto slide = [&](int df, int dr) {
            for (int f = file + df, r = rank + dr; on_board(f, r); f += df, r += dr) {
                maps.attacks[colour][f * 8 + r]++;
                if (game_board.position.board[f * 8 + r] != EMPTY) break;
            }
        };
        auto steps = [&] {
            for (int d = 0; d < 8; d++) add(king_steps_df[d], king_steps_dr[d]);
        };
        auto jumps = [&] {
            for (int d = 0; d < 8; d++) add(jumps_df[d], jumps_dr[d]);
        };
        switch (kind) {
        case WHITE_KING:
            maps.king[colour] = s;
            if (knightmate) jumps(); else steps();
            break;
        case WHITE_KNIGHT:
            if (knightmate) steps(); else jumps();
            break;
        case WHITE_PAWN:
            maps.pawns[colour][file + 1]++;
            add(-1, colour == 0 ? 1 : -1);
            add(1, colour == 0 ? 1 : -1);
            break;
        default:
            for (int d = 0; d < 8; d++) {
                const bool straight = king_steps_df[d] == 0 || king_steps_dr[d] == 0;
                if (kind == WHITE_QUEEN || (kind == WHITE_ROOK) == straight)
                    slide(king_steps_df[d], king_steps_dr[d]);
            }
            break;
        }
    }
    return maps;
}

void expect_maps_match_reference(const std::string& context) {
    const ReferenceMaps expected = reference_maps();
    const AttackMaps* maps[2] = {&game_board.white_maps, &game_board.black_maps};
    for (int colour = 0; colour < 2; colour++) {
        const std::string who = context + (colour == 0 ? " white" : " black");
        for (int s = 0; s < 64; s++)
            EXPECT_EQ(maps[colour]->attacks[s], expected.attacks[colour][s]) << who << " attacks on square " << s;
        EXPECT_EQ(maps[colour]->king, expected.king[colour]) << who << " king";
        for (int i = 0; i < 10; i++)
            EXPECT_EQ(maps[colour]->pawns[i], expected.pawns[colour][i]) << who << " pawns " << i;
        uint64_t attacked = 0, more = 0;
        for (int s = 0; s < 64; s++) {
            if (expected.attacks[colour][s] != 0) attacked |= uint64_t(1) << s;
            if (expected.attacks[colour][s] > expected.attacks[colour ^ 1][s]) more |= uint64_t(1) << s;
        }
        EXPECT_EQ(maps[colour]->attacked, attacked) << who << " attacked squares";
        EXPECT_EQ(maps[colour]->more, more) << who << " squares attacked more often";
    }
}

}  // namespace

TEST(AttackMaps, StartPosition) {
    reset_engine();
    game_board.compute_attacks();
    struct Count {
        const AttackMaps* maps;
        const char* square;
        int count;
    };
    const Count counts[] = {
        {&game_board.white_maps, "f3", 3}, {&game_board.white_maps, "d2", 4}, {&game_board.white_maps, "e2", 4}, {&game_board.white_maps, "e4", 0},
        {&game_board.white_maps, "a1", 0}, {&game_board.white_maps, "c3", 3}, {&game_board.black_maps, "f6", 3}, {&game_board.black_maps, "e7", 4},
        {&game_board.black_maps, "e2", 0}, {&game_board.black_maps, "d5", 0},
    };
    for (const Count& c : counts)
        EXPECT_EQ(c.maps->attacks[sq(c.square)], c.count)
            << (c.maps == &game_board.white_maps ? "white " : "black ") << c.square;
    EXPECT_EQ(game_board.white_maps.king, 32);
    EXPECT_EQ(game_board.black_maps.king, 39);
    for (const AttackMaps* maps : {&game_board.white_maps, &game_board.black_maps}) {
        EXPECT_EQ(maps->pawns[0], 0);
        EXPECT_EQ(maps->pawns[9], 0);
        for (int file = 1; file <= 8; file++) EXPECT_EQ(maps->pawns[file], 1) << "pawns " << file;
    }
    EXPECT_EQ(game_board.side_maps, &game_board.white_maps);
    EXPECT_EQ(game_board.xside_maps, &game_board.black_maps);
}

TEST(AttackMaps, SidePointersFollowTheParityOfPly) {
    reset_engine("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    game_board.compute_attacks();
    EXPECT_EQ(game_board.side_maps, &game_board.black_maps);
    EXPECT_EQ(game_board.xside_maps, &game_board.white_maps);
    game_board.ply = 2;
    game_board.compute_attacks();
    EXPECT_EQ(game_board.side_maps, &game_board.white_maps);
    EXPECT_EQ(game_board.xside_maps, &game_board.black_maps);
}

// The royal piece on e1 jumps like a knight; the pieces on b1 and g1 step
// like kings.
TEST(AttackMaps, KnightmateStartPosition) {
    reset_engine(START_FEN, 1);
    game_board.compute_attacks();
    EXPECT_EQ(game_board.white_maps.attacks[sq("d3")], 3);
    EXPECT_EQ(game_board.white_maps.attacks[sq("f3")], 3);
    EXPECT_EQ(game_board.white_maps.attacks[sq("c2")], 3);
    EXPECT_EQ(game_board.white_maps.attacks[sq("a2")], 2);
    EXPECT_EQ(game_board.white_maps.attacks[sq("a3")], 1);  // the b2 pawn; b1 does not jump there
    EXPECT_EQ(game_board.white_maps.attacks[sq("d2")], 2);  // bishop and queen only
    EXPECT_EQ(game_board.white_maps.king, 32);
    EXPECT_EQ(game_board.black_maps.king, 39);
}

TEST(AttackMaps, RayEndsAtTheFirstPieceItReaches) {
    struct Case {
        const char* fen;
        const char* square;
        int count;
    };
    const Case cases[] = {
        // Own pawn on a2: counted, nothing above it.
        {"4k3/8/8/8/8/8/P7/R3K3 w - -", "a2", 1},
        {"4k3/8/8/8/8/8/P7/R3K3 w - -", "a3", 0},
        {"4k3/8/8/8/8/8/P7/R3K3 w - -", "a8", 0},
        {"4k3/8/8/8/8/8/P7/R3K3 w - -", "d1", 2},
        {"4k3/8/8/8/8/8/P7/R3K3 w - -", "e1", 1},
        {"4k3/8/8/8/8/8/P7/R3K3 w - -", "f1", 1},
        // Enemy queen on a5: counted, nothing behind it.
        {"4k3/8/8/q7/8/8/8/R3K3 w - -", "a2", 1},
        {"4k3/8/8/q7/8/8/8/R3K3 w - -", "a4", 1},
        {"4k3/8/8/q7/8/8/8/R3K3 w - -", "a5", 1},
        {"4k3/8/8/q7/8/8/8/R3K3 w - -", "a6", 0},
    };
    for (const Case& c : cases) {
        reset_engine(c.fen);
        game_board.compute_attacks();
        EXPECT_EQ(game_board.white_maps.attacks[sq(c.square)], c.count) << c.fen << " " << c.square;
    }
}

// Without a white king the king field is 0, so the check test reads a1.
TEST(AttackMaps, MissingKingGivesSquareZero) {
    reset_engine("r3k3/8/8/8/8/8/8/8 w - -");
    game_board.compute_attacks();
    EXPECT_EQ(game_board.white_maps.king, 0);
    EXPECT_EQ(game_board.black_maps.king, sq("e8"));
    EXPECT_TRUE(game_board.side_in_check());
    reset_engine("4k3/8/8/8/8/8/8/8 w - -");
    game_board.compute_attacks();
    EXPECT_FALSE(game_board.side_in_check());
}

// With several king-coded pieces the scan upward keeps the highest square.
TEST(AttackMaps, SeveralKingsKeepTheHighestSquare) {
    reset_engine("K6K/8/8/8/8/8/8/K6k w - -");
    game_board.compute_attacks();
    EXPECT_EQ(game_board.white_maps.king, sq("h8"));
    EXPECT_EQ(game_board.black_maps.king, sq("h1"));
}

TEST(AttackMaps, PawnsPerFile) {
    reset_engine("4k3/p6p/3p4/8/3P4/3P4/P5PP/4K3 w - -");
    game_board.compute_attacks();
    const int white[10] = {0, 1, 0, 0, 2, 0, 0, 1, 1, 0};
    const int black[10] = {0, 1, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(game_board.white_maps.pawns[i], white[i]) << "white pawns " << i;
        EXPECT_EQ(game_board.black_maps.pawns[i], black[i]) << "black pawns " << i;
    }
    // Pawns on the edge files attack one square only.
    EXPECT_EQ(game_board.white_maps.attacks[sq("b3")], 1);
    EXPECT_EQ(game_board.white_maps.attacks[sq("g3")], 1);
    EXPECT_EQ(game_board.black_maps.attacks[sq("b6")], 1);
    EXPECT_EQ(game_board.black_maps.attacks[sq("g6")], 1);
}

// Pawns on their own last rank cannot come from a FEN, but written straight
// onto the board they must not spill into the king or pawn fields.
TEST(AttackMaps, PawnsOnTheLastRankStayInsideTheMaps) {
    reset_engine("4k3/8/8/8/8/8/8/4K3 w - -");
    game_board.position.board[sq("g8")] = WHITE_PAWN;
    game_board.position.board[sq("h8")] = WHITE_PAWN;
    game_board.position.board[sq("b1")] = BLACK_PAWN;
    game_board.position.board[sq("a1")] = BLACK_PAWN;
    game_board.refresh_board_state();
    game_board.compute_attacks();
    EXPECT_EQ(game_board.white_maps.king, sq("e1"));
    EXPECT_EQ(game_board.black_maps.king, sq("e8"));
    EXPECT_EQ(game_board.white_maps.pawns[7], 1);
    EXPECT_EQ(game_board.white_maps.pawns[8], 1);
    EXPECT_EQ(game_board.white_maps.pawns[9], 0);
    EXPECT_EQ(game_board.black_maps.pawns[0], 0);
    EXPECT_EQ(game_board.black_maps.pawns[1], 1);
    EXPECT_EQ(game_board.black_maps.pawns[2], 1);
}

TEST(AttackMaps, AgreeWithACoordinateWalk) {
    const std::pair<const char*, int> positions[] = {
        {START_FEN, 0},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0},
        {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 0},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 0},
        {"Q6Q/1q4q1/2B2b2/3NN3/3nn3/2R2r2/1K4k1/Q6q b - -", 0},
        {"Q6Q/1q4q1/2B2b2/3NN3/3nn3/2R2r2/1K4k1/Q6q b - -", 1},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
    };
    for (const auto& [fen, variant] : positions) {
        reset_engine(fen, variant);
        game_board.compute_attacks();
        expect_maps_match_reference(std::string(fen) + (variant ? " knightmate" : ""));
    }
}

TEST(AttackMaps, MakeAndUnmakeLeaveTheMapsAlone) {
    reset_engine("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    game_board.compute_attacks();
    const AttackMaps white = game_board.white_maps, black = game_board.black_maps;
    const AttackMaps* side = game_board.side_maps;
    for (Move move : {CASTLE_WHITE_SHORT, helpers::mv("e5f7"), helpers::mv("d5e6")}) {
        game_board.make_move(move);
        game_board.unmake_move();
        EXPECT_EQ(std::memcmp(&white, &game_board.white_maps, sizeof white), 0) << helpers::name_of(move);
        EXPECT_EQ(std::memcmp(&black, &game_board.black_maps, sizeof black), 0) << helpers::name_of(move);
        EXPECT_EQ(game_board.side_maps, side);
    }
}

namespace {

// Every square and colour: the board-only test against the counts, in the
// position the maps were just computed for.
void expect_square_tests_match_maps(const std::string& context) {
    const AttackMaps* maps[2] = {&game_board.white_maps, &game_board.black_maps};
    for (int colour = 0; colour < 2; colour++)
        for (int s = 0; s < 64; s++)
            ASSERT_EQ(game_board.square_attacked_by(colour, s), maps[colour]->attacks[s] != 0)
                << context << " colour " << colour << " square " << s;
}

// Makes every pseudo-legal move of the position and of the positions below
// it to the given depth, and calls visit(context) after each make; visit
// sets legal, and the walk goes on only below the moves it calls legal.
template <typename Visit>
void walk_moves(int depth, const std::string& context, Visit visit) {
    const int base = game_stack.move_top;
    game_board.compute_attacks();
    generate_moves(game_board, game_stack, 0);
    for (int i = base; i < game_stack.move_top; i++) {
        const Move move = game_stack.move_stack[i].move;
        game_board.make_move(move);
        const std::string here = context + " " + helpers::name_of(move);
        bool legal = false;
        visit(here, legal);
        if (depth > 1 && legal) walk_moves(depth - 1, here, visit);
        game_board.unmake_move();
    }
    game_stack.move_top = base;
}

// After each make the board-only king tests must give the answers of the
// maps.
void check_king_tests(const std::string& here, bool& legal) {
    const bool fast = game_board.king_left_attacked();
    const bool check = game_board.king_attacked();
    game_board.compute_attacks();
    ASSERT_EQ(fast, game_board.mover_in_check()) << here;
    ASSERT_EQ(check, game_board.side_in_check()) << here;
    expect_square_tests_match_maps(here);
    legal = !fast;
}

}  // namespace

// Positions whose moves two plies deep exercise the king tests and the
// search's part of the maps: castling, en passant and promotions, sides
// without a king, crowded sliders, both variants.
constexpr std::pair<const char*, int> WALKED_POSITIONS[] = {
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0},
    {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 0},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 0},
    {"8/8/8/8/8/8/8/R3K2R w KQ -", 0},     // no black king: a1 is looked at
    {"8/8/8/8/8/8/1k6/R6R w - -", 0},      // no white king, and a1 attacked
    {"r3k2r/8/8/3K4/8/8/8/8 b kq -", 0},   // no black pieces but king and rooks
    {"Q6Q/1q4q1/2B2b2/3NN3/3nn3/2R2r2/1K4k1/Q6q b - -", 1},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 1},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1},
};

TEST(AttackMaps, BoardOnlyTestsAgreeWithTheMaps) {
    for (const auto& [fen, variant] : WALKED_POSITIONS) {
        reset_engine(fen, variant);
        walk_moves(2, std::string(fen) + (variant ? " knightmate" : ""), check_king_tests);
    }
}

namespace {

// After each make the search's part of the maps must refuse exactly the
// moves the full maps refuse, and otherwise give their sets, kings and
// pointers: all of them from compute_attacks_if_legal, all but more from
// compute_attacked_if_legal.
void check_search_maps(const std::string& here, bool& legal) {
    struct Part {
        bool (Board::*compute)();
        bool writes_more;
    };
    const Board before = game_board;
    for (const Part part : {Part{&Board::compute_attacks_if_legal, true}, Part{&Board::compute_attacked_if_legal, false}}) {
        game_board = before;
        legal = (game_board.*part.compute)();
        const AttackMaps white = game_board.white_maps, black = game_board.black_maps;
        const AttackMaps* const side = game_board.side_maps;
        game_board.compute_attacks();
        ASSERT_EQ(legal, !game_board.mover_in_check()) << here;
        if (!legal) continue;
        EXPECT_EQ(side, game_board.side_maps) << here;
        for (const auto& [kept, full] : {std::pair{&white, &game_board.white_maps}, std::pair{&black, &game_board.black_maps}}) {
            EXPECT_EQ(kept->attacked, full->attacked) << here;
            if (part.writes_more) {
                EXPECT_EQ(kept->more, full->more) << here;
            }
            EXPECT_EQ(kept->king, full->king) << here;
        }
    }
}

}  // namespace

namespace {

// test_quiet_move answers for every move, with or without making it, as
// the board-only tests do after making it.
void check_quiet_move_tests(const std::string& here, bool& legal) {
    const int base = game_stack.move_top;
    game_board.compute_attacks();
    generate_moves(game_board, game_stack, 0);
    for (int i = base; i < game_stack.move_top; i++) {
        const Move move = game_stack.move_stack[i].move;
        const QuietMoveTest test = game_board.test_quiet_move(move);
        game_board.make_move(move);
        EXPECT_EQ(test.legal, !game_board.king_left_attacked()) << here << " " << helpers::name_of(move);
        EXPECT_EQ(test.gives_check, game_board.king_attacked()) << here << " " << helpers::name_of(move);
        game_board.unmake_move();
    }
    game_stack.move_top = base;
    legal = !game_board.king_left_attacked();
}

}  // namespace

TEST(AttackMaps, QuietMoveTestsAgreeWithMakingTheMove) {
    for (const auto& [fen, variant] : WALKED_POSITIONS) {
        reset_engine(fen, variant);
        walk_moves(1, std::string(fen) + (variant ? " knightmate" : ""), check_quiet_move_tests);
    }
}

namespace {

// Where neither royal piece is attacked, test_quiet_move_out_of_check
// answers every move as making it does.
void check_quiet_moves_out_of_check(const std::string& here) {
    if (game_board.king_left_attacked() || game_board.king_attacked()) return;
    const int base = game_stack.move_top;
    game_board.compute_attacks();
    generate_moves(game_board, game_stack, 0);
    for (int i = base; i < game_stack.move_top; i++) {
        const Move move = game_stack.move_stack[i].move;
        const QuietMoveTest test = game_board.test_quiet_move_out_of_check(move);
        game_board.make_move(move);
        EXPECT_EQ(test.legal, !game_board.king_left_attacked()) << here << " " << helpers::name_of(move);
        EXPECT_EQ(test.gives_check, game_board.king_attacked()) << here << " " << helpers::name_of(move);
        game_board.unmake_move();
    }
    game_stack.move_top = base;
}

// Pins and checks along every kind of ray: a knight pinned on a file, a
// bishop and a rook on diagonals, pieces that uncover a slider's check, a
// pawn's check, a rook that checks by leaving the line of another, and
// sliders that check from the square they reach.
constexpr std::pair<const char*, int> PIN_POSITIONS[] = {
    {"4k3/4r3/8/8/8/4N3/8/4K3 w - -", 0},
    {"4k3/4r3/8/8/8/4N3/8/4K3 w - -", 1},
    {"4k3/8/8/4N3/8/8/8/4R1K1 w - -", 0},
    {"4k3/8/8/4N3/8/8/8/4R1K1 w - -", 1},
    {"6k1/8/4B3/8/2b5/1P6/8/K3R3 b - -", 0},
    {"6k1/8/4B3/8/2b5/1P6/8/K3R3 b - -", 1},
    {"4k3/8/3P4/8/8/1q6/2R5/3K4 w - -", 0},
    {"4k3/8/3P4/8/8/1q6/2R5/3K4 w - -", 1},
    {"r3k3/8/8/8/Q7/8/4RB2/R3K3 w Q -", 0},
    {"2kr4/8/8/8/8/8/3Q4/2KR4 b - -", 1},
};

}  // namespace

TEST(AttackMaps, QuietMovesOutOfCheckAgreeWithMakingThem) {
    const auto walk = [](const auto& positions) {
        for (const auto& [fen, variant] : positions) {
            reset_engine(fen, variant);
            const std::string name = std::string(fen) + (variant ? " knightmate" : "");
            check_quiet_moves_out_of_check(name);
            walk_moves(2, name, [](const std::string& here, bool& legal) {
                legal = !game_board.king_left_attacked();
                if (legal) check_quiet_moves_out_of_check(here);
            });
        }
    };
    walk(WALKED_POSITIONS);
    walk(PIN_POSITIONS);
}

TEST(AttackMaps, SearchPartAgreesWithTheFullMaps) {
    for (const auto& [fen, variant] : WALKED_POSITIONS) {
        reset_engine(fen, variant);
        walk_moves(2, std::string(fen) + (variant ? " knightmate" : ""), check_search_maps);
    }
}

namespace {

// Every move the maps rule out before it is made is one that leaves the
// mover's king attacked; returns how many the position's list has.
int check_hopeless_moves(const std::string& context) {
    game_board.compute_attacks();
    const HopelessMoves hopeless = game_board.find_hopeless_moves();
    int ruled_out = 0;
    for (const Move move : helpers::generated_moves()) {
        if (!game_board.is_hopeless(hopeless, move)) continue;
        ruled_out++;
        game_board.make_move(move);
        game_board.compute_attacks();
        EXPECT_TRUE(game_board.mover_in_check()) << context << " " << helpers::name_of(move);
        game_board.unmake_move();
        game_board.compute_attacks();
    }
    return ruled_out;
}

// Below each legal move, the same.
void check_hopeless_below(const std::string& here, bool& legal) {
    game_board.compute_attacks();
    legal = !game_board.mover_in_check();
    if (legal) check_hopeless_moves(here);
}

}  // namespace

TEST(HopelessMoves, AreIllegal) {
    for (const auto& [fen, variant] : WALKED_POSITIONS) {
        reset_engine(fen, variant);
        const std::string context = std::string(fen) + (variant ? " knightmate" : "");
        check_hopeless_moves(context);
        walk_moves(2, context, check_hopeless_below);
    }
}

TEST(HopelessMoves, InCheck) {
    const struct {
        const char* fen;
        int variant;
        int ruled_out;
    } cases[] = {
        // The rook on a1 checks along the first rank: of the knight's six
        // moves only Nb1 stands in its way, and the king may not go to d1.
        // Kf1, behind the king on the rook's line, is left to the legality
        // test.
        {"4k3/8/8/8/8/8/3N4/r3K3 w - -", 0, 6},
        // The knight on f3 checks as well: no knight move answers two
        // checks, Nxf3 included.
        {"4k3/8/8/8/8/5n2/3N4/r3K3 w - -", 0, 7},
        // The pawn on d4 checks: e3 goes, exd3 en passant (which takes the
        // checking pawn) is kept, and no king step goes to an attacked square.
        {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3", 0, 1},
        // Not in check: only the king's steps to the squares the rook on a2
        // attacks go.
        {"4k3/8/8/8/8/8/r7/4K2R w - -", 0, 3},
        // Two king-coded pieces: nothing is ruled out.
        {"4k3/8/8/8/8/8/3N4/r3K2K w - -", 0, 0},
        // Knightmate: the rook checks the royal piece on e1; the piece on
        // d2 steps like a king, and only Nc1 and Nd1 stand in the way. No
        // jump of the royal piece lands on an attacked square.
        {"4k3/8/8/8/8/8/3N4/r3K3 w - -", 1, 5},
    };
    for (const auto& c : cases) {
        reset_engine(c.fen, c.variant);
        const int ruled_out = check_hopeless_moves(c.fen);
        EXPECT_EQ(ruled_out, c.ruled_out) << c.fen << (c.variant ? " knightmate" : "");
    }
}
