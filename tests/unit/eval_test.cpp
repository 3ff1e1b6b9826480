// The evaluation tables built at the root of a search, and the static
// evaluation that reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

constexpr int square(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

// ---------------------------------------------------------------------------
// piece_square

struct TableEntry {
    int piece;
    const char* square;
    int value;
};

struct TableCase {
    const char* label;
    const char* fen;
    int knightmate;
    int ply;  // the tables read the move number of the game
    std::vector<TableEntry> entries;
};

const TableCase TABLE_CASES[] = {
    {"start position",
     START_FEN,
     0,
     0,
     {{WHITE_KNIGHT, "b1", 317},   // 325 + 2 - (3 + 7) steps to e8
      {WHITE_KNIGHT, "g1", 318},   // 325 + 2 - (2 + 7)
      {BLACK_KNIGHT, "b8", -317},
      {WHITE_ROOK, "a1", 524},     // four files from the king on e8
      {WHITE_ROOK, "h1", 523},
      {BLACK_ROOK, "a8", -524},
      {WHITE_KING, "e1", 404},
      {WHITE_KING, "g1", 502},     // 2 + 400, and the castled king's 100
      {BLACK_KING, "g8", -502},
      {BLACK_KING, "e8", -404},
      {WHITE_QUEEN, "d1", 924},
      {BLACK_QUEEN, "d8", -904},   // Black's queen is worth 900, White's 920
      {WHITE_BISHOP, "c1", 325},
      {BLACK_BISHOP, "e4", -325},
      {WHITE_PAWN, "e2", 95},
      {BLACK_PAWN, "e7", -95},
      {WHITE_PAWN, "e4", 108},
      {BLACK_PAWN, "e5", -108}}},
    {"no pawn of either side on the e-file",
     "4k3/8/8/8/8/8/8/4K3 w - -",
     0,
     0,
     {{WHITE_PAWN, "e4", 116}, {BLACK_PAWN, "e5", -116}, {WHITE_PAWN, "a7", 200}, {BLACK_PAWN, "a2", -200}}},
    {"only Black has an e-pawn",
     "4k3/4p3/8/8/8/8/8/4K3 w - -",
     0,
     0,
     {{WHITE_PAWN, "e4", 108}, {BLACK_PAWN, "e5", -116}}},
    {"knightmate, last ply of the opening phase",
     START_FEN,
     1,
     77,
     {{WHITE_KING, "e1", 2004}, {WHITE_KNIGHT, "e4", 290}, {BLACK_KING, "e8", -2004}, {BLACK_KNIGHT, "e5", -290}}},
    {"knightmate, first ply after the opening phase",
     START_FEN,
     1,
     78,
     {{WHITE_KING, "e1", 404},
      {WHITE_KNIGHT, "e4", 335},  // no distance term for the king-stepping piece
      {BLACK_KNIGHT, "e5", -335},
      {WHITE_PAWN, "f7", 150}}},
    {"knightmate opening phase",
     START_FEN,
     1,
     0,
     {{WHITE_KING, "h3", 2030},
      {BLACK_KING, "h3", -2030},  // the royal table is read unmirrored for Black
      {BLACK_KING, "h6", -2003},
      {WHITE_KING, "g1", 2102},   // the g1 bonus holds in Knightmate too
      {BLACK_KING, "g8", -2102},
      {WHITE_PAWN, "f7", 170},
      {BLACK_PAWN, "f2", -170},
      {WHITE_KNIGHT, "a1", 280}}},
    {"knightmate opening phase, Black without f- and e-pawns",
     "4k3/8/8/8/8/8/4PP2/4K3 w - -",
     1,
     0,
     {{WHITE_PAWN, "f7", 220},  // the bonus adds the plain pawn table's 50
      {WHITE_PAWN, "e7", 120},  // 100 - 30 + 50
      {BLACK_PAWN, "f2", -170}}},
    {"Black without a king: White's terms measured from a1",
     "8/8/8/8/8/8/8/R3K3 w - -",
     0,
     0,
     {{WHITE_ROOK, "h1", 527},
      {WHITE_ROOK, "a5", 520},
      {WHITE_KNIGHT, "a1", 325},
      {WHITE_KNIGHT, "h8", 311},
      {BLACK_ROOK, "a8", -524}}},
    {"White without a king: Black's terms measured from a1",
     "4k3/8/8/8/8/8/8/8 b - -",
     0,
     1,
     {{BLACK_ROOK, "h8", -527}, {BLACK_KNIGHT, "a1", -325}, {BLACK_KNIGHT, "h8", -311}, {WHITE_ROOK, "a1", 524}}},
};

TEST(PieceSquareTables, EntriesFollowVariantPlyKingsAndPawnFiles) {
    for (const TableCase& c : TABLE_CASES) {
        SCOPED_TRACE(c.label);
        reset_engine(c.fen, c.knightmate);
        game_board.ply = c.ply;
        build_piece_square_tables(game_board);
        for (const TableEntry& e : c.entries) {
            SCOPED_TRACE(std::string(PIECE_LETTERS + e.piece, 1) + " on " + e.square);
            EXPECT_EQ(piece_square(game_board)[e.piece][square(e.square)], e.value);
        }
    }
}

int occupied_square_sum(Board& board) {
    int sum = 0;
    for (int s = 0; s < 64; s++)
        if (board.position.board[s] != EMPTY) sum += piece_square(board)[board.position.board[s]][s];
    return sum;
}

TEST(PieceSquareTables, StartPositionSumsToTwenty) {
    reset_engine();
    build_piece_square_tables(game_board);
    EXPECT_EQ(occupied_square_sum(game_board), 20);
}

TEST(PieceSquareTables, RebuiltFromTheRootPositionOfEachSearch) {
    // A table built for one position does not leak into the next build.
    reset_engine("4k3/4p3/8/8/8/8/4P3/4K3 w - -");
    build_piece_square_tables(game_board);
    EXPECT_EQ(piece_square(game_board)[WHITE_PAWN][square("e4")], 108);
    game_board.setup_fen("7k/8/8/8/8/8/4P3/K7 w - -");
    build_piece_square_tables(game_board);
    EXPECT_EQ(piece_square(game_board)[WHITE_PAWN][square("e4")], 116);
    EXPECT_EQ(piece_square(game_board)[WHITE_ROOK][square("a1")], 527);  // the black king is now on h8
    EXPECT_EQ(piece_square(game_board)[BLACK_ROOK][square("h8")], -527);
}

// ---------------------------------------------------------------------------
// evaluate

// The noise term of the current position and generator state.
int noise() { return int((searched().board.position_hash() ^ uint32_t(random_state)) % 17) - 8; }

// Board control recomputed from the attack maps with the weights of White's
// side of the board (rank 8 on top); Black reads them mirrored.
// clang-format off
constexpr int CONTROL_WEIGHTS[8][8] = {
    {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 3, 3, 3, 3, 2, 2},
    {2, 2, 3, 6, 6, 3, 2, 2},
    {1, 1, 2, 5, 5, 2, 1, 1},
    {1, 1, 2, 2, 2, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
};
// clang-format on
int control_weight(int s) { return CONTROL_WEIGHTS[7 - rank_of(s)][file_of(s)]; }

int control_term() {
    int sum = 0;
    for (int s = 0; s < 64; s++) {
        if (searched().board.white_maps.attacks[s] > searched().board.black_maps.attacks[s]) sum += control_weight(s);
        if (searched().board.black_maps.attacks[s] > searched().board.white_maps.attacks[s]) sum -= control_weight(s ^ 7);
    }
    return sum;
}

// Sets up fen and builds the tables and maps an evaluation needs.
// With fresh false the search thread is the last one, which keeps the
// file terms of its last evaluation.
void prepare(const char* fen, bool fresh = true) {
    reset_engine(fen);
    start_search_here(fresh);
}

TEST(Evaluate, StartPositionIsTwentyPlusNoise) {
    prepare(START_FEN);
    EXPECT_EQ(searched().evaluate(), 20 + noise());
    // The evaluation is White's view whoever is to move; only the noise
    // changes with the side bit of the hash.
    prepare("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -");
    EXPECT_EQ(searched().evaluate(), 20 + noise());
}

TEST(Evaluate, NoiseIsTheUnsignedRemainderOfHashXorState) {
    struct Case {
        uint32_t hash_xor_state;
        int noise;
    };
    const Case cases[] = {{0, -8}, {16, 8}, {17, -8}, {4294967295u, -8}, {1, -7}, {8, 0}, {33, 8}, {4294967294u, 8}};
    prepare(START_FEN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hash_xor_state);
        random_state = int32_t(searched().board.position_hash() ^ c.hash_xor_state);
        EXPECT_EQ(searched().evaluate(), 20 + c.noise);
    }
}

TEST(Evaluate, BoardControlComparesAttackCounts) {
    struct Case {
        const char* fen;
        int control;
    };
    const Case cases[] = {
        // King e4: d3 2, e3 2, f3 2, d4 5, f4 2, d5 6, e5 6, f5 3 = 28; king h8
        // holds g8, g7, h7, read as g1, g2, h2 for Black: 3.
        {"7k/8/8/8/4K3/8/8/8 w - -", 25},
        // Kings a8 and h1 hold three edge squares each.
        {"k7/8/8/8/8/8/8/7K w - -", 0},
        // d4, e4 and f4 are held once by each king and count for nobody.
        // White: d2 1, d3 2, e2 1, f2 1, f3 2 = 7; Black: d5 5, d6 2, e6 2,
        // f5 2, f6 2 = 13 (mirrored weights).
        {"8/8/8/4k3/8/4K3/8/8 w - -", -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        prepare(c.fen);
        EXPECT_EQ(control_term(), c.control);
        // Kings only: no pawn or rook terms.
        EXPECT_EQ(searched().evaluate(), occupied_square_sum(searched().board) + c.control + noise());
    }
}

TEST(Evaluate, PawnStructureAndRookFiles) {
    // What evaluate adds beyond the table entries, the control and the noise.
    struct Case {
        const char* fen;
        int terms;
        const char* why;
    };
    const Case cases[] = {
        {START_FEN, 0, "the edge pawns' missing neighbour files cancel"},
        {"4k3/p7/8/8/8/8/P7/4K3 w - -", 0, "a-pawns pay 5 * 2 * 2 each"},
        {"4k3/p7/8/8/8/P7/P7/4K3 w - -", -50, "each doubled a-pawn pays 15 + 20; a7 pays 20"},
        {"4k3/8/8/8/8/8/4P3/4K3 w - -", -45, "isolated on a file without enemy pawns"},
        {"4k3/8/8/8/8/8/3PP3/4K3 w - -", -40, "d2 and e2 lack one neighbour and the enemy pawn"},
        {"4k3/4p3/4p3/8/8/8/8/4K3 w - -", 120, "each black e-pawn pays 15 + 45"},
        // White b2 and Black d7 pay 45 each and cancel; only the rook differs.
        {"4k3/3p4/8/8/8/8/1P6/1R2K3 w - -", 0, "white rook behind its own pawn"},
        {"4k3/3p4/8/8/8/8/1P6/3RK3 w - -", 10, "white rook on a half-open file"},
        {"4k3/3p4/8/8/8/8/1P6/4K2R w - -", 20, "white rook on an open file"},
        {"3rk3/3p4/8/8/8/8/1P6/4K3 w - -", 0, "black rook behind its own pawn"},
        {"1r2k3/3p4/8/8/8/8/1P6/4K3 w - -", -10, "black rook on a half-open file"},
        {"4k2r/3p4/8/8/8/8/1P6/4K3 w - -", -20, "black rook on an open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + ": " + c.why);
        prepare(c.fen);
        EXPECT_EQ(searched().evaluate() - occupied_square_sum(searched().board) - control_term() - noise(), c.terms);
    }
    // The terms are kept from one evaluation to the next while pawns and
    // rooks stay: neighbours in the table differ in the rooks alone, or in
    // one side's pawns alone, so the other order and every pair of cases
    // must give the same terms.
    for (const Case& first : cases)
        for (const Case& second : cases) {
            SCOPED_TRACE(std::string(first.fen) + " then " + second.fen);
            prepare(first.fen);
            EXPECT_EQ(searched().evaluate() - occupied_square_sum(searched().board) - control_term() - noise(), first.terms);
            prepare(second.fen, false);
            EXPECT_EQ(searched().evaluate() - occupied_square_sum(searched().board) - control_term() - noise(), second.terms);
        }
}

TEST(Evaluate, LeavesPositionAndGeneratorAlone) {
    prepare("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    const Position before = searched().board.position;
    const int32_t state = random_state;
    const int first = searched().evaluate();
    EXPECT_EQ(searched().evaluate(), first);
    EXPECT_EQ(random_state, state);
    EXPECT_EQ(std::memcmp(&before, &searched().board.position, sizeof searched().board.position), 0);
}

// ---------------------------------------------------------------------------
// quiescence

int evaluate_after(Move move) {
    searched().board.make_move(move);
    searched().board.compute_attacks();
    const int score = searched().evaluate();
    searched().board.unmake_move();
    searched().board.compute_attacks();
    return score;
}

TEST(Quiescence, StandPatAtOrAboveBetaReturnsWithoutTryingCaptures) {
    // White can take the undefended pawn d5.
    reset_engine("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    start_search_here();
    const int stand_pat = searched().evaluate();

    EXPECT_EQ(searched().quiescence(stand_pat - 100, stand_pat), stand_pat);
    EXPECT_EQ(searched().nodes, 1u);
    EXPECT_EQ(searched().moves.move_top, 0);

    searched().nodes = 0;
    searched().board.compute_attacks();
    EXPECT_GT(searched().quiescence(stand_pat - 100, stand_pat + 1), stand_pat);
    EXPECT_EQ(searched().nodes, 2u);  // the capture exd5, after which Black has none
    EXPECT_EQ(searched().moves.move_top, 0);
}

TEST(Quiescence, BlackStandsPatOnTheNegatedEvaluation) {
    // White is a rook up; Black to move can take the undefended pawn e4.
    reset_engine("4k3/8/8/3p4/4P3/8/8/R3K3 b - -");
    start_search_here();
    const int e = searched().evaluate();
    ASSERT_GT(e, 300);
    const int stand_pat = -e;

    EXPECT_EQ(searched().quiescence(stand_pat - 20, stand_pat - 10), stand_pat);
    EXPECT_EQ(searched().nodes, 1u);

    searched().nodes = 0;
    searched().board.compute_attacks();
    searched().quiescence(stand_pat - 20, stand_pat + 10);
    EXPECT_EQ(searched().nodes, 2u);  // dxe4 was tried
}

TEST(Quiescence, FailsSoftBelowAlpha) {
    // Only capture: exd5, after which Black has nothing to take.
    reset_engine("4k3/8/8/3p4/4P3/8/8/4K3 w - -");
    start_search_here();
    const int stand_pat = searched().evaluate();
    const int after_capture = evaluate_after(make_plain(square("e4"), square("d5")));
    const int best = std::max(stand_pat, after_capture);
    EXPECT_EQ(searched().quiescence(-INFINITE_SCORE, INFINITE_SCORE), best);
    searched().board.compute_attacks();
    EXPECT_EQ(searched().quiescence(best + 50, best + 60), best);  // not raised to alpha

    // Without any capture the stand-pat score comes back, even below alpha.
    reset_engine("4k3/8/8/8/4P3/8/8/4K3 w - -");
    start_search_here();
    const int quiet = searched().evaluate();
    EXPECT_EQ(searched().quiescence(quiet + 100, quiet + 200), quiet);
    EXPECT_EQ(searched().nodes, 1u);
}

TEST(Quiescence, StandPatDoesNotRaiseAlphaForTheChildren) {
    // White's only quiescence move is O-O-O, which its static score rates
    // below standing pat; Black could then take the knight on g4.
    reset_engine("7k/8/8/7p/6N1/8/3P4/R3K3 w Q -");
    start_search_here();
    const int stand_pat = searched().evaluate();
    ASSERT_LT(evaluate_after(CASTLE_WHITE_LONG), stand_pat);
    // Black's reply is searched with beta = 32000, not with -stand_pat, so
    // its stand-pat score does not end it and hxg4 is tried: three searched().nodes.
    EXPECT_EQ(searched().quiescence(-INFINITE_SCORE, INFINITE_SCORE), stand_pat);
    EXPECT_EQ(searched().nodes, 3u);
}

TEST(Quiescence, SideInCheckWithOnlyQuietMovesStandsPat) {
    // The rook on e8 checks the white king, which can only step aside.
    reset_engine("4r2k/8/8/8/8/8/8/4K3 w - -");
    start_search_here();
    const int stand_pat = searched().evaluate();
    EXPECT_EQ(searched().quiescence(-INFINITE_SCORE, INFINITE_SCORE), stand_pat);
    EXPECT_EQ(searched().nodes, 1u);
    EXPECT_GT(stand_pat, -MATE_BOUND);
}

TEST(Quiescence, RestoresPositionAndStacks) {
    reset_engine("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    start_search_here();
    const Position before = searched().board.position;
    const int top = searched().board.undo_top;
    searched().quiescence(-INFINITE_SCORE, INFINITE_SCORE);
    EXPECT_GT(searched().nodes, 1u);
    EXPECT_EQ(std::memcmp(&before, &searched().board.position, sizeof searched().board.position), 0);
    EXPECT_EQ(searched().board.ply, 0);
    EXPECT_EQ(searched().board.undo_top, top);
    EXPECT_EQ(searched().moves.move_top, 0);
}

}  // namespace
