// The shipped opening book: every line must be read to its end by the move
// reader, since reading stops silently at the first text that is no legal,
// unambiguous move, and the whole file must load into a usable book.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/line.h"
#include "test_support.h"

namespace {

const char* const BOOK_PATH = OSTREL_SOURCE_DIR "/book.txt";

std::string read_book_text() {
    std::ifstream file(BOOK_PATH, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> read_book_lines() {
    std::vector<std::string> lines;
    std::istringstream text(read_book_text());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

bool only_white_space(const char* p) {
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) p++;
    return *p == '\0';
}

TEST(BookFile, LinesFitTheLineReaderAndEndWithANewline) {
    const std::string text = read_book_text();
    ASSERT_FALSE(text.empty()) << BOOK_PATH << " is missing or empty";
    // The line reader may drop a last line that has no line end.
    EXPECT_EQ(text.back(), '\n');

    const std::vector<std::string> lines = read_book_lines();
    for (size_t i = 0; i < lines.size(); i++) {
        // Longer lines are cut by the reader, losing their last moves.
        EXPECT_LE(lines[i].size(), size_t(LINE_LIMIT)) << "line " << i + 1 << ": " << lines[i];
        EXPECT_EQ(lines[i].find('\r'), std::string::npos) << "line " << i + 1 << " has a carriage return";
    }
}

TEST(BookFile, EveryLineReadsToItsEnd) {
    const std::vector<std::string> lines = read_book_lines();
    ASSERT_FALSE(lines.empty());
    for (size_t i = 0; i < lines.size(); i++) {
        reset_engine();
        const char* p = lines[i].c_str();
        int moves = 0;
        for (;;) {
            int consumed = 0;
            const Move move = parse_move(game_board, game_stack, p, &consumed);
            if (move == NO_MOVE) break;
            p += consumed;
            game_board.make_move(move);
            moves++;
        }
        EXPECT_TRUE(only_white_space(p)) << "line " << i + 1 << " stops after " << moves << " moves at \"" << p
                                         << "\"";
        EXPECT_GT(moves, 0) << "line " << i + 1 << " holds no move";
    }
}

TEST(BookFile, LoadsAndOffersSeveralLegalFirstMoves) {
    reset_engine();
    book_load(BOOK_PATH);
    ASSERT_GT(book_count, 0);
    EXPECT_EQ(game_board.ply, 0);  // loading takes every line back

    // The records of the start position: several different first moves, all legal.
    const uint32_t start = game_board.position_hash();
    std::set<Move> first_moves;
    for (int i = 0; i < book_count; i++) {
        const BookEntry& entry = slot_table[i].book;
        if (entry.hash != start) continue;
        EXPECT_TRUE(is_legal_move(game_board, game_stack, entry.move)) << "record " << i;
        first_moves.insert(entry.move);
    }
    EXPECT_GE(first_moves.size(), 4u);

    const Move chosen = book_probe(game_board, game_stack);
    ASSERT_NE(chosen, NO_MOVE);
    EXPECT_TRUE(is_legal_move(game_board, game_stack, chosen));
    EXPECT_EQ(first_moves.count(chosen), 1u);

    // One step into the book the reply is found as well.
    game_board.make_move(chosen);
    const Move reply = book_probe(game_board, game_stack);
    ASSERT_NE(reply, NO_MOVE);
    EXPECT_TRUE(is_legal_move(game_board, game_stack, reply));
}

}  // namespace
