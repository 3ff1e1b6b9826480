// The move generator and the ordering keys it gives each entry: which
// moves are pushed, with which flags and keys, under which threshold, and
// the order a sorted list is taken in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "board_helpers.h"
#include "test_support.h"

using helpers::mv;
using helpers::name_of;
using helpers::promotion;
using helpers::sq;

namespace {

// The list as a caller takes it: sorted with qsort and the comparator, then
// read from the top down.
std::vector<MoveEntry> taken_order(uint16_t threshold = 0) {
    // Entries come back in the order they were pushed. The comparator sorts ascending by key and
    // then by move, so the reverse below puts the entry that is taken first at index 0.
    std::vector<MoveEntry> entries = helpers::generated_entries(threshold);
    std::qsort(entries.data(), entries.size(), sizeof(MoveEntry), compare_move_entries);
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// The entry for a move, or nullptr.
const MoveEntry* find_entry(const std::vector<MoveEntry>& entries, Move move) {
    // A linear search on the full move value, flag and promotion bits included, so a flagged
    // double step is not found by its plain form.
    for (const MoveEntry& entry : entries)
        if (entry.move == move) return &entry;
    return nullptr;
}

// Drops keys, order and repeats, so tests built on it check which moves exist and not how often or
// where they were pushed.
std::set<Move> move_set(const std::vector<MoveEntry>& entries) {
    std::set<Move> moves;
    for (const MoveEntry& entry : entries) moves.insert(entry.move);
    return moves;
}

TEST(Generator, StartPositionTakenInOrder) {
    reset_engine();
    const std::vector<MoveEntry> entries = taken_order();
    // With all keys equal, the larger move value is taken first. The start square weighs more than
    // the destination, which is why g2g3 precedes g1h3, and the file weighs more than the rank,
    // which is why g2g3 comes before f2f4.
    const char* expected[] = {"h2h4", "h2h3", "g2g4", "g2g3", "g1h3", "g1f3", "f2f4", "f2f3", "e2e4", "e2e3",
                              "d2d4", "d2d3", "c2c4", "c2c3", "b2b4", "b2b3", "b1c3", "b1a3", "a2a4", "a2a3"};
    // Has to be an ASSERT, because the loop indexes expected with the size of entries.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); i++) {
        EXPECT_EQ(entries[i].move, mv(expected[i])) << "entry " << i << " is " << name_of(entries[i].move);
        EXPECT_EQ(entries[i].key, QUIET_KEY) << expected[i];
    }
}

// The engine's own sort gives the one order the comparator defines.
// MovePicker gives the order of the comparator whether a list ends among
// the picked entries or goes on into the sorted rest: short and long lists
// (past the insertion sort's limit), keys shared by many entries, the
// entries shuffled first.
TEST(MovePicker, TakesTheComparatorsOrder) {
    MoveStack& moves = game_stack;
    // Each length runs on top of whatever the stack already holds, and the check after the loop
    // makes sure it hands that height on unchanged.
    for (const int length : {1, 2, 3, 4, 17, 70, 130}) {
        SCOPED_TRACE("length " + std::to_string(length));
        std::vector<MoveEntry> entries;
        // 37 is odd, so the moves are distinct for any i below 4096 and the comparator leaves no
        // ties. Only ten different keys occur, and some wrap at 16 bits: i = 0 gives move 6 with
        // key 65000, i = 1 gives move 43 with key 4000, and i = 3 gives 2000 + 65000 = 67000,
        // stored as 1464.
        for (int i = 0; i < length; i++)
            entries.push_back({Move((i * 37 + 5) % 4096 + 1), uint16_t((i * 7919) % 5 * 1000 + (i % 3 == 0 ? 65000 : 0))});
        std::vector<MoveEntry> expected = entries;
        std::qsort(expected.data(), expected.size(), sizeof(MoveEntry), compare_move_entries);
        std::reverse(expected.begin(), expected.end());
        const int base = moves.move_top;
        // The unsorted entries go in as a generator would push them, from base upwards. The picker
        // is given only base, so move_top has to mark the end of the list before the first next().
        std::copy(entries.begin(), entries.end(), moves.move_stack + base);
        moves.move_top = base + length;
        MovePicker picker(base);
        for (int i = 0; i < length; i++) {
            // Stops before next() is called on an empty list. Together with the check after the
            // loop it shows that the list lasts for exactly length calls and that taking the final
            // entry brings move_top back to base.
            ASSERT_GT(moves.move_top, base);
            EXPECT_EQ(picker.next(moves), expected[i].move) << "entry " << i;
        }
        EXPECT_EQ(moves.move_top, base);
    }
}

TEST(Generator, SortMovesMatchesTheComparator) {
    reset_engine("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    // The history table is indexed by the move without its special bits. The two counters give a
    // capture and a quiet move keys that differ from their base values, so the sort has more to
    // separate than the generator's own steps.
    game_stack.history_table[mv("e2a6") & PLAIN_INDEX_MASK] = 300;
    game_stack.history_table[mv("a2a3") & PLAIN_INDEX_MASK] = 7;
    for (uint16_t threshold : {uint16_t(0), CAPTURE_KEY}) {
        std::vector<MoveEntry> by_qsort = helpers::generated_entries(threshold);
        std::qsort(by_qsort.data(), by_qsort.size(), sizeof(MoveEntry), compare_move_entries);
        // The attack data has to be current before generation, because both the keys and the
        // castling moves depend on which squares the enemy attacks.
        game_board.compute_attacks();
        const int base = game_stack.move_top;
        generate_moves(game_board, game_stack, threshold);
        game_stack.sort_moves(base, game_stack.move_top);
        // Copied from the bottom up and compared with the qsort result without a reverse:
        // sort_moves leaves the list ascending, with the entry to take first at the top of the
        // stack.
        const std::vector<MoveEntry> by_engine(game_stack.move_stack + base, game_stack.move_stack + game_stack.move_top);
        // Drops the generated list, so the second threshold starts from the same base.
        game_stack.move_top = base;
        ASSERT_EQ(by_engine.size(), by_qsort.size());
        for (size_t i = 0; i < by_qsort.size(); i++) {
            EXPECT_EQ(by_engine[i].move, by_qsort[i].move) << "threshold " << threshold << " entry " << i;
            EXPECT_EQ(by_engine[i].key, by_qsort[i].key) << "threshold " << threshold << " entry " << i;
        }
    }
}

struct KeyCase {
    const char* title;
    const char* fen;
    Move move;
    int key;  // -1: the move is not generated
    // Zero refuses nothing, so cases that leave it out see all generated moves.
    uint16_t threshold = 0;
};

// clang-format off
const KeyCase KEY_CASES[] = {
    {"quiet move to a safe square", START_FEN, mv("g1f3"), 5120},
    {"queen steps onto a square a pawn attacks", "4k3/8/8/8/8/2p5/8/3QK3 w - -", mv("d1d2"), 512},
    {"queen takes a defended pawn", "4k3/8/2p5/3p4/8/8/8/3QK3 w - -", mv("d1d5"), 1536},
    {"pawn takes an undefended queen", "4k3/8/8/3q4/4P3/8/8/4K3 w - -", mv("e4d5"), 10240},
    {"pawn takes a defended queen", "4k3/8/2p5/3q4/4P3/8/8/4K3 w - -", mv("e4d5"), 9728},
    {"king takes a defended pawn: kings cost nothing", "4k3/8/8/8/8/4p3/3p4/4K3 w - -", mv("e1d2"), 6144},
    {"black knight takes an undefended rook", "4k3/8/8/8/3n4/8/2R5/4K3 b - -", mv("d4c2"), 5632 + 2560},
    {"black knight takes a defended rook", "4k3/8/8/8/3n4/8/2R5/3K4 b - -", mv("d4c2"), 5632 + 2560 - 1536},
    {"black rook takes a defended rook", "4k3/8/8/8/2r5/8/2R5/1K6 b - -", mv("c4c2"), 5632},
    {"en passant to a safe square", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", mv("e5d6", SPECIAL_FLAG), 5120},
    {"en passant to an attacked square", "1b2k3/8/8/3pP3/8/8/8/4K3 w - d6", mv("e5d6", SPECIAL_FLAG), 4608},
    {"castling onto an attacked square", "4k1r1/8/8/8/8/8/8/4K2R w K -", CASTLE_WHITE_SHORT, 5120},
    // Threshold 5632: captures worth at least the mover or on safe squares,
    // castling and promotions; never quiet moves or en passant.
    {"bishop takes an undefended knight", "4k3/8/8/8/8/2n5/8/B3K3 w - -", mv("a1c3"), 5632 + 1536, CAPTURE_KEY},
    {"queen takes a defended rook", "4k3/8/8/8/3p4/2r5/8/Q3K3 w - -", mv("a1c3"), -1, CAPTURE_KEY},
    {"queen takes a defended rook, all moves", "4k3/8/8/8/3p4/2r5/8/Q3K3 w - -", mv("a1c3"), 3584},
    {"queen takes an undefended rook", "4k3/8/8/8/8/2r5/8/Q3K3 w - -", mv("a1c3"), 5632 + 2560, CAPTURE_KEY},
    {"rook takes a defended rook", "4k3/8/8/8/2r5/8/2R5/1K6 b - -", mv("c4c2"), 5632, CAPTURE_KEY},
    {"quiet move", START_FEN, mv("g1f3"), -1, CAPTURE_KEY},
    {"pawn double step", START_FEN, mv("e2e4"), -1, CAPTURE_KEY},
    {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6", mv("e5d6", SPECIAL_FLAG), -1, CAPTURE_KEY},
    {"castling", "4k3/8/8/8/8/8/8/4K2R w K -", CASTLE_WHITE_SHORT, 5120, CAPTURE_KEY},
    {"quiet promotion", "4k3/P7/8/8/8/8/8/4K3 w - -", promotion("a7a8", 1), 5120, CAPTURE_KEY},
};
// clang-format on

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.title; }

class OrderingKey : public testing::TestWithParam<KeyCase> {};

// The expected keys follow one sum. A quiet move starts at 5120, a capture at 5632 plus the
// victim's value, and the mover's value is subtracted when the destination is attacked. The values
// are 512 for a pawn, 1536 for a knight, 2560 for a rook, 4608 for a queen and nothing for a king
// as mover. A queen taking a defended pawn gets 5632 + 512 - 4608 = 1536. En passant counts as
// quiet: 5120, or 4608 onto an attacked square.
TEST_P(OrderingKey, BaseKeyAndThreshold) {
    const KeyCase& c = GetParam();
    reset_engine(c.fen);
    const std::vector<MoveEntry> entries = helpers::generated_entries(c.threshold);
    // generate_moves leaves its threshold in the stack object, where it can still be read after
    // the list has been made.
    EXPECT_EQ(game_stack.key_threshold, c.threshold);
    const MoveEntry* entry = find_entry(entries, c.move);
    if (c.key < 0) {
        EXPECT_EQ(entry, nullptr) << c.title;
    } else {
        // An ASSERT, since the next line dereferences the pointer.
        ASSERT_NE(entry, nullptr) << c.title;
        EXPECT_EQ(entry->key, c.key) << c.title;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderingKey, testing::ValuesIn(KEY_CASES));

// The history counter is ORed into every key, special entries included.
TEST(Generator, HistoryCounterIsOredIntoTheKey) {
    // The base keys in these cases are multiples of 512, so a counter up to 511 fills free low
    // bits and the OR acts as an addition. The largest counter gives 5120 | 511 = 5631, one below
    // the 5632 at which captures start, so history alone does not lift a safe quiet move to that
    // level.
    reset_engine("r3k3/1P6/8/8/8/8/8/4K2R w K -");
    // Castling is looked up under the plain king move e1g1, so the flagged entry shares the
    // counter of the unflagged index.
    game_stack.history_table[mv("e1g1") & PLAIN_INDEX_MASK] = 37;
    game_stack.history_table[mv("b7a8") & PLAIN_INDEX_MASK] = 400;
    game_stack.history_table[mv("h1h5") & PLAIN_INDEX_MASK] = 511;
    const std::vector<MoveEntry> entries = helpers::generated_entries();
    EXPECT_EQ(find_entry(entries, CASTLE_WHITE_SHORT)->key, 5120 | 37);
    // All four selectors share the one counter of b7a8. The rook taken on a8 adds nothing: a
    // capturing promotion keeps the quiet base of 5120.
    for (int selector = 0; selector < 4; selector++)
        EXPECT_EQ(find_entry(entries, promotion("b7a8", selector))->key, 5120 | 400) << selector;
    EXPECT_EQ(find_entry(entries, mv("h1h5"))->key, 5120 | 511);
    // A neighbouring move of the same rook, checked to show that a counter reaches only its own
    // index.
    EXPECT_EQ(find_entry(entries, mv("h1h4"))->key, 5120);
}

// Four capture promotions and four quiet ones, all with the quiet key even
// though e8 is attacked and the threshold would refuse a quiet move; taken
// knight first, then bishop, rook and queen.
TEST(Generator, PromotionsAreSpecialEntriesTakenKnightFirst) {
    reset_engine("3r4/2n1P3/8/8/8/8/8/K6k w - -");
    // The second round passes a threshold above QUIET_KEY and still expects the same eight
    // entries, so promotions must bypass the threshold test.
    for (uint16_t threshold : {uint16_t(0), CAPTURE_KEY}) {
        std::vector<MoveEntry> pawn_entries;
        for (const MoveEntry& entry : taken_order(threshold))
            if (move_from(entry.move) == sq("e7")) pawn_entries.push_back(entry);
        // Selector 3 is the knight and 0 the queen. With equal keys the selector outweighs the
        // destination, so both knight promotions come before either bishop promotion, and within
        // one selector e8 precedes d8.
        const Move expected[] = {promotion("e7e8", 3), promotion("e7d8", 3), promotion("e7e8", 2),
                                 promotion("e7d8", 2), promotion("e7e8", 1), promotion("e7d8", 1),
                                 promotion("e7e8", 0), promotion("e7d8", 0)};
        ASSERT_EQ(pawn_entries.size(), std::size(expected)) << "threshold " << threshold;
        for (size_t i = 0; i < pawn_entries.size(); i++) {
            EXPECT_EQ(pawn_entries[i].move, expected[i]) << "threshold " << threshold << " entry " << i;
            EXPECT_EQ(pawn_entries[i].key, QUIET_KEY) << name_of(pawn_entries[i].move);
        }
    }
}

TEST(Generator, BlackPromotionsOnRankOne) {
    reset_engine("4k3/8/8/8/8/8/1p6/R3K3 b - -");
    const std::set<Move> moves = move_set(helpers::generated_entries());
    for (int selector = 0; selector < 4; selector++) {
        EXPECT_TRUE(moves.count(promotion("b2b1", selector))) << selector;
        EXPECT_TRUE(moves.count(promotion("b2a1", selector))) << selector;
    }
    // A pawn reaching the last rank must not also appear as a plain move, which is a different
    // value from the promotion with selector 0.
    EXPECT_FALSE(moves.count(mv("b2b1")));
}

// The mark of the transposition-table move lifts every entry with that plain
// index, all four promotions of one pawn move included, above the rest.
TEST(Generator, HashMoveMarkSortsAboveEverything) {
    reset_engine("4k3/1P6/8/3q4/4P3/8/8/4K3 w - -");
    // The mark goes through the same table as the history counters and reaches the key by the same
    // OR. That is why it covers all moves sharing the index and needs no separate comparison in
    // the generator.
    game_stack.history_table[mv("b7b8") & PLAIN_INDEX_MASK] = HASH_MOVE_MARK;
    std::vector<MoveEntry> entries = taken_order();
    // Guards the fixed indexes 0 to 4 below.
    ASSERT_GE(entries.size(), 5u);
    EXPECT_EQ(entries[0].move, promotion("b7b8", 3));
    EXPECT_EQ(entries[3].move, promotion("b7b8", 0));
    for (int i = 0; i < 4; i++) EXPECT_EQ(entries[i].key, HASH_MOVE_MARK | QUIET_KEY);
    // The best unmarked entry, the pawn taking the queen, comes next.
    EXPECT_EQ(entries[4].move, mv("e4d5"));
    // 5632 plus 4608 for the queen. Nothing defends d5, so the pawn's 512 is not subtracted.
    EXPECT_EQ(entries[4].key, 10240);
}

struct DoubleStepCase {
    const char* title;
    const char* fen;
    Move move;  // without the flag
    // Whether the move is expected with SPECIAL_FLAG set.
    bool flagged;
};

// What counts is an attack on the square passed over, by any enemy piece. The bishop on a7 reaches
// e3 and sets the flag though it cannot capture en passant, while the pawn on d5 attacks e4 but
// not e3 and leaves the move plain.
const DoubleStepCase DOUBLE_STEP_CASES[] = {
    {"nothing attacks e3", START_FEN, mv("e2e4"), false},
    {"an enemy pawn beside the destination", "4k3/8/8/8/3p4/8/4P3/4K3 w - -", mv("e2e4"), true},
    {"a bishop attacks e3", "4k3/b7/8/8/8/8/4P3/4K3 w - -", mv("e2e4"), true},
    {"an enemy pawn attacks e4 only", "4k3/8/8/3p4/8/8/4P3/4K3 w - -", mv("e2e4"), false},
    {"black: a white pawn beside the destination", "4k3/4p3/8/3P4/8/8/8/4K3 b - -", mv("e7e5"), true},
    {"black: nothing attacks e6", "4k3/4p3/8/8/8/8/8/4K3 b - -", mv("e7e5"), false},
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of its
// struct. Without it a failing case is shown as raw bytes instead of its title.
void PrintTo(const DoubleStepCase& c, std::ostream* os) { *os << c.title; }

class DoubleStep : public testing::TestWithParam<DoubleStepCase> {};

// Only a flagged double step opens an en passant chance when made.
TEST_P(DoubleStep, FlaggedOnlyWhenThePassedSquareIsAttacked) {
    const DoubleStepCase& c = GetParam();
    reset_engine(c.fen);
    const std::set<Move> moves = move_set(helpers::generated_entries());
    const Move expected = c.flagged ? Move(c.move | SPECIAL_FLAG) : c.move;
    ASSERT_TRUE(moves.count(expected)) << c.title;
    // The XOR flips the flag, which gives the other form of the same move. Exactly one of the two
    // may be in the list.
    EXPECT_FALSE(moves.count(Move(expected ^ SPECIAL_FLAG))) << c.title;
    game_board.make_move(expected);
    // The stored square is the destination of the pawn, e4 for e2e4, and not the square passed
    // over. Zero stands for no en passant chance.
    EXPECT_EQ(game_board.position.ep_square, c.flagged ? move_to(c.move) : 0) << c.title;
}

INSTANTIATE_TEST_SUITE_P(Cases, DoubleStep, testing::ValuesIn(DOUBLE_STEP_CASES));

TEST(Generator, StartPositionHasNoFlaggedEntry) {
    reset_engine();
    // Flagged entries are castling, promotions, en passant and double steps over an attacked
    // square, and the start position offers none of them.
    for (const MoveEntry& entry : helpers::generated_entries()) EXPECT_EQ(entry.move & SPECIAL_FLAG, 0);
}

struct CastlingCase {
    const char* title;
    const char* fen;
    std::vector<Move> generated;  // castling entries expected, in any order
    // Must be a subset of generated, because the test asks the legality test only about castling
    // moves it found in the list.
    std::vector<Move> illegal;    // those among them the legality test refuses
};

// The generator tests the king's own square and the one it crosses for attacks, and leaves the
// destination to is_illegal. With a rook on g8 the short castling is generated and then refused;
// with a rook on f8 it is not generated. On the long side b1 has to be empty for the rook to pass,
// but may be attacked, since the king does not cross it.
const CastlingCase CASTLING_CASES[] = {
    {"both sides free", "4k3/8/8/8/8/8/8/R3K2R w KQ -", {CASTLE_WHITE_SHORT, CASTLE_WHITE_LONG}, {}},
    {"black both sides free", "r3k2r/8/8/8/8/8/8/4K3 b kq -", {CASTLE_BLACK_SHORT, CASTLE_BLACK_LONG}, {}},
    {"no rights", "r3k2r/8/8/8/8/8/8/R3K2R w - -", {}, {}},
    {"only the long right", "r3k2r/8/8/8/8/8/8/R3K2R w Q -", {CASTLE_WHITE_LONG}, {}},
    {"in check", "4k3/4r3/8/8/8/8/8/R3K2R w KQ -", {}, {}},
    {"f1 attacked", "4kr2/8/8/8/8/8/8/R3K2R w KQ -", {CASTLE_WHITE_LONG}, {}},
    {"g1 attacked, f1 not", "4k1r1/8/8/8/8/8/8/R3K2R w KQ -", {CASTLE_WHITE_SHORT, CASTLE_WHITE_LONG},
     {CASTLE_WHITE_SHORT}},
    {"d1 attacked", "3rk3/8/8/8/8/8/8/R3K2R w KQ -", {CASTLE_WHITE_SHORT}, {}},
    {"c1 attacked, d1 not", "2r1k3/8/8/8/8/8/8/R3K2R w KQ -", {CASTLE_WHITE_SHORT, CASTLE_WHITE_LONG},
     {CASTLE_WHITE_LONG}},
    {"b1 attacked only", "1r2k3/8/8/8/8/8/8/R3K2R w KQ -", {CASTLE_WHITE_SHORT, CASTLE_WHITE_LONG}, {}},
    {"b1 occupied", "4k3/8/8/8/8/8/8/RN2K2R w KQ -", {CASTLE_WHITE_SHORT}, {}},
    {"g1 occupied", "4k3/8/8/8/8/8/8/R3K1NR w KQ -", {CASTLE_WHITE_LONG}, {}},
    {"black f8 attacked", "r3k2r/8/8/8/8/8/8/4KR2 b kq -", {CASTLE_BLACK_LONG}, {}},
    {"black in check", "r3k2r/8/8/8/8/8/8/4R1K1 b kq -", {}, {}},
    // The rights are trusted: no rook is looked for.
    {"rights without a rook", "4k3/8/8/8/8/8/8/4K3 w K -", {CASTLE_WHITE_SHORT}, {}},
};

void PrintTo(const CastlingCase& c, std::ostream* os) { *os << c.title; }

class Castling : public testing::TestWithParam<CastlingCase> {};

TEST_P(Castling, GeneratedOnlyThroughSafeEmptySquares) {
    const CastlingCase& c = GetParam();
    reset_engine(c.fen);
    std::set<Move> castling;
    // Castling is recognised by its four fixed values, which keeps plain king and rook moves out
    // of the comparison.
    for (Move move : helpers::generated_moves())
        if (move == CASTLE_WHITE_SHORT || move == CASTLE_WHITE_LONG || move == CASTLE_BLACK_SHORT ||
            move == CASTLE_BLACK_LONG)
            castling.insert(move);
    EXPECT_EQ(castling, std::set<Move>(c.generated.begin(), c.generated.end())) << c.title;
    for (Move move : castling) {
        const bool refused = std::find(c.illegal.begin(), c.illegal.end(), move) != c.illegal.end();
        // Asked before the move is made, on the position the list was generated from.
        EXPECT_EQ(is_illegal(game_board, move), refused ? 1 : 0) << c.title << " " << name_of(move);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Castling, testing::ValuesIn(CASTLING_CASES));

struct EnPassantCase {
    const char* title;
    const char* fen;
    std::vector<Move> captures;  // the flagged entries expected
};

// The extra pawn on the opposite edge in the first four cases is a trap for wrapped square
// arithmetic: with the target on a5, the pawn on h5 must not count as a neighbour.
const EnPassantCase EN_PASSANT_CASES[] = {
    {"a-file: only from b", "4k3/8/8/pP5P/8/8/8/4K3 w - a6", {mv("b5a6", SPECIAL_FLAG)}},
    {"h-file: only from g", "4k3/8/8/P5Pp/8/8/8/4K3 w - h6", {mv("g5h6", SPECIAL_FLAG)}},
    {"black a-file", "4k3/8/8/8/Pp5p/8/8/4K3 b - a3", {mv("b4a3", SPECIAL_FLAG)}},
    {"black h-file", "4k3/8/8/8/p5pP/8/8/4K3 b - h3", {mv("g4h3", SPECIAL_FLAG)}},
    {"from both sides", "4k3/8/8/2PpP3/8/8/8/4K3 w - d6", {mv("c5d6", SPECIAL_FLAG), mv("e5d6", SPECIAL_FLAG)}},
    {"no pawn beside", "4k3/8/8/3p4/8/8/8/4K3 w - d6", {}},
    // The square named must hold an enemy pawn with an empty square behind.
    {"no pawn on the square", "4k3/8/8/4P3/8/8/8/4K3 w - d6", {}},
    {"own pawn on the square", "4k3/8/8/3PP3/8/8/8/4K3 w - d6", {}},
    {"the square behind is occupied", "4k3/8/3n4/3pP3/8/8/8/4K3 w - d6", {}},
};

void PrintTo(const EnPassantCase& c, std::ostream* os) { *os << c.title; }

class EnPassant : public testing::TestWithParam<EnPassantCase> {};

TEST_P(EnPassant, OnlyFromTheNeighbouringFiles) {
    const EnPassantCase& c = GetParam();
    reset_engine(c.fen);
    std::set<Move> flagged;
    for (Move move : helpers::generated_moves()) {
        // The piece is read while the move is still unmade, since afterwards its start square is
        // empty.
        const int piece = game_board.position.board[move_from(move)];
        // Flagged pawn moves also include double steps and promotions. The change of file rules
        // out double steps, and no case has a pawn one step from promotion, so only en passant
        // captures remain.
        if ((move & SPECIAL_FLAG) && (piece == WHITE_PAWN || piece == BLACK_PAWN) &&
            file_of(move_from(move)) != file_of(move_to(move)))
            flagged.insert(move);
    }
    EXPECT_EQ(flagged, std::set<Move>(c.captures.begin(), c.captures.end())) << c.title;
    for (Move move : flagged) {
        game_board.make_move(move);
        // The side has already changed here. After a white capture such as b5a6 Black is to move,
        // side_to_move() is 1, and a white pawn must stand on a6.
        EXPECT_EQ(game_board.position.board[move_to(move)], game_board.side_to_move() == 1 ? WHITE_PAWN : BLACK_PAWN) << c.title;
        // Restores the position, so that in the case with captures from both sides the second one
        // is also made from the original board.
        game_board.unmake_move();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnPassant, testing::ValuesIn(EN_PASSANT_CASES));

// Knightmate: the royal piece jumps to d3 and f3, the king-steppers on b1
// and g1 are boxed in by their own pieces.
TEST(Generator, KnightmateStartPosition) {
    reset_engine(START_FEN, 1);
    const std::set<Move> moves = move_set(helpers::generated_entries());
    // The jumps to c2 and g2 are missing because White's own pawns stand there.
    std::set<Move> expected = {mv("e1d3"), mv("e1f3")};
    for (char file = 'a'; file <= 'h'; file++) {
        const std::string two = std::string(1, file) + "2" + file + "3";
        const std::string four = std::string(1, file) + "2" + file + "4";
        expected.insert(mv(two.c_str()));
        // Both pawn moves are expected without the flag, as no black piece attacks the third rank.
        expected.insert(mv(four.c_str()));
    }
    EXPECT_EQ(moves, expected);
    // Two jumps plus eight single and eight double pawn steps.
    EXPECT_EQ(moves.size(), 18u);
}

// The king-stepper steps, the royal piece jumps, also when they capture.
TEST(Generator, KnightmatePiecesMoveBySwappedRules) {
    // The black pawn on d3 attacks c2, yet e1c2 is expected among the moves: the generator does
    // not filter out moves that leave the royal piece attacked.
    reset_engine("4k3/8/8/8/8/3p4/8/1N2K3 w - -", 1);
    const std::set<Move> moves = move_set(helpers::generated_entries());
    // Steps of the b1 piece; jumps of the royal piece, d3 a capture.
    const std::set<Move> expected = {mv("b1a1"), mv("b1a2"), mv("b1b2"), mv("b1c2"), mv("b1c1"),
                                     mv("e1c2"), mv("e1g2"), mv("e1d3"), mv("e1f3")};
    EXPECT_EQ(moves, expected);
}

TEST(Generator, LeavesTheStackAboveTheBaseAndSetsTheThreshold) {
    reset_engine();
    game_board.compute_attacks();
    // Stands for lists already on the stack: generation has to start at entry 40 and leave those
    // below alone.
    game_stack.move_top = 40;
    // A sentinel directly below the base, where a write one entry too low would show. Its values
    // are checked after both calls.
    game_stack.move_stack[39] = {0x1234, 0x5678};
    generate_moves(game_board, game_stack, CAPTURE_KEY);
    EXPECT_EQ(game_stack.move_top, 40);  // no capture in the start position
    EXPECT_EQ(game_stack.key_threshold, CAPTURE_KEY);
    generate_moves(game_board, game_stack, 0);
    // The 20 moves of the start position on top of 40. The capture call before it pushed nothing,
    // so both calls began at the same base.
    EXPECT_EQ(game_stack.move_top, 60);
    EXPECT_EQ(game_stack.key_threshold, 0);
    EXPECT_EQ(game_stack.move_stack[39].move, 0x1234);
    EXPECT_EQ(game_stack.move_stack[39].key, 0x5678);
    // Empties the shared stack again, so the raised top and the sentinel do not carry over into
    // later tests.
    game_stack.move_top = 0;
}

TEST(CompareMoveEntries, KeyFirstUnsignedThenMoveDifference) {
    struct Case {
        MoveEntry a, b;
        int expected;
    };
    // The exact results are checked, not just their signs: 1 or -1 when the keys differ, the full
    // difference of the moves when they are equal. Read as signed 16-bit numbers, 0xC000 and
    // 0xD400 would be negative and sort below the quiet keys. Selector 0 minus selector 3 is
    // negative, which is what puts the knight promotion on top.
    const Case cases[] = {
        {{0x0001, 5121}, {0x0FFF, 5120}, 1},
        {{0x0FFF, 5120}, {0x0001, 5121}, -1},
        // Keys compare unsigned: the mark is above everything.
        {{0x0001, 0xC000}, {0x0FFF, 0x7FFF}, 1},
        {{0x0FFF, 0x1400}, {0x0001, 0xD400}, -1},
        // Equal keys: the difference of the moves.
        {{mv("e2e4"), 5120}, {mv("d2d4"), 5120}, int(mv("e2e4")) - int(mv("d2d4"))},
        {{promotion("e7e8", 0), 5120}, {promotion("e7e8", 3), 5120},
         int(promotion("e7e8", 0)) - int(promotion("e7e8", 3))},
        {{0x7FFF, 9}, {0x0000, 9}, 0x7FFF},
        {{mv("g1f3"), 5120}, {mv("g1f3"), 5120}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(compare_move_entries(&c.a, &c.b), c.expected);
}

}  // namespace
