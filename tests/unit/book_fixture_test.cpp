// The .bin books the transcripts play from, tests/fixtures/*.bin: each file
// holds exactly the book built here from its table, so that what the
// transcripts show can be read off the table. With OSTREL_WRITE_FIXTURES
// set in the environment the test writes the files instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "book/polyglot.h"
#include "polyglot_writer.h"
#include "test_support.h"

namespace {

// A move of the book: the moves from the start position to its position,
// the move, its weight.
struct BookLine {
    const char* before;  // coordinates, blank-separated; "" for the start
    const char* move;
    uint16_t weight;
};

// tiny.bin: 1. e4 (2) or d4 (1); after 1. e4 e5 (3) or c5 (1), then
// 2. Nf3 Nc6; after 1. d4 d5. Within a position the entries keep the
// table's order.
const BookLine TINY_BOOK[] = {
    {"", "e2e4", 2},
    {"", "d2d4", 1},
    {"e2e4", "e7e5", 3},
    {"e2e4", "c7c5", 1},
    {"e2e4 e7e5", "g1f3", 1},
    {"e2e4 e7e5 g1f3", "b8c6", 1},
    {"d2d4", "d7d5", 1},
};

// The key of the position the moves reach from the start position.
uint64_t key_after(const char* moves) {
    game_board.setup_fen(START_FEN);
    const char* p = moves;
    while (*p != '\0') {
        while (*p == ' ') p++;
        if (*p == '\0') break;
        int consumed = 0;
        const Move move = parse_move(game_board, game_stack, p, &consumed);
        EXPECT_NE(move, NO_MOVE) << p;
        if (move == NO_MOVE) break;
        game_board.make_move(move);
        p += consumed;
    }
    const uint64_t key = polyglot_key(game_board);
    while (game_board.ply > 0) game_board.unmake_move();
    return key;
}

std::vector<WrittenEntry> entries_of(const BookLine* lines, size_t count) {
    std::vector<WrittenEntry> entries;
    for (size_t i = 0; i < count; i++)
        entries.push_back({key_after(lines[i].before), encoded(lines[i].move), lines[i].weight});
    return entries;
}

std::string tiny_book() { return sorted_book(entries_of(TINY_BOOK, std::size(TINY_BOOK))); }

// The tiny book's entries with the first two swapped: refused as not
// sorted (its keys differ there).
std::string unsorted_book() {
    std::string bytes = tiny_book();
    return bytes.substr(16, 16) + bytes.substr(0, 16) + bytes.substr(32);
}

// Twenty bytes: one entry and four left over.
std::string short_book() { return tiny_book().substr(0, 20); }

std::string fixture_path(const char* name) { return std::string(OSTREL_SOURCE_DIR) + "/tests/fixtures/" + name; }

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(BookFixtures, AreTheBooksTheTablesBuild) {
    reset_engine();
    struct Fixture {
        const char* name;
        std::string bytes;
    };
    const Fixture fixtures[] = {
        {"tiny.bin", tiny_book()},
        {"unsorted.bin", unsorted_book()},
        {"short.bin", short_book()},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        if (std::getenv("OSTREL_WRITE_FIXTURES") != nullptr) {
            std::ofstream(fixture_path(f.name), std::ios::binary) << f.bytes;
            continue;
        }
        EXPECT_TRUE(read_bytes(fixture_path(f.name)) == f.bytes) << "run with OSTREL_WRITE_FIXTURES=1 to write it";
    }
    // What the transcripts count on: the tiny book loads, the others are
    // refused.
    char report[POLYGLOT_REPORT_SIZE] = "";
    EXPECT_TRUE(polyglot_load(fixture_path("tiny.bin").c_str(), report)) << report;
    EXPECT_EQ(polyglot_count, int(std::size(TINY_BOOK)));
    EXPECT_FALSE(polyglot_load(fixture_path("unsorted.bin").c_str(), report));
    EXPECT_FALSE(polyglot_load(fixture_path("short.bin").c_str(), report));
    polyglot_close();
}

}  // namespace
