// UCI moves and positions: every legal move is written in a form that reads
// back as itself, texts that name no legal move are refused, and a
// `position` that fails anywhere leaves the game exactly as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "shell/uci.h"
#include "test_support.h"

namespace {

// The move is written against the position now on game_board, so call this before that position
// changes.
std::string uci_text(Move move) { return output_of([move] { print_uci_move(game_board, move); }); }

// The legal moves of the current position.
std::vector<Move> legal_moves() {
    std::vector<Move> moves;
    // The generator reads the attack maps, so they are brought up to date before it runs.
    game_board.compute_attacks();
    const int base = game_stack.move_top;
    generate_moves(game_board, game_stack, 0);
    for (int i = base; i < game_stack.move_top; i++) moves.push_back(game_stack.move_stack[i].move);
    // Puts the stack back where it was, so the tests' later checks that move_top is 0 are not
    // upset by this helper.
    game_stack.move_top = base;
    // The generator may also yield moves that leave the mover's king attacked; these are dropped
    // here.
    std::vector<Move> legal;
    for (const Move move : moves)
        if (!is_illegal(game_board, move)) legal.push_back(move);
    return legal;
}

struct RoundTrip {
    const char* fen;
    int knightmate;
};

class UciMoves : public testing::TestWithParam<RoundTrip> {};

TEST_P(UciMoves, EveryLegalMoveReadsBackAsItself) {
    reset_engine(GetParam().fen, GetParam().knightmate);
    const std::vector<Move> moves = legal_moves();
    // With no moves the loop below would pass without checking anything.
    ASSERT_FALSE(moves.empty());
    std::set<std::string> texts;
    for (const Move move : moves) {
        const std::string text = uci_text(move);
        // Four characters name the two squares, as in e2e4; a fifth names the promotion piece, as
        // in b7a8q. The assertion stops the test before text[4] is read from a text of another
        // length.
        ASSERT_TRUE(text.size() == 4 || text.size() == 5) << text;
        if (text.size() == 5) {
            // The letter set follows the variant: m stands in for n under Knightmate.
            EXPECT_NE(std::string(knightmate ? "qrbm" : "qrbn").find(text[4]), std::string::npos) << text;
        }
        EXPECT_EQ(parse_uci_move(text), move) << text;
        texts.insert(text);
    }
    // Two moves sharing one text would make the set smaller than the list.
    EXPECT_EQ(texts.size(), moves.size());
    EXPECT_EQ(game_stack.move_top, 0);
}

// In the two chess positions with castling rights on an open back rank, the g2 pawn guards f1, so
// White can castle only long, and the b7 pawn guards c8, so Black can castle only short; it takes
// both sides to move to cover both ways.
INSTANTIATE_TEST_SUITE_P(Cases, UciMoves,
                         testing::Values(RoundTrip{START_FEN, 0}, RoundTrip{START_FEN, 1},
                                         // castling both ways, en passant, promotions with and without capture
                                         RoundTrip{"r3k2r/1P6/8/3pP3/8/8/6p1/R3K2R w KQkq d6", 0},
                                         RoundTrip{"r3k2r/1P6/8/3pP3/8/8/6p1/R3K2R b KQkq -", 0},
                                         RoundTrip{"rn2k2r/1P6/8/8/8/8/6p1/R3K2R w KQkq -", 1},
                                         RoundTrip{"rn2k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq -", 1}));

struct Refused {
    const char* fen;
    int knightmate;
    const char* text;
};

class UciMovesRefused : public testing::TestWithParam<Refused> {};

TEST_P(UciMovesRefused, TextNamingNoLegalMoveGivesNoMove) {
    reset_engine(GetParam().fen, GetParam().knightmate);
    EXPECT_EQ(parse_uci_move(GetParam().text), NO_MOVE) << GetParam().text;
    EXPECT_EQ(game_stack.move_top, 0);
}

constexpr char PROMOTING[] = "4k3/1P6/8/8/8/8/8/4K3 w - -";
// The knight on e2 stands between its king on e1 and the rook on e7, so e2c3 fits the way a knight
// moves but exposes the king.
constexpr char PINNED[] = "4k3/4r3/8/8/8/8/4N3/4K3 w - -";

// The cases cover wrong length, stray punctuation, upper case, squares off the board, blocked
// castling, a promotion letter on an ordinary move, a promotion without one, and a letter from the
// other variant: m in chess, n in Knightmate.
INSTANTIATE_TEST_SUITE_P(Cases, UciMovesRefused,
                         testing::Values(Refused{START_FEN, 0, ""}, Refused{START_FEN, 0, "e2"},
                                         Refused{START_FEN, 0, "e2e4e"}, Refused{START_FEN, 0, "e2e4q"},
                                         Refused{START_FEN, 0, "e2-e4"}, Refused{START_FEN, 0, "E2E4"},
                                         Refused{START_FEN, 0, "e2e5"}, Refused{START_FEN, 0, "i2i4"},
                                         Refused{START_FEN, 0, "e1g1"}, Refused{START_FEN, 0, "0000"},
                                         Refused{START_FEN, 1, "g1f3"},
                                         Refused{PROMOTING, 0, "b7b8"}, Refused{PROMOTING, 0, "b7b8Q"},
                                         Refused{PROMOTING, 0, "b7b8m"}, Refused{PROMOTING, 0, "b7b8k"},
                                         Refused{PROMOTING, 1, "b7b8n"}, Refused{PROMOTING, 1, "b7b8"},
                                         Refused{PINNED, 0, "e2c3"}));

// What a failed command must leave alone.
struct GameState {
    Position position;
    int ply;
    uint32_t hash;
    int undo_top;

    static GameState now() {
        return {game_board.position, game_board.ply, game_board.hash_history[game_board.ply], game_board.undo_top};
    }
    // Comparing the whole of Position byte by byte means a field added to it later is covered
    // without a change here.
    bool operator==(const GameState& other) const {
        return std::memcmp(&position, &other.position, sizeof position) == 0 && ply == other.ply &&
               hash == other.hash && undo_top == other.undo_top;
    }
};

class UciPositionRefused : public testing::TestWithParam<const char*> {};

TEST_P(UciPositionRefused, LeavesTheLastGoodPosition) {
    reset_engine();
    reset_uci_position();
    // Starts from a game with moves already played, so a failed command that reset the ply or the
    // undo stack would show.
    output_of([] { uci_position("fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1 moves e1g1 e8c8 a1a2"); });
    const GameState before = GameState::now();
    // Three accepted moves give ply 3; if the setup itself were refused, the comparison below
    // would prove nothing.
    ASSERT_EQ(before.ply, 3);
    const std::string said = output_of([] { uci_position(GetParam()); });
    // Searching backwards from index 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(said.rfind("info string bad position (", 0), 0u) << said;
    EXPECT_TRUE(GameState::now() == before) << GetParam();
    EXPECT_EQ(game_stack.move_top, 0);
}

// The first two play e2e4 and e7e5 before failing, so good moves must not stick either. Among the
// FENs are a board without kings, one with two white kings, and one where White is to move while
// already attacking the black king.
INSTANTIATE_TEST_SUITE_P(Cases, UciPositionRefused,
                         testing::Values("startpos moves e2e4 e7e5 e4e5", "startpos moves e2e4 e7e5 junk",
                                         "fen 8/8/8/8/8/8/8/8 w - - 0 1", "fen 4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
                                         "fen 4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
                                         "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
                                         "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
                                         "fen rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 2",
                                         "fen", "startpos e2e4", "", "middlegame"));

TEST(UciPosition, DropsCastlingRightsWithoutTheirRooks) {
    reset_engine();
    reset_uci_position();
    // Only a1 and h8 hold rooks, so of KQkq just Q and k can stand.
    output_of([] { uci_position("fen 4k2r/8/8/8/8/8/8/R3K3 w KQkq - 0 1"); });
    EXPECT_EQ(game_board.position.castle_flags, CASTLE_WHITE_LONG_RIGHT | CASTLE_BLACK_SHORT_RIGHT);
}

}  // namespace

namespace {

// OSTREL_REPEATABLE set to value, or unset for nullptr, for the life of
// the object; then as it was.
struct Repeatable {
    explicit Repeatable(const char* value) {
        const char* before = std::getenv("OSTREL_REPEATABLE");
        was_set = before != nullptr;
        // The text is copied because the pointer from getenv may not survive the setenv or
        // unsetenv that follows.
        if (was_set) old_value = before;
        put(value);
    }
    // nullptr restores an unset variable, which differs from one set to an empty string.
    ~Repeatable() { put(was_set ? old_value.c_str() : nullptr); }
    static void put(const char* value) {
        if (value != nullptr)
            setenv("OSTREL_REPEATABLE", value, 1);
        else
            unsetenv("OSTREL_REPEATABLE");
    }
    bool was_set;
    std::string old_value;
};

// A UCI session seeds its generator for its process: a state in range,
// another at every seeding (the clock runs in nanoseconds), and none taken
// from the whole seconds that a second process started with it shares.
// A repeatable session leaves the state as the console has it.
TEST(UciSeed, EverySessionDrawsItsOwnSeed) {
    {
        Repeatable fresh(nullptr);
        EXPECT_FALSE(repeatable_session());
        int32_t seeds[8];
        for (int32_t& seed : seeds) {
            // Each seeding starts from the same state, so differing results cannot come from the
            // state left by the previous one.
            random_state = 1;
            seed_session_generator();
            seed = random_state;
            EXPECT_GE(seed, 1);
            EXPECT_LE(seed, 2147483646);
        }
        std::sort(std::begin(seeds), std::end(seeds));
        // Sorting has put equal seeds side by side; unique returns the end only if it found none
        // to remove.
        EXPECT_EQ(std::unique(std::begin(seeds), std::end(seeds)), std::end(seeds));
        const int32_t seconds = int32_t(std::time(nullptr) % 2147483647);
        for (const int32_t seed : seeds) EXPECT_NE(seed, seconds);
    }
    for (const char* value : std::initializer_list<const char*>{"", nullptr}) {
        // Made anew in each pass, so the variable is restored before the next value is tried.
        Repeatable fresh(value);
        random_state = 1;
        seed_session_generator();
        EXPECT_NE(random_state, 1) << (value ? "an empty value is no setting" : "unset");
    }
    Repeatable repeatable("1");
    EXPECT_TRUE(repeatable_session());
    // Any change to this state would show that a repeatable session had been seeded.
    random_state = 12345;
    seed_session_generator();
    EXPECT_EQ(random_state, 12345);
}

}  // namespace
