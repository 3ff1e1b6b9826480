// The xboard protocol commands: the time budget from st, time and level,
// the variants, ping, result, the feature answers and the commands that do
// nothing. Each line goes through the command table as the loop sends it.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "shell/console.h"
#include "shell/game.h"
#include "shell/time_control.h"
#include "test_support.h"

namespace {

// Runs one line as the command loop does: the row of its first word, or
// the move handler.
std::string run(const char* line) {
    const char* p = line;
    while (*p == ' ') p++;
    const std::string word(p, std::strcspn(p, " \r"));
    const Command* row = command_table;
    while (row->name && word != row->name) row++;
    testing::internal::CaptureStdout();
    row->handler(line);
    return testing::internal::GetCapturedStdout();
}

// Every setting a protocol command may touch.
struct Settings {
    int64_t budget;
    int depth, clock, increment, post, knightmate, book_enabled, xboard, white, black;

    static Settings now() {
        return {move_time_limits.budget_ms,    max_depth, clock_centiseconds, increment_seconds, post_thinking,
                ::knightmate,   ::book_enabled, xboard_mode,     computer_side[0],  computer_side[1]};
    }
    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << "budget " << s.budget << " depth " << s.depth << " clock " << s.clock << " increment "
               << s.increment << " post " << s.post << " knightmate " << s.knightmate << " book "
               << s.book_enabled << " xboard " << s.xboard << " sides " << s.white << s.black;
}

class Protocol : public testing::Test {
protected:
    void SetUp() override { restore(); }
    void TearDown() override { restore(); }
    static void restore() {
        reset_engine();
        clock_centiseconds = 0;
        increment_seconds = 0;
        book_enabled = 1;
        xboard_mode = 0;
    }
};

TEST_F(Protocol, TimeCommandsSetTheBudget) {
    constexpr int64_t KEPT = NO_TIME_LIMIT;
    constexpr int64_t BIG_CLOCK_MS = int64_t(INT_MAX) * 10;
    struct Case {
        const char* lines[4];
        int64_t budget;  // the hard limit is the same
        int64_t least;   // move_time_limits.least_ms
        int depth, clock, increment;
    };
    // Per move: the move time less 50 ms, no early stop before half of it.
    // Under a clock: a thirtieth of it plus the increment, at most a quarter
    // of it, less 50 ms.
    const Case cases[] = {
        {{"st 5"}, 4950, 2500, 32, 0, 0},
        {{"sd 3", "st 5"}, 4950, 2500, 32, 0, 0},  // replaces the depth sd set
        {{" st 5"}, 4950, 2500, 32, 0, 0},         // the number after the first word
        {{"st"}, KEPT, 0, 32, 0, 0},
        {{"st x"}, KEPT, 0, 32, 0, 0},
        {{"st 0"}, 0, 0, 32, 0, 0},
        {{"st -2"}, 0, 0, 32, 0, 0},
        {{"st 99999999999"}, int64_t(INT_MAX) * 1000 - 50, int64_t(INT_MAX) * 500, 32, 0, 0},
        {{"time 6000"}, 1950, 0, 32, 6000, 0},
        {{"time 400"}, 83, 0, 32, 400, 0},
        {{"time 439"}, 96, 0, 32, 439, 0},
        {{"time 150"}, 0, 0, 32, 150, 0},  // nothing left after the overhead
        {{"time -120"}, 0, 0, 32, -120, 0},
        {{"time  +400"}, 83, 0, 32, 400, 0},
        {{"level 40 5 2", "time 30000"}, 11950, 0, 32, 30000, 2},
        // The increment counts only as far as a quarter of the clock.
        {{"level 40 5 2", "time 400"}, 950, 0, 32, 400, 2},
        {{"level 40 5 2", "time -120"}, 0, 0, 32, -120, 2},
        // Without a number the budget comes from the clock as it stands.
        {{"time 400", "time"}, 83, 0, 32, 400, 0},
        {{"time 400", "level 0 800 1", "time x"}, 1216, 0, 32, 800, 1},
        // The line must begin with the word itself.
        {{"time 400", " time 800"}, 83, 0, 32, 400, 0},
        {{"time 99999999999"}, BIG_CLOCK_MS / 30 - 50, 0, 32, INT_MAX, 0},
        {{"time -99999999999"}, 0, 0, 32, INT_MIN, 0},
        {{"level 0 0 99999999999", "time 99999999999"}, BIG_CLOCK_MS / 4 - 50, 0, 32, INT_MAX, INT_MAX},
        // Moves per session: the clock is shared over the moves to the next
        // control, the engine's move after the opponent's included.
        {{"level 20 1 0", "time 6000"}, 2950, 0, 32, 6000, 0},
        {{"level 20 1 0", "e2e4", "e7e5", "time 6000"}, 60000 / 19 - 50, 0, 32, 6000, 0},
        {{"level 2 1 0", "e2e4", "e7e5", "time 6000"}, 15000 - 50, 0, 32, 6000, 0},
        // level stores the clock from its first and second number and the
        // increment from its third; the budget waits for the next time.
        {{"level 40 5 0"}, KEPT, 0, 4, 5, 0},
        {{"level 40 5 3"}, KEPT, 0, 4, 5, 3},
        {{"level 40"}, KEPT, 0, 4, 40, 0},
        {{"level"}, KEPT, 0, 4, 0, 0},
        {{"level 40 5 7", "level 40 5:30 3"}, KEPT, 0, 4, 5, 7},  // stops at the colon
        {{"level 40 5 7", "level 40 x 3"}, KEPT, 0, 4, 40, 7},
        {{"level 40 5 7", " level 30 2 1"}, KEPT, 0, 4, 5, 7},
        {{"st 5", "level 40 5 0"}, 4950, 2500, 32, 5, 0},
        // After st, time keeps the move time and only shortens it to what
        // the clock holds; level brings the clock back.
        {{"st 1", "time 100"}, 950, 500, 32, 100, 0},
        {{"st 5", "time 300"}, 2950, 1500, 32, 300, 0},
        {{"st 5", "time 300", "time 100000"}, 4950, 2500, 32, 100000, 0},
        {{"st 5", "level 0 1 0", "time 6000"}, 1950, 0, 32, 6000, 0},
        {{"st 5", "st", "time 300"}, 2950, 1500, 32, 300, 0},
        // A depth that sd set since the last new stays; without one, time
        // lifts the depth.
        {{"sd 3", "time 6000"}, 1950, 0, 3, 6000, 0},
        {{"sd 3", "st 1", "time 100"}, 950, 500, 32, 100, 0},
        {{"level 0 1 0", "sd 3", "time 6000", "time 5000"}, 5000 * 10 / 30 - 50, 0, 3, 5000, 0},
        {{"sd 3", "new", "time 6000"}, 1950, 0, 32, 6000, 0},
        {{"sd", "time 6000"}, 1950, 0, 32, 6000, 0},
    };
    for (const Case& c : cases) {
        testing::Message trace;
        for (const char* line : c.lines)
            if (line) trace << line << " | ";
        SCOPED_TRACE(trace);
        restore();
        for (const char* line : c.lines) {
            if (!line) continue;
            const std::string out = run(line);
            if (std::strncmp(line, "sd", 2) != 0) {
                EXPECT_EQ(out, "") << line;
            }
        }
        EXPECT_EQ(move_time_limits.budget_ms, c.budget);
        EXPECT_EQ(move_time_limits.hard_ms, c.budget == KEPT ? NO_TIME_LIMIT : c.budget);
        EXPECT_EQ(move_time_limits.least_ms, c.least);
        EXPECT_EQ(max_depth, c.depth);
        EXPECT_EQ(clock_centiseconds, c.clock);
        EXPECT_EQ(increment_seconds, c.increment);
    }
}

TEST(TimeControl, MovesToGoCountToTheNextControl) {
    struct Case {
        int per_session, made, to_go;
    };
    const Case cases[] = {
        {0, 5, 0}, {-3, 2, 0}, {40, 0, 40}, {40, 39, 1}, {40, 40, 40}, {40, 41, 39}, {1, 7, 1}, {40, -4, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.per_session << " per session, " << c.made << " made");
        EXPECT_EQ(clock_moves_to_go(c.per_session, c.made), c.to_go);
    }
}

TEST_F(Protocol, VariantLinesMustMatchWhole) {
    struct Case {
        const char* line;
        const char* output;
        int knightmate, book_enabled;  // after the line
    };
    // Each line is sent once with Knightmate on and once with it off.
    const Case known[] = {
        {"variant knightmate", "[variant = knightmate]\n", 1, 0},
        {"variant normal", "[variant = normal]\n", 0, 1},
        {"variant nocastle", "[variant = nocastle]\n", 0, 1},
    };
    const char* unknown[] = {"variant  knightmate", "variant knightmate ", " variant knightmate",
                             "variant normal\r",    "variant Normal",      "variant",
                             "variant suicide",     "variant normal x"};
    for (int from_knightmate : {0, 1}) {
        for (const Case& c : known) {
            SCOPED_TRACE(c.line);
            restore();
            knightmate = from_knightmate;
            book_enabled = !from_knightmate;
            run("fen r3k2r/8/8/8/8/8/8/R3K2R w KQkq -");
            const Position before = game_board.position;
            EXPECT_EQ(run(c.line), c.output);
            EXPECT_EQ(knightmate, c.knightmate);
            EXPECT_EQ(book_enabled, c.book_enabled);
            EXPECT_EQ(std::memcmp(&before, &game_board.position, sizeof game_board.position), 0) << "the position and its rights stay";
        }
        for (const char* line : unknown) {
            SCOPED_TRACE(testing::Message() << '"' << line << '"');
            restore();
            knightmate = from_knightmate;
            book_enabled = !from_knightmate;
            EXPECT_EQ(run(line), "unknown variant\n");
            EXPECT_EQ(knightmate, from_knightmate);
            EXPECT_EQ(book_enabled, !from_knightmate);
        }
    }
}

TEST_F(Protocol, AnswersAndSilentCommands) {
    const std::string features =
        "feature draw=1\nfeature ping=1\nfeature myname=\"Ostrel 1.4.5 by Vardolin\"\nfeature time=1\n"
        "feature colors=1\nfeature sigint=0\nfeature sigterm=0\n"
        "feature variants=\"knightmate,normal,nocastle,fischerandom\"\nfeature random=0\nfeature setboard=1\n"
        "feature analyze=1\nfeature pause=0\nfeature reuse=0\nfeature memory=1\nfeature smp=1\nfeature exclude=1\n"
        "feature option=\"BookFile -file \"\nfeature option=\"BookDepth -spin 0 0 1024\"\n"
        "feature option=\"MultiPV -spin 1 1 32\"\nfeature option=\"Elo -spin 2100 600 2100\"\n"
        "feature option=\"Search -combo *Classic /// Strong\"\nfeature done=1\n";
    struct Case {
        const char* line;
        std::string output;
    };
    const Case cases[] = {
        {"ping 7", "pong 7\n"},
        {"ping", "pong 0\n"},
        {"ping x", "pong 0\n"},
        {"ping -3", "pong -3\n"},
        {"ping 99999999999", "pong 2147483647\n"},
        {"protover 2", features},
        {"protover 3", ""},
        {"protover 2 ", ""},
        {" protover 2", ""},
        {"protover 2\r", ""},
        {"protover", ""},
        {"accepted", "feature accepted\n"},
        {"accepted draw", ""},
        {"accepted ", ""},
        {"rejected", "feature rejected\n"},
        {"rejected ping", ""},
        {"otim 30000", ""},
        {"otim", ""},
        {"hard", ""},
        {"easy", ""},
        {"random", ""},
        {"computer", ""},
        {"memory 64", ""},
        {".", ""},
        {"?", ""},
        {"? now", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.line << '"');
        restore();
        computer_side[0] = 1;
        const Settings before = Settings::now();
        EXPECT_EQ(run(c.line), c.output);
        EXPECT_EQ(Settings::now(), before);
    }
}

TEST_F(Protocol, XboardSwitchesToProtocolMode) {
    EXPECT_EQ(run("xboard"), "\nfeature done=0\n") << "the prompt's line is ended first";
    EXPECT_EQ(xboard_mode, 1);
    EXPECT_EQ(run("xboard"), "feature done=0\n");
    EXPECT_EQ(xboard_mode, 1);
}

TEST_F(Protocol, ResultStopsTheComputerOnBothSides) {
    for (const char* line : {"result 1-0 {White mates}", "result 1/2-1/2", "result *", "result"}) {
        SCOPED_TRACE(line);
        restore();
        run("e2e4");
        const Position before = game_board.position;
        computer_side[0] = computer_side[1] = 1;
        EXPECT_EQ(run(line), "");
        EXPECT_EQ(computer_side[0], 0);
        EXPECT_EQ(computer_side[1], 0);
        EXPECT_EQ(game_board.ply, 1);
        EXPECT_EQ(std::memcmp(&before, &game_board.position, sizeof game_board.position), 0);
    }
}

TEST_F(Protocol, PostAndNopostSwitchTheVariation) {
    EXPECT_EQ(run("nopost"), "");
    EXPECT_EQ(post_thinking, 0);
    EXPECT_EQ(run("nopost"), "");
    EXPECT_EQ(post_thinking, 0);
    EXPECT_EQ(run("post"), "");
    EXPECT_EQ(post_thinking, 1);
}

// The settings the protocol changes are not reset by a new game.
TEST_F(Protocol, NewGameKeepsTheTimeControl) {
    run("level 40 5 2");
    run("time 30000");
    run("nopost");
    run("variant knightmate");
    const Settings before = Settings::now();
    run("new");
    Settings after = Settings::now();
    EXPECT_EQ(after.white, 0);
    EXPECT_EQ(after.black, 1);
    after.white = before.white;
    after.black = before.black;
    EXPECT_EQ(after, before);
}

}  // namespace
