// Chess960: the castling field read in both forms and written as X-FEN,
// castling by the rooks' files (the king or the rook staying, one landing
// where the other stood, attacked squares and check), the keys of the
// rights, and castling in the notations.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "board_helpers.h"
#include "test_support.h"

namespace {

class Chess960 : public testing::Test {
protected:
    void TearDown() override { reset_engine(); }
};

void set_up(const char* fen) {
    reset_engine();
    chess960 = 1;
    ASSERT_TRUE(game_board.read_fen(fen)) << fen;
}

std::string written_fen() {
    char text[FEN_TEXT_SIZE];
    game_board.write_fen(text);
    return text;
}

std::string uci_text(Move move) {
    char text[UCI_MOVE_TEXT_SIZE];
    write_uci_move(game_board, move, text);
    return text;
}

std::string printed_move(Move move) {
    return helpers::printed([](Move m) { print_move(game_board, m, CONSOLE_NOTATION); }, move);
}

std::string san_text(Move move) {
    char text[SAN_TEXT_SIZE];
    write_san(game_board, game_stack, move, text);
    return text;
}

struct FenCase {
    const char* fen;
    const char* written;  // write_fen after reading fen
};

// clang-format off
const FenCase FEN_CASES[] = {
    // Shredder-FEN of a start position: the outermost rooks, so KQkq.
    {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1",
     "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"},
    {"bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1",
     "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1"},
    // Two rooks on the a-side: the inner one is named by its file, the
    // outer one by Q.
    {"rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w HBhb - 0 1",
     "rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w KBkb - 0 1"},
    {"rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w HAha - 0 1",
     "rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w KQkq - 0 1"},
    {"rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w Kq - 0 1",
     "rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w Kq - 0 1"},
    // X-FEN's K is the outermost rook of the side: g1, not f1.
    {"4k3/8/8/8/8/8/8/4KRR1 w K - 0 1", "4k3/8/8/8/8/8/8/4KRR1 w K - 0 1"},
    {"4k3/8/8/8/8/8/8/4KRR1 w F - 0 1", "4k3/8/8/8/8/8/8/4KRR1 w F - 0 1"},
    // Black's rook right of its king on b8 is its short one.
    {"rkr5/8/8/8/8/8/8/5RKR b HFca - 0 1", "rkr5/8/8/8/8/8/8/5RKR b KQkq - 0 1"},
    // No rook on the file, a letter on the king's file, no king on the
    // home rank: no right.
    {"4k3/8/8/8/8/8/8/4K3 w HAha - 0 1", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
    {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w EGe - 0 1", "1r2k1r1/8/8/8/8/8/8/1R2K1R1 w K - 0 1"},
    {"r6r/4k3/8/8/8/8/8/R3K2R w KQkq - 0 1", "r6r/4k3/8/8/8/8/8/R3K2R w KQ - 0 1"},
    // The en passant field after the castling field: its file is no rook's.
    {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w HAha e6 0 2",
     "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq e6 0 1"},
};
// clang-format on

void PrintTo(const FenCase& c, std::ostream* out) { *out << c.fen; }

class Chess960Fen : public testing::TestWithParam<FenCase> {
protected:
    void TearDown() override { reset_engine(); }
};

TEST_P(Chess960Fen, WritesXFenAndReadsItBack) {
    const FenCase& c = GetParam();
    set_up(c.fen);
    EXPECT_EQ(written_fen(), c.written);
    const int flags = game_board.position.castle_flags;
    const CastlingSquares squares = game_board.castling;
    ASSERT_TRUE(game_board.read_fen(c.written));
    EXPECT_EQ(game_board.position.castle_flags, flags);
    EXPECT_EQ(written_fen(), c.written);
    for (int right = 0; right < CASTLING_RIGHTS; right++) {
        if (flags & (1 << right)) {
            EXPECT_EQ(game_board.castling.rook[right], squares.rook[right]) << "right " << right;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, Chess960Fen, testing::ValuesIn(FEN_CASES));

// The strict checks a GUI's position passes take file letters only in
// Chess960.
TEST_F(Chess960, GuiPositionsMayNameRooksByFile) {
    const char* shredder = "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1";
    reset_engine();
    EXPECT_FALSE(fen_is_well_formed(shredder));
    chess960 = 1;
    EXPECT_TRUE(fen_is_well_formed(shredder));
    EXPECT_TRUE(game_board.fen_is_playable(shredder));
    EXPECT_FALSE(fen_is_well_formed("bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhfA - 0 1"));
    EXPECT_FALSE(fen_is_well_formed("bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HH - 0 1"));
}

struct CastlingCase {
    const char* title;
    const char* fen;
    // The legal castling moves as UCI writes them in Chess960, each with
    // the home rank after it (files a to h).
    std::vector<std::pair<std::string, std::string>> castlings;
};

// clang-format off
const CastlingCase CASTLING_CASES[] = {
    {"the king stays on g1 castling short", "1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1",
     {{"g1h1", "-R---RK-"}, {"g1b1", "--KR---R"}}},
    {"the rook stays on f1 and on d1", "3rkr2/pppppppp/8/8/8/8/PPPPPPPP/3RKR2 w FDfd - 0 1",
     {{"e1f1", "---R-RK-"}, {"e1d1", "--KR-R--"}}},
    {"king and rook swap squares long; short, the king passes the rook's", "2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2RKR3 w ECec - 0 1",
     {{"d1c1", "--KRR---"}, {"d1e1", "--R--RK-"}}},
    {"king and rook swap squares short", "r4kr1/pppppppp/8/8/8/8/PPPPPPPP/R4KR1 w GAga - 0 1",
     {{"f1g1", "R----RK-"}, {"f1a1", "--KR--R-"}}},
    {"the rook lands where the king stood", "rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w HAha - 0 1",
     {{"b1a1", "--KR---R"}, {"b1h1", "R----RK-"}}},
    {"the king lands where the rook stood", "r3k1r1/pppppppp/8/8/8/8/PPPPPPPP/R3K1R1 w GAga - 0 1",
     {{"e1g1", "R----RK-"}, {"e1a1", "--KR--R-"}}},
    {"a knight on f3 attacks e1, which short castling passes", "r1k4r/8/8/8/8/5n2/8/R1K4R w HAha - 0 1",
     {{"c1a1", "--KR---R"}}},
    {"no castling out of check", "1r2k1r1/8/8/8/1b6/8/8/1R2K1R1 w GBgb - 0 1", {}},
    // The black rook on a1 attacks c1 once the b1 rook has left it.
    {"no castling into a check the leaving rook opens", "1r3k2/8/8/8/8/8/8/rR3K2 w Bb - 0 1", {}},
    {"a rook without a right stands on the king's path", "rkr5/pppppppp/8/8/8/8/PPPPPPPP/5RKR b HFca - 0 1",
     {{"b8c8", "r----rk-"}}},
    {"pieces between king and rooks", "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1", {}},
};
// clang-format on

void PrintTo(const CastlingCase& c, std::ostream* out) { *out << c.title; }

// The home rank of the side that castled, files a to h.
std::string home_rank_text(int rank) {
    std::string text;
    for (int file = 0; file < 8; file++) {
        const int piece = game_board.position.board[file * 8 + rank];
        text += piece < PIECE_CODES ? PIECE_LETTERS[piece] : '?';
    }
    return text;
}

class Chess960Castling : public testing::TestWithParam<CastlingCase> {
protected:
    void TearDown() override { reset_engine(); }
};

TEST_P(Chess960Castling, LegalCastlingAndTheSquaresAfter) {
    const CastlingCase& c = GetParam();
    set_up(c.fen);
    std::vector<std::pair<std::string, std::string>> found;
    for (const Move move : helpers::legal_moves()) {
        if (!is_castling(move)) continue;
        const helpers::GameState before = helpers::GameState::capture();
        const int rank = rank_of(move_from(move));
        const std::string text = uci_text(move);
        game_board.make_move(move);
        found.emplace_back(text, home_rank_text(rank));
        EXPECT_EQ(game_board.kept_position_hash(), game_board.position_hash()) << text;
        EXPECT_EQ(game_board.position.castle_flags & (rank == 0 ? 3 : 12), 0) << text << ": both rights of the side go";
        // The game record finds the move from its frame.
        Move record[2] = {};
        EXPECT_EQ(game_board.game_moves(record), 1);
        EXPECT_EQ(record[0], move) << text;
        game_board.unmake_move();
        helpers::expect_same_state(before, text);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::pair<std::string, std::string>> expected = c.castlings;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Chess960Castling, testing::ValuesIn(CASTLING_CASES));

TEST_F(Chess960, TheRightsFilesAreInTheKeys) {
    set_up("rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w HBhb - 0 1");
    const uint32_t b_rooks = game_board.position_hash();
    EXPECT_EQ(game_board.kept_position_hash(), b_rooks);
    set_up("rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w HAha - 0 1");
    const uint32_t a_rooks = game_board.position_hash();
    set_up("rr4kr/pppppppp/8/8/8/8/PPPPPPPP/RR4KR w - - 0 1");
    const uint32_t no_rights = game_board.position_hash();
    EXPECT_NE(b_rooks, a_rooks);
    EXPECT_NE(a_rooks, no_rights);
    // Normal chess keeps its keys: the rights are no part of them.
    reset_engine("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    const uint32_t normal = game_board.position_hash();
    reset_engine("r3k2r/8/8/8/8/8/8/R3K2R w - - 0 1");
    EXPECT_EQ(game_board.position_hash(), normal);
}

TEST_F(Chess960, KeysFollowTheRightsThroughMoves) {
    set_up("r3k1r1/8/8/8/8/8/8/R3K1R1 w GAga - 0 1");
    for (const char* text : {"a1a2", "g8g7", "g1g2", "e8d8"}) {
        game_board.make_move(named(text));
        EXPECT_EQ(game_board.kept_position_hash(), game_board.position_hash()) << text;
        EXPECT_EQ(game_board.kept_wide_hash() & 0xFFFFFFFF, game_board.kept_position_hash()) << text;
    }
    EXPECT_EQ(game_board.position.castle_flags, 0);
    while (game_board.undo_top > 0) game_board.unmake_move();
    EXPECT_EQ(game_board.position.castle_flags, 15);
    EXPECT_EQ(game_board.kept_position_hash(), game_board.position_hash());
}

struct ParseCase {
    const char* text;
    const char* uci;  // the move found, as UCI writes it; "" for none
};

// King on f1 next to g1, rooks on a1 and h1.
constexpr char PARSE_FEN[] = "r4k1r/8/8/8/8/8/8/R4K1R w HAha - 0 1";
const ParseCase PARSE_CASES[] = {
    {"O-O", "f1h1"},   {"0-0", "f1h1"}, {"O-O-O", "f1a1"}, {"O-O-O+", "f1a1"},
    {"f1h1", "f1h1"},  // the king takes its own rook
    {"f1a1", "f1a1"},
    {"f1c1", "f1a1"},  // three files: no king step
    {"f1g1", "f1g1"},  // a king step, not castling
    {"f1e1", "f1e1"},  {"Kh1", ""},  {"Kxh1", ""},
};

TEST_F(Chess960, TypedCastlingInEveryForm) {
    for (const ParseCase& c : PARSE_CASES) {
        set_up(PARSE_FEN);
        int consumed = 0;
        const Move move = parse_move(game_board, game_stack, c.text, &consumed);
        EXPECT_EQ(move == NO_MOVE ? std::string() : uci_text(move), c.uci) << c.text;
    }
}

TEST_F(Chess960, CastlingInStandardNotationAndAtTheConsole) {
    set_up("1r4kr/8/8/8/8/8/8/1R4KR w HBhb - 0 1");
    const Move short_castling = named("O-O"), long_castling = named("O-O-O");
    EXPECT_EQ(uci_text(short_castling), "g1h1");
    EXPECT_EQ(uci_text(long_castling), "g1b1");
    EXPECT_EQ(san_text(short_castling), "O-O");
    EXPECT_EQ(san_text(long_castling), "O-O-O");
    EXPECT_EQ(printed_move(short_castling), "O-O");
    EXPECT_EQ(printed_move(long_castling), "O-O-O");
    // In normal chess every text stays as it was.
    reset_engine("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
    EXPECT_EQ(uci_text(named("O-O")), "e1g1");
    EXPECT_EQ(printed_move(named("O-O-O")), "e1c1");
    EXPECT_EQ(san_text(named("e1g1")), "O-O");
}

}  // namespace
