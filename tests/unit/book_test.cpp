// Reading, merging and probing the opening book: what the records hold
// after a load, how equal records merge, which candidates a probe lists and
// which one it picks for a given generator state.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "shell/console.h"
#include "shell/game.h"
#include "test_support.h"

namespace {

// A fresh directory holding book.txt with the given text; the working
// directory while the object lives.
class BookDirectory {
public:
    explicit BookDirectory(const std::string& text) {
        char name[] = "/tmp/ostrel-book-XXXXXX";
        dir_ = mkdtemp(name);
        std::ofstream(dir_ + "/book.txt") << text;
        char cwd[4096];
        old_cwd_ = getcwd(cwd, sizeof cwd);
        EXPECT_EQ(chdir(dir_.c_str()), 0);
    }
    ~BookDirectory() {
        EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
        std::remove((dir_ + "/book.txt").c_str());
        rmdir(dir_.c_str());
    }
    std::string path() const { return dir_ + "/book.txt"; }

private:
    std::string dir_, old_cwd_;
};

// The count of the record for the last of the moves, in the position the
// ones before it reach; 0 when there is none.
int count_of(const std::vector<const char*>& moves) {
    const int start = game_board.ply;
    for (size_t i = 0; i + 1 < moves.size(); i++) game_board.make_move(named(moves[i]));
    const uint32_t hash = game_board.position_hash();
    const Move move = named(moves.back());
    while (game_board.ply > start) game_board.unmake_move();
    for (int i = 0; i < book_count; i++)
        if (slot_table[i].book.hash == hash && slot_table[i].book.move == move) return slot_table[i].book.count;
    return 0;
}

// The generator's state after n steps from state, by its definition
// 16807 * s mod (2^31 - 1).
int32_t steps_from(int32_t state, int n) {
    int64_t s = state;
    for (int i = 0; i < n; i++) s = s * 16807 % 2147483647;
    return int32_t(s);
}

Move probe(std::string* printed) {
    Move move = NO_MOVE;
    testing::internal::CaptureStdout();
    move = book_probe(game_board, game_stack);
    *printed = testing::internal::GetCapturedStdout();
    return move;
}

class Book : public testing::Test {
protected:
    void SetUp() override { reset_engine(); }
    void TearDown() override {
        book_option = 0;
        book_enabled = 1;
        computer_side[0] = computer_side[1] = 0;
        reset_engine();
    }
};

constexpr char LINES[] =
    "e4 e5 Nf3\n"
    "e4 c5\n"
    "\n"
    "e4 e5 Nf3+\n"
    "1. d4 d5\n"
    "d4 Nf6 Ke2 c4\n"
    "   e2e4   c7c5\n";

TEST_F(Book, LoadRecordsEachLineUpToItsFirstBadMove) {
    BookDirectory dir(LINES);
    for (int i = 1; i < 16; i++) game_board.hash_history[i] = 0xC0DE0000u + i;
    const std::vector<uint32_t> hashes(game_board.hash_history, game_board.hash_history + HASH_HISTORY_SIZE);
    const Position before = game_board.position;

    EXPECT_EQ(output_of([] { book_load("book.txt"); }), "");

    // The move number starts no line; Ke2 is illegal and ends its line,
    // keeping d4 and Nf6 but not c4; the check mark is read and ignored.
    EXPECT_EQ(book_count, 6);
    EXPECT_EQ(count_of({"e4"}), 4);
    EXPECT_EQ(count_of({"d4"}), 1);
    EXPECT_EQ(count_of({"e4", "e5"}), 2);
    EXPECT_EQ(count_of({"e4", "c5"}), 2);
    EXPECT_EQ(count_of({"e4", "e5", "Nf3"}), 2);
    EXPECT_EQ(count_of({"d4", "Nf6"}), 1);
    EXPECT_EQ(count_of({"d4", "d5"}), 0);
    EXPECT_EQ(count_of({"d4", "Nf6", "c4"}), 0);

    for (int i = 1; i < book_count; i++) {
        const BookEntry &a = slot_table[i - 1].book, &b = slot_table[i].book;
        EXPECT_TRUE(a.hash < b.hash || (a.hash == b.hash && a.move < b.move)) << "records " << i - 1 << ", " << i;
    }
    // Loading plays every line from the start and takes it back.
    EXPECT_EQ(game_board.ply, 0);
    EXPECT_EQ(game_board.undo_top, 0);
    EXPECT_EQ(game_stack.move_top, 0);
    EXPECT_EQ(std::memcmp(&before, &game_board.position, sizeof game_board.position), 0);
    EXPECT_TRUE(hashes == std::vector<uint32_t>(game_board.hash_history, game_board.hash_history + HASH_HISTORY_SIZE));
}

TEST_F(Book, FileThatCannotBeOpenedLeavesNoBook) {
    {
        BookDirectory dir(LINES);
        book_load("book.txt");
        ASSERT_GT(book_count, 0);
    }
    EXPECT_EQ(output_of([] { book_load("/nonexistent-ostrel-dir/book.txt"); }),
              "/nonexistent-ostrel-dir/book.txt: No such file or directory\n");
    EXPECT_EQ(book_count, 0);
}

// Records are ordered by hash as unsigned numbers, then by move; equal
// records add their counts, which stop at 65,535 instead of wrapping.
TEST_F(Book, MergeSortsAndAddsCountsThatSaturate) {
    const BookEntry records[] = {
        {0xFFFFFFFFu, 100, 1}, {0x80000000u, 7, 2}, {1u, 300, 65000}, {0x80000000u, 5, 3},
        {1u, 300, 600},        {0x7FFFFFFFu, 9, 4}, {1u, 300, 1},     {0x80000000u, 7, 65535},
    };
    book_count = 0;
    for (const BookEntry& r : records) slot_table[book_count++].book = r;
    book_merge();
    const BookEntry expected[] = {
        {1u, 300, 65535}, {0x7FFFFFFFu, 9, 4}, {0x80000000u, 5, 3}, {0x80000000u, 7, 65535}, {0xFFFFFFFFu, 100, 1},
    };
    ASSERT_EQ(book_count, 5);
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(slot_table[i].book.hash, expected[i].hash);
        EXPECT_EQ(slot_table[i].book.move, expected[i].move);
        EXPECT_EQ(slot_table[i].book.count, expected[i].count);
    }
}

// (3)e4 and (1)d4 in the start position: e4, visited first, is chosen at
// first; d4 replaces it when 1 > r mod 4 for the second number drawn.
TEST_F(Book, ProbeChoosesInProportionToTheCounts) {
    BookDirectory dir("e4 e5\ne4 c5\ne4\nd4\n");
    book_load("book.txt");
    const Move e4 = named("e4"), d4 = named("d4");
    int chose_d4 = 0;
    for (int32_t state = 1; state <= 40; state++) {
        SCOPED_TRACE(state);
        random_state = state;
        std::string printed;
        const Move move = probe(&printed);
        EXPECT_EQ(printed, "book: (3)e4, (1)d4\n");
        const bool d4_wins = steps_from(state, 2) % 4 == 0;
        EXPECT_EQ(move, d4_wins ? d4 : e4);
        EXPECT_EQ(random_state, steps_from(state, 2)) << "one number per candidate";
        chose_d4 += d4_wins;
    }
    EXPECT_GT(chose_d4, 0);
    EXPECT_LT(chose_d4, 40);
}

// Only legal records are listed and drawn for; a position whose records
// are all illegal is out of book.
TEST_F(Book, ProbeSkipsRecordsThatAreNotLegalHere) {
    const uint32_t start = game_board.position_hash();
    const Move e2e5 = make_plain(4 * 8 + 1, 4 * 8 + 4);  // above e4 in code order
    const Move a1a3 = make_plain(0, 2);
    const auto book_of = [start](const std::vector<Move>& moves) {
        book_count = 0;
        for (Move m : moves) slot_table[book_count++].book = {start, m, 1};
        book_merge();
        random_state = 5;
    };
    std::string printed;

    book_of({e2e5, named("e4"), named("d4")});
    const Move second_wins = steps_from(5, 2) % 2 == 0 ? named("d4") : named("e4");
    EXPECT_EQ(probe(&printed), second_wins);
    EXPECT_EQ(printed, "book: (1)e4, (1)d4\n");
    EXPECT_EQ(random_state, steps_from(5, 2)) << "no number drawn for the illegal record";

    book_of({a1a3, named("Nf3")});
    EXPECT_EQ(probe(&printed), named("Nf3"));
    EXPECT_EQ(printed, "book: (1)Nf3\n");
    EXPECT_EQ(random_state, steps_from(5, 1));

    book_of({e2e5, a1a3});
    EXPECT_EQ(probe(&printed), NO_MOVE);
    EXPECT_EQ(printed, "\n");
    EXPECT_EQ(random_state, 5);
    EXPECT_EQ(book_count, 2) << "the probe itself drops nothing";
}

// A record without weight (only a hand-made table can hold one) is passed
// over like an illegal one, so the running sum never divides by zero.
TEST_F(Book, ProbeSkipsRecordsWithoutWeight) {
    const uint32_t start = game_board.position_hash();
    book_count = 0;
    slot_table[book_count++].book = {start, named("e4"), 0};
    slot_table[book_count++].book = {start, named("d4"), 2};
    book_merge();
    random_state = 5;
    std::string printed;
    EXPECT_EQ(probe(&printed), named("d4"));
    EXPECT_EQ(printed, "book: (2)d4\n");
    EXPECT_EQ(random_state, steps_from(5, 1));

    for (int i = 0; i < book_count; i++) slot_table[i].book.count = 0;
    EXPECT_EQ(probe(&printed), NO_MOVE);
    EXPECT_EQ(printed, "\n");
}

TEST_F(Book, ProbeOutsideTheBook) {
    std::string printed;
    EXPECT_EQ(probe(&printed), NO_MOVE);
    EXPECT_EQ(printed, "") << "no book: nothing at all";

    BookDirectory dir("e4 e5\n");
    book_load("book.txt");
    game_board.make_move(named("d4"));
    EXPECT_EQ(probe(&printed), NO_MOVE);
    EXPECT_EQ(printed, "\n");
    EXPECT_EQ(book_count, 2);
}

// `new` reads book.txt only when the program has the book option and the
// variant allows a book; otherwise the old records and count stay, though
// the new keys no longer find them.
TEST_F(Book, NewLoadsTheBookWithOptionAndVariant) {
    BookDirectory dir("e4 e5\nd4 d5 c4\n");
    struct Case {
        int option, enabled;
        bool loads;
    };
    for (const Case& c : {Case{1, 1, true}, Case{0, 1, false}, Case{1, 0, false}, Case{0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << "option " << c.option << " enabled " << c.enabled);
        // A stale book of one record.
        book_count = 1;
        slot_table[0].book = {12345u, 67, 8};
        book_option = c.option;
        book_enabled = c.enabled;
        EXPECT_EQ(output_of([] { cmd_new("new"); }), "");
        if (c.loads) {
            EXPECT_EQ(book_count, 5);
            EXPECT_EQ(count_of({"e4"}), 1);
            EXPECT_EQ(count_of({"d4", "d5", "c4"}), 1);
        } else {
            EXPECT_EQ(book_count, 1);
            EXPECT_EQ(slot_table[0].book.hash, 12345u);
            EXPECT_EQ(slot_table[0].book.count, 8);
        }
    }
}

}  // namespace
