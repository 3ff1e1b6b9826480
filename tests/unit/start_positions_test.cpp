// The start positions of Chess960 by number: the numbers whose back ranks
// are known, the rules every one of the 960 keeps, and the FEN around it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "position/start_positions.h"

namespace {

std::string back_rank(int number) {
    char rank[BACK_RANK_TEXT_SIZE] = "unset";
    if (!write_back_rank(number, rank)) return "none";
    return rank;
}

TEST(StartPositions, KnownNumbers) {
    // The first ones of the numbered table, the normal start and the last.
    EXPECT_EQ(back_rank(0), "BBQNNRKR");
    EXPECT_EQ(back_rank(1), "BQNBNRKR");
    EXPECT_EQ(back_rank(2), "BQNNRBKR");
    EXPECT_EQ(back_rank(4), "QBBNNRKR");
    EXPECT_EQ(back_rank(NORMAL_START_NUMBER), "RNBQKBNR");
    EXPECT_EQ(back_rank(959), "RKRNNQBB");
}

TEST(StartPositions, EveryNumberGivesADifferentLegalStart) {
    std::set<std::string> seen;
    for (int number = 0; number < START_POSITION_COUNT; number++) {
        const std::string rank = back_rank(number);
        ASSERT_EQ(rank.size(), 8u) << number;
        std::multiset<char> pieces(rank.begin(), rank.end());
        EXPECT_EQ(pieces, (std::multiset<char>{'B', 'B', 'K', 'N', 'N', 'Q', 'R', 'R'})) << number << " " << rank;
        // Bishops on opposite colours: one on an even file, one on an odd one.
        const size_t first = rank.find('B'), second = rank.rfind('B');
        EXPECT_NE(first % 2, second % 2) << number << " " << rank;
        // The king between the rooks.
        EXPECT_LT(rank.find('R'), rank.find('K')) << number << " " << rank;
        EXPECT_GT(rank.rfind('R'), rank.find('K')) << number << " " << rank;
        seen.insert(rank);
    }
    EXPECT_EQ(seen.size(), size_t(START_POSITION_COUNT));
}

TEST(StartPositions, NumbersOutsideTheTableWriteNothing) {
    for (const int number : {-1, START_POSITION_COUNT, 100000, -2147483647 - 1}) {
        EXPECT_EQ(back_rank(number), "none") << number;
        char fen[START_FEN_TEXT_SIZE] = "unset";
        EXPECT_FALSE(write_start_fen(number, fen)) << number;
        EXPECT_STREQ(fen, "unset");
    }
}

TEST(StartPositions, FenMirrorsWhitesRankForBlack) {
    char fen[START_FEN_TEXT_SIZE];
    ASSERT_TRUE(write_start_fen(0, fen));
    EXPECT_STREQ(fen, "bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1");
    ASSERT_TRUE(write_start_fen(NORMAL_START_NUMBER, fen));
    EXPECT_STREQ(fen, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
}

}  // namespace
