// Under a GUI, Knightmate's king-stepping piece is M: GUIs send it in FENs
// and promotions and accept only that letter in the engine's promotions.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

// Checks one promotion's letter in both directions: printed_move captures what print_move writes
// to stdout, and the last test gives the spellings to parse_move. The letter depends on two
// globals, knightmate and xboard_mode, so each test sets the variant through reset_engine, then
// the mode, and puts xboard_mode back to 0 when done.
std::string printed_move(Move move) {
    testing::internal::CaptureStdout();
    print_move(game_board, move, move_notation());
    return testing::internal::GetCapturedStdout();
}

constexpr int A7 = 6;
// Promotion code 3 is the slot printed as M or N; A7A8_QUEEN leaves those bits 0, which means a
// queen.
constexpr Move A7A8_KNIGHT_CODE = SPECIAL_FLAG | 3 << PROMOTION_SHIFT | make_plain(A7, A8);
constexpr Move A7A8_QUEEN = SPECIAL_FLAG | make_plain(A7, A8);

struct LetterCase {
    int knightmate;
    int xboard;
    Move move;
    const char* text;
};

class GuiLetters : public testing::TestWithParam<LetterCase> {
protected:
    void TearDown() override { xboard_mode = 0; }
};

TEST_P(GuiLetters, PromotionLetterFollowsVariantAndMode) {
    const LetterCase& c = GetParam();
    reset_engine("4k3/P7/8/8/8/8/8/4K3 w - -", c.knightmate);
    xboard_mode = c.xboard;
    EXPECT_EQ(printed_move(c.move), c.text);
}

// M needs both flags: with either one off the same move prints N, and the queen's letter stays Q
// even with both on.
INSTANTIATE_TEST_SUITE_P(Cases, GuiLetters,
                         testing::Values(LetterCase{1, 1, A7A8_KNIGHT_CODE, "a7a8=M"},
                                         LetterCase{1, 0, A7A8_KNIGHT_CODE, "a7a8=N"},
                                         LetterCase{0, 1, A7A8_KNIGHT_CODE, "a7a8=N"},
                                         LetterCase{1, 1, A7A8_QUEEN, "a7a8=Q"}));

// What the engine writes under a GUI, it reads back.
TEST(GuiLetters, KnightmatePromotionsReadBackUnderAGui) {
    reset_engine("4k3/P7/8/8/8/8/8/4K3 w - -", 1);
    xboard_mode = 1;
    int consumed = 0;
    for (const char* text : {"a7a8=M", "a7a8m", "a7a8M", "a7a8n"})
        EXPECT_EQ(parse_move(game_board, game_stack, text, &consumed), A7A8_KNIGHT_CODE) << text;
    xboard_mode = 0;
    knightmate = 0;
    reset_engine("4k3/P7/8/8/8/8/8/4K3 w - -", 0);
    // Outside Knightmate the unknown suffix rejects the whole text; it does not fall back to a
    // queen promotion.
    EXPECT_EQ(parse_move(game_board, game_stack, "a7a8m", &consumed), NO_MOVE) << "no M outside Knightmate";
}

}  // namespace
