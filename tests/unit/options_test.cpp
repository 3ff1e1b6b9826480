// The table of options: its rows as each front end finds them, the parser
// of each kind with the values it holds and refuses, the session's
// defaults, and the largest table a machine is offered.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "search/sized_table.h"
#include "search/table_memory.h"
#include "shell/options.h"
#include "shell/strength.h"
#include "shell/uci.h"
#include "test_support.h"

namespace {

// Options act on global state, so each test starts from a reset engine and has to leave the
// defaults behind for the tests after it. The helpers look rows up and set them, keeping the last
// report for the test to read.
class Options : public testing::Test {
protected:
    void SetUp() override { reset_engine(); }
    void TearDown() override {
        // Puts back the values that belong to a session. BookDepth is not one of them, so
        // book_depth is cleared on its own, and clear_level follows because a test may end with a
        // level set through xboard's Elo.
        start_session_options();
        book_depth = 0;
        clear_level();
        reset_engine();
    }

    // Looks among the UCI rows unless told otherwise; rows offered to xboard alone, such as Elo,
    // need XBOARD_OFFERS.
    static const EngineOption& row(const char* name, int front_end = UCI_OFFERS) {
        const EngineOption* option = find_option(name, front_end);
        EXPECT_NE(option, nullptr) << name;
        return *option;
    }
    // Sets the option and gives back its outcome; the report in report.
    OptionOutcome set(const EngineOption& option, const char* value) {
        return set_option(option, value, report);
    }
    // GoogleTest builds a new fixture for each test, so the report starts out empty and never
    // carries over from another test.
    char report[OPTION_REPORT_SIZE] = "";
};

TEST_F(Options, EachFrontEndFindsItsOwnRowsByNameInAnyCase) {
    // The pointers are compared, not the names: both front ends must reach the very same row.
    EXPECT_EQ(find_option("multipv", UCI_OFFERS), find_option("MultiPV", XBOARD_OFFERS));
    EXPECT_NE(find_option("CLEAR HASH", UCI_OFFERS), nullptr);
    EXPECT_EQ(find_option("Hash", XBOARD_OFFERS), nullptr) << "xboard has `memory`";
    EXPECT_EQ(find_option("Threads", XBOARD_OFFERS), nullptr) << "xboard has `cores`";
    EXPECT_EQ(find_option("Elo", UCI_OFFERS), nullptr) << "UCI has UCI_Elo";
    EXPECT_EQ(find_option("UCI_Elo", XBOARD_OFFERS), nullptr);
    // A name has to match as a whole; the beginning of one finds nothing, and neither does an
    // empty name.
    EXPECT_EQ(find_option("Multi", UCI_OFFERS), nullptr);
    EXPECT_EQ(find_option("", UCI_OFFERS), nullptr);
}

// A row added later must not shadow another, and every row must be whole.
TEST_F(Options, EveryRowIsWholeAndNoNameIsOfferedTwice) {
    for (const EngineOption& option : engine_options()) {
        SCOPED_TRACE(option.name);
        for (const int front_end : {UCI_OFFERS, XBOARD_OFFERS}) {
            if ((option.flags & front_end) != 0) {
                // The lookup must lead back to this very row. If two rows offered to one front end
                // shared a name, it could return only one of them, and the other would fail here.
                EXPECT_EQ(find_option(option.name, front_end), &option);
            }
        }
        // A row offered to neither front end could not be reached by name.
        EXPECT_NE(option.flags & (UCI_OFFERS | XBOARD_OFFERS), 0);
        switch (option.kind) {
            case OPTION_SPIN:
                // The default has to lie within the bounds. The upper one is asked for through
                // option_max, since for some rows, such as Threads, it is not a fixed number the
                // tests can spell out.
                EXPECT_LE(option.min, option_default(option));
                EXPECT_LE(option_default(option), option_max(option));
                // A spin either stores its number in a variable or acts through a function; with
                // neither, setting it would have no effect.
                EXPECT_TRUE(option.value != nullptr || option.on_change != nullptr);
                break;
            case OPTION_COMBO:
                // Fatal because the next check indexes the array, with the option's default as the
                // index of a choice.
                ASSERT_NE(option.choices, nullptr);
                EXPECT_NE(option.choices[option_default(option)], nullptr);
                EXPECT_NE(option.choice_word, nullptr);
                break;
            case OPTION_STRING:
                EXPECT_NE(option.on_text, nullptr);
                EXPECT_NE(option.text, nullptr);
                break;
            case OPTION_BUTTON:
                EXPECT_NE(option.on_change, nullptr);
                break;
            case OPTION_CHECK:
                EXPECT_TRUE(option.value != nullptr || option.on_change != nullptr);
                break;
        }
    }
}

// Numbers saturate, then are held to the bounds, and the report says so
// with the value as it came; anything else changes nothing.
TEST_F(Options, SpinsHoldNumbersToTheirBoundsAndRefuseTheRest) {
    struct Case {
        const char* value;
        OptionOutcome outcome;
        int lines;
        const char* report;
    };
    // The number -2147483649 is one below the smallest 32-bit int and the row of nines does not
    // fit 64 bits, yet both end at the nearer bound and are reported as typed. A number followed
    // by more text is refused whole, and %s%n must come back as plain text, not be taken as a
    // format.
    const Case cases[] = {
        {"3", OPTION_SET, 3, ""},
        {"+32", OPTION_SET, 32, ""},
        {"0", OPTION_HELD, 1, "MultiPV takes a number from 1 to 32: 0 held to 1"},
        {"-2147483649", OPTION_HELD, 1, "MultiPV takes a number from 1 to 32: -2147483649 held to 1"},
        {"99999999999999999999", OPTION_HELD, 32, "MultiPV takes a number from 1 to 32: 99999999999999999999 held to 32"},
        {"three", OPTION_REFUSED, 7, "MultiPV takes a number from 1 to 32, not: three"},
        {"4 5", OPTION_REFUSED, 7, "MultiPV takes a number from 1 to 32, not: 4 5"},
        {"", OPTION_REFUSED, 7, "MultiPV takes a number from 1 to 32, not: "},
        {"%s%n", OPTION_REFUSED, 7, "MultiPV takes a number from 1 to 32, not: %s%n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Within the bounds but the result of no accepted row, so a 7 left afterwards proves that
        // a refused value wrote nothing.
        multi_pv = 7;
        EXPECT_EQ(set(row("MultiPV"), c.value), c.outcome);
        EXPECT_EQ(multi_pv, c.lines);
        // After a plain success the report is not looked at, so the empty strings in those rows
        // are not a promise about its contents.
        if (c.outcome != OPTION_SET) {
            EXPECT_STREQ(report, c.report);
        }
    }
}

TEST_F(Options, ChecksTakeTrueOrFalseInAnyCaseOrOneOrZero) {
    const EngineOption& ponder = row("Ponder");
    for (const char* on : {"true", "TRUE", "True", "1"}) {
        // Starts from the opposite value, so that success cannot be mistaken for a variable nobody
        // wrote.
        uci_ponder = 0;
        EXPECT_EQ(set(ponder, on), OPTION_SET) << on;
        EXPECT_EQ(uci_ponder, 1) << on;
    }
    for (const char* off : {"false", "FaLsE", "0"}) {
        uci_ponder = 1;
        EXPECT_EQ(set(ponder, off), OPTION_SET) << off;
        EXPECT_EQ(uci_ponder, 0) << off;
    }
    for (const char* neither : {"yes", "", "truee", "2", "true false"}) {
        // Starts at 1 so that a refused word quietly read as false would show. The words truee and
        // true false check that the whole text must match.
        uci_ponder = 1;
        EXPECT_EQ(set(ponder, neither), OPTION_REFUSED) << neither;
        EXPECT_EQ(uci_ponder, 1) << neither;
        EXPECT_EQ(std::string(report), std::string("Ponder takes true or false, not: ") + neither);
    }
}

TEST_F(Options, ACombosChoiceIsNamedInAnyCaseAndActs) {
    const EngineOption& variant = row("UCI_Variant");
    EXPECT_EQ(set(variant, "KnightMate"), OPTION_SET);
    EXPECT_EQ(knightmate, 1);
    EXPECT_EQ(set(variant, "shogi"), OPTION_REFUSED);
    EXPECT_STREQ(report, "unknown variant: shogi");
    // The refused name leaves the variant chosen before it in force.
    EXPECT_EQ(knightmate, 1);
    EXPECT_EQ(set(variant, "chess"), OPTION_SET);
    EXPECT_EQ(knightmate, 0);
}

// UCI_Elo counts only while UCI_LimitStrength is on; every value of
// xboard's Elo is a level in force, the top too. The top is a level, apart
// from none.
TEST_F(Options, TheLevelFollowsBothUciOptionsAndXboardsElo) {
    // The number is remembered while the limit is off: 1200 changes nothing yet, and comes into
    // force when UCI_LimitStrength is turned on.
    EXPECT_EQ(set(row("UCI_Elo"), "1200"), OPTION_SET);
    EXPECT_FALSE(level_in_force);
    EXPECT_EQ(strength_elo, STRENGTH_TOP);
    EXPECT_EQ(set(row("UCI_LimitStrength"), "true"), OPTION_SET);
    EXPECT_TRUE(level_in_force);
    EXPECT_EQ(strength_elo, 1200);
    EXPECT_EQ(set(row("UCI_Elo"), "100"), OPTION_HELD);
    EXPECT_EQ(strength_elo, STRENGTH_FLOOR);
    EXPECT_EQ(set(row("UCI_Elo"), std::to_string(STRENGTH_TOP).c_str()), OPTION_SET);
    // strength_elo is STRENGTH_TOP both here and with no level at all, so level_in_force is what
    // tells the two apart.
    EXPECT_TRUE(level_in_force);
    EXPECT_EQ(strength_elo, STRENGTH_TOP);
    EXPECT_EQ(set(row("UCI_LimitStrength"), "false"), OPTION_SET);
    EXPECT_FALSE(level_in_force);
    EXPECT_EQ(strength_elo, STRENGTH_TOP);
    // UCI_LimitStrength has just been turned off, so this shows that xboard's Elo takes effect
    // without it.
    EXPECT_EQ(set(row("Elo", XBOARD_OFFERS), "1400"), OPTION_SET);
    EXPECT_TRUE(level_in_force);
    EXPECT_EQ(strength_elo, 1400);
    EXPECT_EQ(option_value(row("Elo", XBOARD_OFFERS)), 1400);
    EXPECT_EQ(set(row("Elo", XBOARD_OFFERS), std::to_string(STRENGTH_TOP).c_str()), OPTION_SET);
    EXPECT_TRUE(level_in_force);
    EXPECT_EQ(strength_elo, STRENGTH_TOP);
}

TEST_F(Options, AUciSessionStartsItsOwnOptionsAtTheirDefaults) {
    set(row("MultiPV"), "5");
    set(row("Ponder"), "true");
    set(row("UCI_Variant"), "knightmate");
    set(row("UCI_LimitStrength"), "true");
    set(row("BookDepth"), "6");
    // The options above were moved off their defaults first, so a value the call failed to reset
    // would show.
    start_session_options();
    EXPECT_EQ(multi_pv, 1);
    EXPECT_EQ(uci_ponder, 0);
    EXPECT_EQ(knightmate, 0);
    EXPECT_FALSE(level_in_force);
    EXPECT_EQ(strength_elo, STRENGTH_TOP);
    EXPECT_EQ(book_depth, 6) << "not a value of the session";
}

TEST_F(Options, TheNameAReportGivesIsTheOneTheFrontEndSays) {
    EXPECT_EQ(set_option(row("Threads"), "-4", report, "cores"), OPTION_HELD);
    // The report uses the name passed in, not the row's own Threads. The upper bound is asked for
    // because it can differ between machines.
    EXPECT_STREQ(report, ("cores takes a number from 1 to " + std::to_string(option_max(row("Threads"))) +
                          ": -4 held to 1").c_str());
    EXPECT_EQ(search_threads(), 1);
}

// The largest power of two of megabytes within three quarters of the
// memory.
TEST(LargestTable, IsAPowerOfTwoWithinThreeQuartersOfTheMemory) {
    struct Case {
        int64_t memory_mb;
        int largest_mb;
    };
    // Three quarters of 24576 is 18432, which leaves 16384. For 21845 it is 16383.75, just short
    // of 16384, so the answer drops to 8192. With 0 or less the result is still 1. The last row is
    // so large that multiplying it by three would overflow 64 bits, and its result stops at the
    // largest power of two an int can hold.
    const Case cases[] = {
        {24576, 16384}, {23600, 16384}, {21845, 8192}, {16000, 8192}, {100, 64},
        {40, 16},       {2, 1},         {0, 1},        {-1, 1},       {INT64_MAX / 2, 1 << 30},
    };
    for (const Case& c : cases) EXPECT_EQ(largest_table_for(c.memory_mb), c.largest_mb) << c.memory_mb;
    // The figure for this machine must be the same rule applied to its physical memory; no fixed
    // number could be expected here.
    EXPECT_EQ(largest_table_mb(), largest_table_for(physical_memory_mb()));
}

}  // namespace
