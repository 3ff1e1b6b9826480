// The .bin opening book: the keys of the published test positions, reading
// entries written here by a small writer, turning their moves into the
// engine's, the choice in proportion to the weights, and the files that
// are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "book/polyglot.h"
#include "polyglot_writer.h"
#include "shell/settings.h"
#include "shell/strength.h"
#include "test_support.h"

namespace {

constexpr uint64_t START_KEY = 0x463b96181691fc9cULL;

// A fresh directory holding book.bin with the given bytes while the object
// lives.
class BookFile {
public:
    explicit BookFile(const std::string& bytes) {
        char name[] = "/tmp/ostrel-polyglot-XXXXXX";
        dir_ = mkdtemp(name);
        std::FILE* file = std::fopen(path().c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file == nullptr) return;
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    ~BookFile() {
        std::remove(path().c_str());
        rmdir(dir_.c_str());
    }
    std::string dir() const { return dir_; }
    std::string path() const { return dir_ + "/book.bin"; }

private:
    std::string dir_;
};

class Polyglot : public testing::Test {
protected:
    void SetUp() override {
        reset_engine();
        polyglot_close();
    }
    void TearDown() override {
        polyglot_close();
        reset_engine();
    }
    // Loads the book, which must be accepted.
    void load(const BookFile& file) {
        char report[POLYGLOT_REPORT_SIZE] = "";
        ASSERT_TRUE(polyglot_load(file.path().c_str(), report)) << report;
    }
};

// ---------------------------------------------------------------------------
// Keys.

struct KeyCase {
    const char* moves;  // played from the start position
    const char* fen;    // the position they reach
    uint64_t key;
};

// The published test positions: en passant counts only where a pawn of the
// side to move stands beside the pawn that has just made a double step
// (after f7f5 and c2c4, not after e2e4 or d7d5); castling rights go with
// the king's and the rook's moves.
const KeyCase KEY_CASES[] = {
    {"", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0x463b96181691fc9cULL},
    {"e2e4", "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0x823c9b50fd114196ULL},
    {"e2e4 d7d5", "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2", 0x0756b94461c50fb0ULL},
    {"e2e4 d7d5 e4e5", "rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR b KQkq - 0 2", 0x662fafb965db29d4ULL},
    {"e2e4 d7d5 e4e5 f7f5", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 0x22a48b5a8e47ff78ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR b kq - 0 3", 0x652a607ca3f242c1ULL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", "rnbq1bnr/ppp1pkpp/8/3pPp2/8/8/PPPPKPPP/RNBQ1BNR w - - 0 4",
     0x00fdd303c946bdd9ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", "rnbqkbnr/p1pppppp/8/8/PpP4P/8/1P1PPPP1/RNBQKBNR b KQkq c3 0 3",
     0x3c8123ea7b067637ULL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", "rnbqkbnr/p1pppppp/8/8/P6P/R1p5/1P1PPPP1/1NBQKBNR b Kkq - 0 4",
     0x5c3f9b829b279560ULL},
};

TEST_F(Polyglot, KeysOfThePublishedPositions) {
    for (const KeyCase& c : KEY_CASES) {
        SCOPED_TRACE(c.moves);
        reset_engine();
        std::istringstream moves(c.moves);
        for (std::string move; moves >> move;) game_board.make_move(named(move.c_str()));
        EXPECT_EQ(polyglot_key(game_board), c.key) << "played";
        const Position played = game_board.position;
        reset_engine(c.fen);
        EXPECT_EQ(polyglot_key(game_board), c.key) << "set up";
        EXPECT_EQ(std::memcmp(played.board, game_board.position.board, sizeof played.board), 0);
    }
}

// What the en passant field of a FEN gives, against the same FEN without
// it: nothing without a pawn beside, the file's number with one, even one
// pinned so that it may not take.
TEST_F(Polyglot, EnPassantCountsAPawnBesideEvenAPinnedOne) {
    struct Case {
        const char* fen;
        const char* without;
        bool counts;
    };
    const Case cases[] = {
        {"4k3/8/8/4P3/8/8/8/4K3 b - e3", "4k3/8/8/4P3/8/8/8/4K3 b - -", false},
        {"4k3/8/8/8/3pP3/8/8/4K3 b - e3", "4k3/8/8/8/3pP3/8/8/4K3 b - -", true},
        {"4k3/8/8/8/4Pp2/8/8/4K3 b - e3", "4k3/8/8/8/4Pp2/8/8/4K3 b - -", true},
        {"4k3/8/8/8/p6P/8/8/4K3 b - h3", "4k3/8/8/8/p6P/8/8/4K3 b - -", false},  // a4 is not beside h4
        {"8/8/8/8/k2pP2R/8/8/4K3 b - e3", "8/8/8/8/k2pP2R/8/8/4K3 b - -", true},  // taking would expose the king
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        reset_engine(c.without);
        const uint64_t without = polyglot_key(game_board);
        reset_engine(c.fen);
        const uint64_t file_key = polyglot_key(game_board) ^ without;
        EXPECT_EQ(file_key != 0, c.counts);
    }
}

// ---------------------------------------------------------------------------
// Moves.

struct MoveCase {
    const char* fen;
    const char* coordinates;
    int promotion;
    const char* expected;  // the engine's move in the text parse_move reads; nullptr for none
};

const MoveCase MOVE_CASES[] = {
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1h1", 0, "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1a1", 0, "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8h8", 0, "O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8a8", 0, "O-O-O"},
    {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", "e1h1", 0, nullptr},  // the right is gone
    {"4k3/8/8/8/8/8/3K4/4R3 w - -", "e1h1", 0, "Rh1"},        // no king on e1: a rook move
    {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8", 4, "a8=Q"},
    {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8", 3, "a8=R"},
    {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8", 2, "a8=B"},
    {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "a7b8", 1, "axb8=N"},
    {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8", 0, nullptr},  // a promotion needs its piece
    {"1n2k3/P7/8/8/8/8/8/4K3 w - -", "a7a8", 5, nullptr},
    {"4k3/8/8/8/8/8/8/4K3 w - -", "a1a1", 0, nullptr},
    {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", 0, "exd6"},
    {"4k3/8/8/8/3p4/8/4P3/4K3 w - -", "e2e4", 0, "e4"},  // a double step d4 may take
    {"4k3/8/8/8/8/8/4P3/4K3 w - -", "e2e4", 0, "e4"},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e2e5", 0, nullptr},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", "e7e5", 0, nullptr},  // not the side to move
    {"4k3/4r3/8/8/8/8/4B3/4K3 w - -", "e2d3", 0, nullptr},                       // pinned
};

TEST_F(Polyglot, EntryMovesBecomeTheEnginesLegalMoves) {
    for (const MoveCase& c : MOVE_CASES) {
        SCOPED_TRACE(testing::Message() << c.fen << " " << c.coordinates << " promotion " << c.promotion);
        reset_engine(c.fen);
        const Move expected = c.expected == nullptr ? NO_MOVE : named(c.expected);
        const Position before = game_board.position;
        EXPECT_EQ(polyglot_move(game_board, game_stack, encoded(c.coordinates, c.promotion)), expected);
        EXPECT_EQ(std::memcmp(&before, &game_board.position, sizeof game_board.position), 0);
        EXPECT_EQ(game_stack.move_top, 0);
    }
}

// ---------------------------------------------------------------------------
// Loading.

TEST_F(Polyglot, LoadDecodesEveryFieldHighestByteFirst) {
    const std::vector<WrittenEntry> entries = {
        {0x0102030405060708ULL, 0x1234, 0xFFFE, 0xA1B2C3D4},
        {START_KEY, encoded("e2e4"), 7, 0},
        {START_KEY, encoded("d2d4"), 3, 1},
        {0xF000000000000001ULL, 0x0001, 1, 0},
    };
    BookFile file(book_bytes(entries));
    char report[POLYGLOT_REPORT_SIZE] = "untouched";
    ASSERT_TRUE(polyglot_load(file.path().c_str(), report));
    EXPECT_STREQ(report, "untouched");
    ASSERT_EQ(polyglot_count, 4);
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(polyglot_entries[i].key, entries[i].key);
        EXPECT_EQ(polyglot_entries[i].move, entries[i].move);
        EXPECT_EQ(polyglot_entries[i].weight, entries[i].weight);
        EXPECT_EQ(polyglot_entries[i].learn, entries[i].learn);
    }
}

// Each refused file names its path and the reason in one line, and leaves
// no book, even where one was loaded before.
TEST_F(Polyglot, RefusedFilesAreReportedAndLeaveNoBook) {
    const std::string good = sorted_book({{START_KEY, encoded("e2e4"), 1}, {START_KEY + 1, encoded("d2d4"), 1},
                                          {START_KEY + 2, encoded("c2c4"), 1}});
    const std::string unsorted = book_bytes({{START_KEY, encoded("e2e4"), 1}, {START_KEY - 1, encoded("d2d4"), 1}});
    struct Case {
        const char* title;
        std::string bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"corrupt", "this is no opening book\n", "size 24 bytes is not a multiple of 16"},
        {"truncated", good.substr(0, 40), "size 40 bytes is not a multiple of 16"},
        {"unsorted", unsorted, "not sorted by key (entry 1 has a lower key than entry 0)"},
        {"empty", "", "empty, no book entries"},
    };
    BookFile previous(good);
    const auto expect_refused = [&](const std::string& path, const std::string& reason) {
        load(previous);
        char report[POLYGLOT_REPORT_SIZE] = "";
        EXPECT_FALSE(polyglot_load(path.c_str(), report));
        EXPECT_EQ(std::string(report), path + ": " + reason);
        EXPECT_EQ(polyglot_count, 0);
        EXPECT_EQ(polyglot_entries, nullptr);
        EXPECT_EQ(output_of([] { EXPECT_EQ(polyglot_probe(game_board, game_stack), NO_MOVE); }), "");
        EXPECT_FALSE(polyglot_has_move(game_board, game_stack));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        BookFile file(c.bytes);
        expect_refused(file.path(), c.reason);
    }
    {
        SCOPED_TRACE("missing");
        expect_refused("/nonexistent-ostrel-dir/book.bin", "No such file or directory");
    }
    {
        SCOPED_TRACE("directory");
        expect_refused(previous.dir(), "Is a directory");
    }
}

// ---------------------------------------------------------------------------
// Probing.

// The generator's state after n steps from state, by its definition
// 16807 * s mod (2^31 - 1).
int32_t steps_from(int32_t state, int n) {
    int64_t s = state;
    for (int i = 0; i < n; i++) s = s * 16807 % 2147483647;
    return int32_t(s);
}

// The start position's entries among others before and after its key: an
// illegal move and a move of weight 0 among three candidates.
std::string start_book() {
    return sorted_book({
        {START_KEY - 1, encoded("a2a3"), 90},
        {START_KEY, encoded("e2e4"), 50},
        {START_KEY, encoded("e2e5"), 40},  // not legal
        {START_KEY, encoded("d2d4"), 30},
        {START_KEY, encoded("c2c4"), 0},  // never to be played
        {START_KEY, encoded("g1f3"), 20},
        {START_KEY + 1, encoded("h2h3"), 90},
    });
}

// Over 10,000 draws from a fixed seed, the counts of e4, d4 and Nf3 stay
// within a chi-square of 25 of the weights 50 : 30 : 20 (two degrees of
// freedom: a larger value has a chance below 1 in 250,000); c4 and the
// illegal e2e5 never come.
TEST_F(Polyglot, ProbeChoosesInProportionToTheWeights) {
    BookFile file(start_book());
    load(file);
    const Move e4 = named("e4"), d4 = named("d4"), nf3 = named("Nf3");
    constexpr int DRAWS = 10000;
    int e4_count = 0, d4_count = 0, nf3_count = 0, other = 0;
    random_state = 20240601;
    testing::internal::CaptureStdout();
    for (int i = 0; i < DRAWS; i++) {
        const int32_t state = random_state;
        const Move move = polyglot_probe(game_board, game_stack);
        ASSERT_EQ(random_state, steps_from(state, 3)) << "one number per candidate";
        e4_count += move == e4;
        d4_count += move == d4;
        nf3_count += move == nf3;
        other += move != e4 && move != d4 && move != nf3;
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(other, 0);
    std::string line = "book: (50)e4, (30)d4, (20)Nf3\n", expected;
    for (int i = 0; i < DRAWS; i++) expected += line;
    EXPECT_TRUE(printed == expected) << printed.substr(0, 200);

    const double counts[] = {double(e4_count), double(d4_count), double(nf3_count)};
    const double shares[] = {0.5, 0.3, 0.2};
    double chi_square = 0;
    for (int i = 0; i < 3; i++) {
        const double wanted = DRAWS * shares[i];
        chi_square += (counts[i] - wanted) * (counts[i] - wanted) / wanted;
    }
    EXPECT_LT(chi_square, 25.0) << e4_count << " e4, " << d4_count << " d4, " << nf3_count << " Nf3";

    EXPECT_EQ(game_board.ply, 0);
    EXPECT_EQ(game_board.undo_top, 0);
    EXPECT_EQ(game_stack.move_top, 0);
}

// Without a candidate the probe prints an empty line, like the text book;
// with no book, or in Knightmate (whose start position has the same key),
// it is silent and draws nothing.
TEST_F(Polyglot, ProbeWithoutACandidate) {
    struct Case {
        const char* title;
        std::string bytes;  // empty: no book loaded
        int knightmate;
        const char* printed;
    };
    const Case cases[] = {
        {"no book", "", 0, ""},
        {"only other positions", sorted_book({{START_KEY + 1, encoded("e2e4"), 5}}), 0, "\n"},
        {"only weight 0 and illegal moves",
         sorted_book({{START_KEY, encoded("e2e4"), 0}, {START_KEY, encoded("e2e5"), 9}}), 0, "\n"},
        {"Knightmate", start_book(), 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        reset_engine(START_FEN, c.knightmate);
        polyglot_close();
        BookFile file(c.bytes);
        if (!c.bytes.empty()) load(file);
        random_state = 5;
        EXPECT_FALSE(polyglot_has_move(game_board, game_stack));
        EXPECT_EQ(output_of([] { EXPECT_EQ(polyglot_probe(game_board, game_stack), NO_MOVE); }), c.printed);
        EXPECT_EQ(random_state, 5);
    }
    // The same book in normal chess.
    reset_engine();
    BookFile file(start_book());
    load(file);
    EXPECT_TRUE(polyglot_has_move(game_board, game_stack));
}

// The book keeps its own memory: clearing the search's tables, as the game
// driver does when it leaves the text book, leaves the .bin book in place.
TEST_F(Polyglot, BookOutlivesTheSearchTables) {
    BookFile file(start_book());
    load(file);
    clear_search_tables();
    EXPECT_EQ(polyglot_count, 7);
    EXPECT_TRUE(polyglot_has_move(game_board, game_stack));
}

}  // namespace

namespace {

// The text book of the start position: e4 seen twice, c4 once.
void set_start_text_book() {
    book_count = 0;
    for (const char* move : {"e4", "e4", "c4"}) slot_table[book_count++].book = {game_board.position_hash(), named(move), 1};
    book_merge();
}

// The level in force for the life of the object.
struct Level {
    explicit Level(int elo) { set_level(elo); }
    ~Level() { clear_level(); }
};

// What `bk`, a hint and a ponder move read: the candidates in the order the
// probe lists them, the likeliest first among equals, and no number drawn.
TEST_F(Polyglot, BooksListTheirMovesAndTheLikeliest) {
    EXPECT_EQ(likeliest_book_move(), NO_MOVE);
    EXPECT_EQ(output_of(print_book_moves), " no book moves\n\n");

    set_start_text_book();
    EXPECT_EQ(likeliest_book_move(), named("e4")) << "the text book without a .bin book";
    EXPECT_EQ(output_of(print_book_moves), " e4 2 (67%)\n c4 1 (33%)\n\n");

    BookFile file(start_book());
    load(file);
    random_state = 5;
    BookCandidate candidates[BOOK_CANDIDATE_LIMIT];
    ASSERT_EQ(polyglot_candidates(game_board, game_stack, candidates, BOOK_CANDIDATE_LIMIT), 3);
    EXPECT_EQ(candidates[1].move, named("d4"));
    EXPECT_EQ(candidates[1].weight, 30);
    EXPECT_EQ(polyglot_candidates(game_board, game_stack, candidates, 2), 2) << "the room given holds";
    EXPECT_EQ(likeliest_book_move(), named("e4"));
    EXPECT_EQ(output_of(print_book_moves), " e4 50 (50%)\n d4 30 (30%)\n Nf3 20 (20%)\n\n") << "the .bin book first";
    EXPECT_EQ(random_state, 5);
    EXPECT_EQ(game_board.ply, 0);
}

// A .bin book is played at every level; the text book from BOOK_LEVEL up.
TEST_F(Polyglot, EveryLevelPlaysTheBinBook) {
    const Move e4 = named("e4"), d4 = named("d4"), nf3 = named("Nf3"), c4 = named("c4");
    {
        Level level(STRENGTH_FLOOR);
        set_start_text_book();
        Move move = NO_MOVE;
        EXPECT_EQ(output_of([&] { move = game_book_move(); }), "") << "the text book is not asked";
        EXPECT_EQ(move, NO_MOVE);

        BookFile file(start_book());
        load(file);
        output_of([&] { move = game_book_move(); });
        EXPECT_TRUE(move == e4 || move == d4 || move == nf3);
    }
    polyglot_close();
    start_game_record();
    Level level(BOOK_LEVEL);
    set_start_text_book();
    Move move = NO_MOVE;
    output_of([&] { move = game_book_move(); });
    EXPECT_TRUE(move == e4 || move == c4);
}

}  // namespace
