// The fixed direction and castling tables, the random generator, the hash
// keys drawn from it, the position hash and the hash history reset.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "board_helpers.h"
#include "position/position.h"
#include "shell/console.h"
#include "test_support.h"

using helpers::sq;

namespace {

// File and rank change of each direction bit, written out independently of
// the engine's own tables: bit 1 is one rank up, bit 4 one file right ...
struct Step {
    int bit, file_change, rank_change;
};
// The king's bits run clockwise from one rank up, so each doubling of the bit turns the step by 45
// degrees.
constexpr Step KING_STEPS[8] = {{1, 0, 1},    {2, 1, 1},    {4, 1, 0},   {8, 1, -1},
                                {16, 0, -1},  {32, -1, -1}, {64, -1, 0}, {128, -1, 1}};
// The knight's bits are not in clockwise order: 16 is the jump to the lower file and 32 to the
// higher one, and 64 goes up a rank where 128 goes down. Sorting the rows by angle would break
// every comparison with the engine's table.
constexpr Step KNIGHT_JUMPS[8] = {{1, -1, 2},  {2, 1, 2},    {4, 2, 1},   {8, 2, -1},
                                  {16, -1, -2}, {32, 1, -2}, {64, -2, 1}, {128, -2, -1}};

// Squares count up the files: a1 is 0, a8 is 7, h1 is 56, so the quotient by 8 is the file and the
// remainder the rank. File and rank are tested apart, because a bare square offset would wrap from
// rank 8 of one file to rank 1 of the next. For a1 the king keeps bits 1, 2 and 4, which gives 7.
int on_board_mask(int square, const Step (&steps)[8]) {
    int mask = 0;
    for (const Step& step : steps) {
        const int file = square / 8 + step.file_change, rank = square % 8 + step.rank_change;
        if (file >= 0 && file < 8 && rank >= 0 && rank < 8) mask |= step.bit;
    }
    return mask;
}

constexpr int64_t MODULUS = 2147483647;  // 2^31 - 1

// A state is below 2^31 and 16807 below 2^15, so the product stays under 2^46 and needs no split
// in 64 bits. That makes this a plain reference for next_random.
int64_t lehmer_step(int64_t state) { return state * 16807 % MODULUS; }

// Square and multiply: base holds the successive squares, and those at the set bits of exponent go
// into the result. Both factors are kept below 2^31, so no product overflows int64_t. An exponent
// of 0 gives 1.
int64_t power_mod(int64_t base, int exponent) {
    int64_t result = 1;
    for (base %= MODULUS; exponent > 0; exponent >>= 1) {
        if (exponent & 1) result = result * base % MODULUS;
        base = base * base % MODULUS;
    }
    return result;
}

// The 3,072 key bytes a fresh process draws from state 1.
std::vector<uint8_t> expected_key_bytes() {
    std::vector<uint8_t> bytes;
    int64_t state = 1;
    for (int i = 0; i < ZOBRIST_BYTES; i++) {
        state = lehmer_step(state);
        // Each byte costs one whole generator step and keeps only the low eight bits of the state.
        bytes.push_back(uint8_t(state & 0xFF));
    }
    return bytes;
}

// The hash recomputed from the expected key bytes.
uint32_t expected_hash(int side) {
    const std::vector<uint8_t> bytes = expected_key_bytes();
    uint32_t hash = 0;
    for (int s = 0; s < 64; s++) {
        const int piece = game_board.position.board[s];
        if (piece == EMPTY) continue;
        // Pieces count from 1, with 64 keys of 4 bytes each: piece 2 on square 0 starts at byte
        // 256. EMPTY has no keys and must be skipped before this.
        const uint8_t* b = bytes.data() + (piece - 1) * 256 + s * 4;
        hash ^= uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    // Side 0 is White, and its turn flips bit 0 of the finished XOR.
    return side == 0 ? hash ^ 1 : hash;
}

}  // namespace

TEST(DirectionTables, MasksFollowTheOnBoardRuleOnEverySquare) {
    reset_engine();
    for (int s = 0; s < 64; s++) {
        EXPECT_EQ(king_steps[s], on_board_mask(s, KING_STEPS)) << "king_steps at square " << s;
        EXPECT_EQ(knight_jumps[s], on_board_mask(s, KNIGHT_JUMPS)) << "knight_jumps at square " << s;
    }
}

// Values worked out by hand, so that a mistake shared by on_board_mask and the engine still shows.
// The king on h1 has up, left and up-left: 1 + 64 + 128 = 193. The knight on a2 has 2 + 4 + 8 =
// 14.
TEST(DirectionTables, StatedValues) {
    struct Case {
        const uint8_t* table;
        const char* name;
        const char* square;
        int value;
    };
    const Case cases[] = {
        {king_steps, "king_steps", "a1", 7},      {king_steps, "king_steps", "a8", 28},
        {king_steps, "king_steps", "h1", 193},    {king_steps, "king_steps", "h8", 112},
        {king_steps, "king_steps", "e4", 255},    {knight_jumps, "knight_jumps", "a1", 6},
        {knight_jumps, "knight_jumps", "a2", 14}, {knight_jumps, "knight_jumps", "a8", 40},
        {knight_jumps, "knight_jumps", "b1", 7},  {knight_jumps, "knight_jumps", "h8", 144},
        {knight_jumps, "knight_jumps", "e4", 255},
    };
    for (const Case& c : cases) EXPECT_EQ(c.table[sq(c.square)], c.value) << c.name << " at " << c.square;
    for (const char* corner : {"a1", "a8", "h1", "h8"}) {
        EXPECT_EQ(std::popcount(unsigned(king_steps[sq(corner)])), 3) << corner;
        EXPECT_EQ(std::popcount(unsigned(knight_jumps[sq(corner)])), 2) << corner;
    }
}

TEST(DirectionTables, EdgeSquaresHaveNoStepsOffTheBoard) {
    for (int s = 0; s < 64; s++) {
        if (file_of(s) == 7) {
            EXPECT_EQ(king_steps[s] & (2 | 4 | 8), 0) << "h-file square " << s;
        }
        if (file_of(s) == 0) {
            EXPECT_EQ(king_steps[s] & (32 | 64 | 128), 0) << "a-file square " << s;
        }
        if (rank_of(s) == 7) {
            EXPECT_EQ(king_steps[s] & (1 | 2 | 128), 0) << "rank 8 square " << s;
        }
        if (rank_of(s) == 0) {
            EXPECT_EQ(king_steps[s] & (8 | 16 | 32), 0) << "rank 1 square " << s;
        }
    }
}

TEST(DirectionTables, OffsetsAreIndexedByTheBitValueAndZeroElsewhere) {
    // The index is the bit value itself, up to 128, hence 129 entries. Only the eight powers of
    // two are filled; the loop below also checks that the entries between them are zero.
    std::vector<int> step(129, 0), jump(129, 0);
    for (const Step& s : KING_STEPS) step[s.bit] = s.file_change * 8 + s.rank_change;
    for (const Step& j : KNIGHT_JUMPS) jump[j.bit] = j.file_change * 8 + j.rank_change;
    // The tables as printed: +1 +9 +8 +7 -1 -9 -8 -7 and -6 +10 +17 +15 -10 +6 -15 -17.
    EXPECT_EQ(step[1], 1);
    EXPECT_EQ(step[128], -7);
    EXPECT_EQ(jump[1], -6);
    EXPECT_EQ(jump[4], 17);
    EXPECT_EQ(jump[128], -17);
    for (int i = 0; i <= 128; i++) {
        EXPECT_EQ(step_offset[i], step[i]) << "step_offset[" << i << "]";
        EXPECT_EQ(jump_offset[i], jump[i]) << "jump_offset[" << i << "]";
    }
}

// Each rook square carries one bit and each king square both bits of its side: e1 is 1 | 2 = 3, e8
// is 4 | 8 = 12.
TEST(DirectionTables, CastleMaskOnlyOnKingAndRookSquares) {
    for (int s = 0; s < 64; s++) {
        int expected = 0;
        if (s == sq("a1")) expected = 2;
        if (s == sq("e1")) expected = 3;
        if (s == sq("h1")) expected = 1;
        if (s == sq("a8")) expected = 8;
        if (s == sq("e8")) expected = 12;
        if (s == sq("h8")) expected = 4;
        EXPECT_EQ(castle_mask[s], expected) << "castle_mask at square " << s;
    }
}

TEST(RandomGenerator, FirstResultsFromStateOne) {
    reset_engine();
    random_state = 1;
    const int32_t expected[] = {16807, 282475249, 1622650073, 984943658};
    // The value returned is also the state kept for the next call, so both are compared.
    for (int32_t value : expected) {
        EXPECT_EQ(next_random(), value);
        EXPECT_EQ(random_state, value);
    }
}

// Schrage's split must give the exact product modulo 2^31 - 1 also where
// the parts are largest and where the intermediate result goes negative.
TEST(RandomGenerator, MatchesExactModularProduct) {
    reset_engine();
    // 127773 is the quotient of 2^31 - 1 by 16807, where Schrage's split changes its high part, so
    // its neighbours are tested too. The last state is -1 modulo 2^31 - 1 and must give 2147483647
    // - 16807 = 2147466840.
    const int64_t states[] = {1,         2,          127772,     127773,     127774,     16807,
                              1043618065, 1073741823, 1073741824, 2147483645, 2147483646};
    for (int64_t state : states) {
        random_state = int32_t(state);
        const int32_t result = next_random();
        EXPECT_EQ(result, lehmer_step(state)) << "from state " << state;
        EXPECT_GE(result, 1);
        EXPECT_LE(result, 2147483646);
    }
}

TEST(RandomGenerator, StartUpLeavesStateAfter3072Steps) {
    reset_engine();
    // Stepping n times from state 1 gives 16807^n, so this one power proves the number of draws: a
    // single draw more or less at start-up would change it.
    EXPECT_EQ(random_state, power_mod(16807, 3072));
}

TEST(HashKeys, DrawnFromTheGeneratorLowBytesFirst) {
    reset_engine();
    // The low bytes of the first four results are 167, 241, 217 and 42, which make the key
    // 0x2AD9F1A7.
    const uint32_t first_key = (16807 & 0xFF) | (282475249 & 0xFF) << 8 | (1622650073 & 0xFF) << 16 |
                               uint32_t(984943658 & 0xFF) << 24;
    EXPECT_EQ(zobrist_key(WHITE_KING, sq("a1")), first_key);

    const std::vector<uint8_t> bytes = expected_key_bytes();
    for (int i = 0; i < ZOBRIST_BYTES; i++) EXPECT_EQ(zobrist_keys[i], bytes[i]) << "key byte " << i;
    // The last key: black pawn on h8, bytes 3068..3071.
    EXPECT_EQ(zobrist_key(BLACK_PAWN, sq("h8")),
              uint32_t(bytes[3068]) | uint32_t(bytes[3069]) << 8 | uint32_t(bytes[3070]) << 16 |
                  uint32_t(bytes[3071]) << 24);
    // Pieces are 256 bytes apart: the white queen on a1 starts at byte 256.
    EXPECT_EQ(zobrist_key(WHITE_QUEEN, sq("a1")) & 0xFF, bytes[256]);
}

TEST(PositionHash, XorOfKeysWithBitZeroForWhite) {
    // The empty board leaves only the side bit, so its hash must be 1. The second and last
    // positions have Black to move and cover the case without that bit.
    const char* fens[] = {
        START_FEN,
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
        "8/8/8/8/8/8/8/8 w - -",
        "K7/8/8/8/8/8/8/7k w - -",
    };
    for (const char* fen : fens) {
        reset_engine(fen);
        EXPECT_EQ(game_board.position_hash(), expected_hash(game_board.side_to_move())) << fen;
    }
}

TEST(PositionHash, SideToMoveChangesBitZeroAlone) {
    reset_engine("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    const uint32_t white = game_board.position_hash();
    // The side to move follows from ply, so setting it to 1 hands the turn to Black without
    // touching a piece.
    game_board.ply = 1;
    const uint32_t black = game_board.position_hash();
    EXPECT_EQ(white ^ black, 1u);
    EXPECT_EQ(white & 1, (black & 1) ^ 1);
}

TEST(PositionHash, CastlingRightsAndEnPassantAreNotHashed) {
    const char* placement = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w ";
    reset_engine((std::string(placement) + "KQkq e6 0 2").c_str());
    // The stored square is that of the pawn that has just advanced, e5, not the e6 of the FEN.
    // These two checks make sure the first hash really comes from a position with en passant and
    // all four rights.
    ASSERT_EQ(game_board.position.ep_square, sq("e5"));
    ASSERT_EQ(game_board.position.castle_flags, 15);
    const uint32_t with_rights = game_board.position_hash();
    for (const char* rest : {"- -", "Kq -", "- e6"}) {
        reset_engine((std::string(placement) + rest).c_str());
        EXPECT_EQ(game_board.position_hash(), with_rights) << rest;
    }
}

TEST(PositionHash, SetUpStoresTheHashAtTheCurrentPly) {
    reset_engine();
    EXPECT_EQ(game_board.hash_history[0], game_board.position_hash());
    reset_engine("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    // A position with Black to move starts at ply 1, so its hash goes into slot 1 and not slot 0.
    EXPECT_EQ(game_board.ply, 1);
    EXPECT_EQ(game_board.hash_history[1], game_board.position_hash());
}

// `white` and `black` set ply and call reset_stacks: the stacks are emptied
// and the hash of the board with the new side to move is recorded.
TEST(ResetStacks, WhiteAndBlackRecordTheHashForTheNewSide) {
    reset_engine();
    const uint32_t start_white = game_board.hash_history[0];
    // Four knight moves bring the start position back at ply 4, with frames
    // on the undo stack.
    for (const char* move : {"g1f3", "g8f6", "f3g1", "f6g8"}) game_board.make_move(helpers::mv(move));
    ASSERT_EQ(game_board.ply, 4);
    // Each of these quiet moves leaves five entries on the undo stack, 4 * 5 = 20.
    ASSERT_EQ(game_board.undo_top, 20);
    // Wrong values go into both slots, and move_top is made nonzero, so that the checks below pass
    // only if the commands really write the hash and empty the stacks.
    game_board.hash_history[0] = game_board.hash_history[1] = 0xDEADBEEF;
    game_stack.move_top = 7;

    cmd_white("white");
    EXPECT_EQ(game_board.ply, 0);
    EXPECT_EQ(game_board.undo_top, 0);
    EXPECT_EQ(game_stack.move_top, 0);
    EXPECT_EQ(game_board.hash_history[0], start_white);
    EXPECT_EQ(game_board.hash_history[0], expected_hash(0));

    cmd_black("black");
    EXPECT_EQ(game_board.ply, 1);
    // The pieces stand as at the start, so only the side bit differs from the hash for White. Slot
    // 0 must keep what the white command stored.
    EXPECT_EQ(game_board.hash_history[1], start_white ^ 1);
    EXPECT_EQ(game_board.hash_history[0], start_white);
}
