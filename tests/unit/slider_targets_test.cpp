// The line tables' slider targets against the walk along the rays, for
// every square: over random occupied sets of every density, and over the
// positions of random games in normal chess and in Knightmate.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "board_helpers.h"
#include "position/bitboards.h"
#include "test_support.h"

namespace {

// What a rook and a bishop attack, walked ray by ray to the first occupied
// square.
Bitboard straight_targets_along_rays(int square, Bitboard occupied) {
    return ray_to_blocker<0>(square, occupied) | ray_to_blocker<2>(square, occupied) |
           ray_to_blocker<4>(square, occupied) | ray_to_blocker<6>(square, occupied);
}
Bitboard diagonal_targets_along_rays(int square, Bitboard occupied) {
    return ray_to_blocker<1>(square, occupied) | ray_to_blocker<3>(square, occupied) |
           ray_to_blocker<5>(square, occupied) | ray_to_blocker<7>(square, occupied);
}

// Both kinds of slider from every square among the occupied squares
// (whether the square itself is occupied or not).
void expect_rays_agree(Bitboard occupied, const std::string& context) {
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(straight_targets(s, occupied), straight_targets_along_rays(s, occupied))
            << context << ": rook on square " << s << ", occupied " << std::hex << occupied;
        EXPECT_EQ(diagonal_targets(s, occupied), diagonal_targets_along_rays(s, occupied))
            << context << ": bishop on square " << s << ", occupied " << std::hex << occupied;
        if (testing::Test::HasFailure()) return;
    }
}

TEST(SliderTargets, RandomOccupiedSetsOfEveryDensity) {
    expect_rays_agree(0, "empty board");
    expect_rays_agree(ALL_SQUARES, "full board");
    std::mt19937_64 random(20261226);
    // ANDs of several words leave few squares occupied, ORs many.
    for (int round = 0; round < 3000; round++) {
        const Bitboard a = random(), b = random(), c = random();
        for (const Bitboard occupied : {a & b & c, a & b, a, a | b, a | b | c}) {
            expect_rays_agree(occupied, "random round " + std::to_string(round));
            if (HasFailure()) return;
        }
    }
}

TEST(SliderTargets, PositionsOfRandomGamesInBothVariants) {
    std::mt19937 random(1805);
    for (const int variant_knightmate : {0, 1}) {
        for (int game = 0; game < 6; game++) {
            reset_engine(START_FEN, variant_knightmate);
            for (int ply = 0; ply < 160; ply++) {
                const std::string context = std::string(variant_knightmate ? "knightmate" : "normal") + " game " +
                                            std::to_string(game) + " ply " + std::to_string(ply);
                expect_rays_agree(~game_board.piece_sets.of[EMPTY][0], context);
                if (HasFailure()) return;
                const std::vector<Move> moves = helpers::legal_moves();
                if (moves.empty()) break;
                game_board.make_move(moves[random() % moves.size()]);
            }
        }
    }
}

}  // namespace
