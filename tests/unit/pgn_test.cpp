// The PGN reader and writer: tricky movetext read and written back, syntax
// errors with their lines, and real files from our match tools, XBoard and
// pychess read, written and read again to the same text, every move of
// their games legal.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "shell/annotate.h"
#include "shell/pgn.h"
#include "test_support.h"

namespace {

// The movetext the writer gives for the game of text: what follows the
// tags' empty line. Written again, the game reads back to the same text.
std::string movetext_of(const std::string& text) {
    const PgnFile file = read_pgn(text);
    EXPECT_TRUE(file.errors.empty()) << (file.errors.empty() ? "" : file.errors[0].message);
    if (file.games.empty()) return "<no game>";
    const std::string written = write_pgn(file.games[0]);
    const PgnFile again = read_pgn(written);
    EXPECT_EQ(again.games.size(), 1u);
    if (!again.games.empty()) {
        EXPECT_EQ(write_pgn(again.games[0]), written);
    }
    return written.substr(written.find("\n\n") + 2);
}

std::string file_text(const std::string& name) {
    std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/tests/fixtures/pgn/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

}  // namespace

TEST(PgnReader, TrickyMovetext) {
    struct Case {
        const char* label;
        const char* text;
        const char* movetext;  // as written back
    };
    const Case cases[] = {
        {"comments inside nested variations",
         "1. e4 (1. d4 {queen's pawn} d5 (1... Nf6 {Indian} 2. c4) 2. c4) e5 *",
         "1. e4 (1. d4 {queen's pawn} 1... d5 (1... Nf6 {Indian} 2. c4) 2. c4) 1... e5 *\n\n"},
        {"promotion with check, castling long with mate",
         "\n[FEN \"8/4P1k1/8/8/8/8/8/R3K2R w KQ - 0 1\"]\n\n1. e8=Q+ Kh6 2. O-O-O# 1-0",
         "1. e8=Q+ Kh6 2. O-O-O# 1-0\n\n"},
        {"a game from Black's move, written without a space",
         "\n[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]\n\n1...e5 2.Nf3 *",
         "1... e5 2. Nf3 *\n\n"},
        {"NAGs and the six suffixes",
         "1. e4! $1 e5? 2. Nf3!! Nc6?? 3. Bb5!? a6?! $255 *",
         "1. e4 $1 $1 e5 $2 2. Nf3 $3 Nc6 $4 3. Bb5 $5 a6 $6 $255 *\n\n"},
        {"escape lines are skipped, a % elsewhere is no escape",
         "% written by a test\n1. e4\n%e5 is not read\ne5 *",
         "1. e4 e5 *\n\n"},
        {"a comment to the end of the line",
         "1. e4 ; a } brace\ne5 *",
         "1. e4 ; a } brace\n1... e5 *\n\n"},
        {"a move number on one line and its move on the next",
         "10.\nd4 Nbd7 11. Nbd2 *",
         "1. d4 Nbd7 2. Nbd2 *\n\n"},
        {"a comment before the first move and one over two lines",
         "{opening}\n1. e4 {a long\nthought} e5 1/2-1/2",
         "{opening} 1. e4 {a long\nthought} 1... e5 1/2-1/2\n\n"},
        {"coordinate moves as our UCI match tool writes them",
         "e2e4 e7e5 g1f3\n",
         "1. e2e4 e7e5 2. g1f3 *\n\n"},
        {"a variation after a comment, a null move inside",
         "1. e4 e5 {fine} (1... c5 2. -- d6) 2. Nf3 *",
         "1. e4 e5 {fine} (1... c5 2. -- d6) 2. Nf3 *\n\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(movetext_of(std::string("[Event \"x\"]\n") + c.text), c.movetext);
    }
}

TEST(PgnReader, TagsAndGamesWithoutResults) {
    const PgnFile file = read_pgn(
        "\xEF\xBB\xBF[Event \"a \\\"quoted\\\" name\"]\n[Site \"back\\\\slash\"]\n\n1. e4\n\n"
        "[Event \"b\"]\n\n1. d4 d5 0-1\n");
    ASSERT_TRUE(file.errors.empty());
    ASSERT_EQ(file.games.size(), 2u);
    EXPECT_EQ(file.games[0].tag("Event"), "a \"quoted\" name");
    EXPECT_EQ(file.games[0].tag("Site"), "back\\slash");
    EXPECT_EQ(file.games[0].result, "*");
    EXPECT_EQ(file.games[1].first_line, 6);
    EXPECT_EQ(file.games[1].result, "0-1");
    EXPECT_EQ(write_pgn(file.games[0]),
              "[Event \"a \\\"quoted\\\" name\"]\n[Site \"back\\\\slash\"]\n\n1. e4 *\n\n");
}

TEST(PgnReader, SyntaxErrorsGiveTheirLineAndSkipOneGame) {
    struct Case {
        const char* label;
        const char* broken;  // the second game of three, from line 4
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"a variation not closed", "[Event \"2\"]\n\n1. e4 (1. d4 d5\n2. c4\n", 6, "variation not closed by ')'"},
        {"a ')' alone", "[Event \"2\"]\n\n1. e4 ) e5 *\n", 6, "')' without its '('"},
        {"a string not closed", "[Event \"2]\n\n1. e4 *\n", 4, "string not closed on its line"},
        {"a tag without its ']'", "[Event \"2\"\n[Site \"x\"]\n\n1. e4 *\n", 5, "the tag Event is not closed by ']'"},
        {"an unknown character", "[Event \"2\"]\n\n1. e4 & e5 *\n", 6, "unexpected character '&'"},
        {"a comment not closed", "[Event \"2\"]\n\n1. e4 {lost\ne5 *\n", 6,
         "comment not closed by '}' before the next tag section"},
        {"a NAG too large", "[Event \"2\"]\n\n1. e4 $256 *\n", 6, "NAG above $255"},
        {"an unknown move mark", "[Event \"2\"]\n\n1. e4 !!? *\n", 6, "unknown move mark '!!?'"},
        {"a variation before any move", "[Event \"2\"]\n\n(1. e4) *\n", 6, "a variation before any move"},
        {"a result inside a variation", "[Event \"2\"]\n\n1. e4 (1. d4 1-0) *\n", 6, "a result inside a variation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string text =
            std::string("[Event \"1\"]\n\n1. e4 *\n") + c.broken + "\n[Event \"3\"]\n\n1. d4 *\n";
        const PgnFile file = read_pgn(text);
        ASSERT_EQ(file.errors.size(), 1u);
        EXPECT_EQ(file.errors[0].line, c.line);
        EXPECT_EQ(file.errors[0].message, c.message);
        ASSERT_EQ(file.games.size(), 2u);
        EXPECT_EQ(file.games[0].tag("Event"), "1");
        EXPECT_EQ(file.games[1].tag("Event"), "3");
    }
}

TEST(PgnReader, RealFilesReadWriteAndPlay) {
    struct Case {
        const char* file;
        size_t games;
        const char* variant;
    };
    const Case cases[] = {
        {"xboard_match.pgn", 2, "normal"},      // tools/match.sh, Ostrel against Fairy-Max under XBoard
        {"xboard_knightmate.pgn", 1, "knightmate"},
        {"uci_match.txt", 2, "normal"},         // tools/uci_match.py, coordinate moves
        {"pychess_export.pgn", 3, "normal"},    // pychess's PGN saver: variations, NAGs, a FEN game
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        reset_engine();
        const PgnFile file = read_pgn(file_text(c.file));
        EXPECT_TRUE(file.errors.empty());
        ASSERT_EQ(file.games.size(), c.games);
        std::string written;
        for (const PgnGame& game : file.games) {
            EXPECT_FALSE(game.line.moves.empty());
            written += write_pgn(game);
            EXPECT_EQ(set_up_game(game), "");
            EXPECT_STREQ(variant_in_force(), c.variant);
            std::vector<Move> moves;
            EXPECT_EQ(play_game_moves(game, moves), "");
            EXPECT_EQ(moves.size(), game.line.moves.size());
        }
        std::string again;
        for (const PgnGame& game : read_pgn(written).games) again += write_pgn(game);
        EXPECT_EQ(again, written);
    }
    choose_variant(NORMAL_VARIANT);
}

TEST(PgnReader, LongAndHostileTextEndsCleanly) {
    // Deep variations, a long comment, stray bytes: errors or games, no crash.
    std::string deep = "1. e4 ";
    for (int i = 0; i < 100; i++) deep += "(1. d4 ";
    std::string closed = deep;
    for (int i = 0; i < 100; i++) closed += ")";
    EXPECT_EQ(read_pgn(closed + " *\n").games.size(), 1u);
    EXPECT_EQ(read_pgn(deep + "*\n").errors.size(), 1u);
    std::string deeper = "1. e4 ";
    for (int i = 0; i < 100000; i++) deeper += "(1. d4 ";
    const PgnFile too_deep = read_pgn(deeper + " *\n");
    ASSERT_EQ(too_deep.errors.size(), 1u);
    EXPECT_EQ(too_deep.errors[0].message, "variations nested deeper than 100");
    EXPECT_EQ(read_pgn(std::string("1. e4 {") + std::string(100000, 'x') + "} *").games.size(), 1u);
    EXPECT_EQ(read_pgn(std::string("\x01\xff[[[\"\"\"") + "\n").errors.size(), 1u);
    EXPECT_TRUE(read_pgn("").games.empty());
}
