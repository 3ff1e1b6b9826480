// What the listeners do with the lines that arrive during a search: the
// game listener stops for `?` and for the commands that end the game, and
// leaves every other line queued in order; the analysis listener runs the
// lines that change nothing and stops for the others. And the analysis
// itself: one thinking line per iteration, run again only when the
// position changes, the game's limits and listener kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "shell/xboard.h"
#include "shell/console.h"
#include "shell/input.h"
#include "shell/xboard.h"
#include "test_support.h"

namespace {

std::string arrived;  // bytes that have arrived and not been read
bool ends;            // input ends after them

int scripted_reader(char* buffer, int size, bool) {
    if (arrived.empty()) return ends ? 0 : INPUT_NOT_READY;
    const int given = std::min(size, int(arrived.size()));
    arrived.copy(buffer, size_t(given));
    arrived.erase(0, size_t(given));
    return given;
}

using Lines = std::vector<std::string>;

class Listening : public testing::Test {
protected:
    void SetUp() override {
        reset_engine();
        arrived.clear();
        ends = false;
        input_reader = scripted_reader;
        xboard_mode = 1;
    }
    void TearDown() override { reset_engine(); }

    static Lines queued() {
        Lines lines;
        for (int i = 0; i < input_queued(); i++) lines.push_back(input_queued_line(i));
        return lines;
    }
};

struct Case {
    std::string input;
    int stop;
    Lines left;  // the queue afterwards
};

TEST_F(Listening, AGameSearchStopsForMoveNowAndForCommandsThatEndTheGame) {
    const std::string blanks(LINE_LIMIT, ' ');
    const Case cases[] = {
        {"time 100\notim 90\ne7e5\nping 1\npost\nsd 3\nst 2\nlevel 40 5 0\nhard\n", SEARCH_GOES_ON,
         {"time 100", "otim 90", "e7e5", "ping 1", "post", "sd 3", "st 2", "level 40 5 0", "hard"}},
        {"?\n", STOP_AND_PLAY, {}},
        {"time 100\n?\nping 2\n", STOP_AND_PLAY, {"time 100", "ping 2"}},
        {"?x\n", SEARCH_GOES_ON, {"?x"}},
        {"new\n", STOP_AND_ABANDON, {"new"}},
        {"ping 1\nforce\n", STOP_AND_ABANDON, {"ping 1", "force"}},
        {"result 1-0 {White mates}\n", STOP_AND_ABANDON, {"result 1-0 {White mates}"}},
        {"setboard 8/8/8/8/8/8/8/K6k w - -\n", STOP_AND_ABANDON, {"setboard 8/8/8/8/8/8/8/K6k w - -"}},
        {" undo\n", STOP_AND_ABANDON, {" undo"}},
        {"remove\n", STOP_AND_ABANDON, {"remove"}},
        {"white\n", STOP_AND_ABANDON, {"white"}},
        {"black\n", STOP_AND_ABANDON, {"black"}},
        {"variant normal\n", STOP_AND_ABANDON, {"variant normal"}},
        {"edit\n", STOP_AND_ABANDON, {"edit"}},
        {"newt\nforced\n", SEARCH_GOES_ON, {"newt", "forced"}},
        // The lines after a command that ends the search are for later: a
        // `?` there belongs to the next search.
        {"force\ngo\n?\n", STOP_AND_ABANDON, {"force", "go", "?"}},
        // Judged as the loop reads it: the word after 127 blanks is cut off.
        {blanks + "quit\n", SEARCH_GOES_ON, {blanks + "quit"}},
        {"ne", SEARCH_GOES_ON, {}},  // a partial line waits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        input_reset();
        arrived = c.input;
        main_search_thread().search_stop = SEARCH_GOES_ON;
        listen_to_xboard();
        EXPECT_EQ(main_search_thread().search_stop, c.stop);
        EXPECT_EQ(queued(), c.left);
    }
}

TEST_F(Listening, QuitLeavesAtOnceAndTheEndOfInputAbandons) {
    arrived = "time 100\nquit\n";
    EXPECT_EXIT(listen_to_xboard(), testing::ExitedWithCode(0), "");
    arrived = "quit\n";
    EXPECT_EXIT(listen_while_analyzing(), testing::ExitedWithCode(0), "");
    for (auto listener : {listen_to_xboard, listen_while_analyzing}) {
        input_reset();
        main_search_thread().search_stop = SEARCH_GOES_ON;
        ends = true;
        arrived = "";
        listener();
        EXPECT_EQ(main_search_thread().search_stop, STOP_AND_ABANDON);
    }
}

TEST_F(Listening, AnAnalysisRunsTheLinesThatChangeNothingAndStopsForTheOthers) {
    struct AnalysisCase {
        const char* input;
        const char* printed;
        int stop;
        Lines left;
    };
    const AnalysisCase cases[] = {
        {"ping 4\nhard\neasy\notim 9\nrandom\ncomputer\n?\naccepted\n\n", "pong 4\nfeature accepted\n",
         SEARCH_GOES_ON, {}},
        {"nopost\n", "", SEARCH_GOES_ON, {}},
        {"ping 5\ne2e4\nping 6\n", "pong 5\n", STOP_AND_ABANDON, {"e2e4", "ping 6"}},
        {"undo\n", "", STOP_AND_ABANDON, {"undo"}},
        {"exit\n", "", STOP_AND_ABANDON, {"exit"}},
        {"time 100\n", "", STOP_AND_ABANDON, {"time 100"}},
        {"setboard 8/8/8/8/8/8/8/K6k w - -\n", "", STOP_AND_ABANDON, {"setboard 8/8/8/8/8/8/8/K6k w - -"}},
    };
    for (const AnalysisCase& c : cases) {
        SCOPED_TRACE(c.input);
        input_reset();
        arrived = c.input;
        main_search_thread().search_stop = SEARCH_GOES_ON;
        post_thinking = 1;
        EXPECT_EQ(output_of(listen_while_analyzing), c.printed);
        EXPECT_EQ(main_search_thread().search_stop, c.stop);
        EXPECT_EQ(queued(), c.left);
    }
    EXPECT_EQ(post_thinking, 1);
    input_reset();
    arrived = "nopost\n";
    listen_while_analyzing();
    EXPECT_EQ(post_thinking, 0);
}

// A listener that abandons the search once it has gone past 30,000 main_search_thread().nodes.
void abandon_late() {
    if (main_search_thread().nodes > 30000) main_search_thread().search_stop = STOP_AND_ABANDON;
}

TEST_F(Listening, AnAbandonedSearchPlaysNothingAndLeavesNoHalfLine) {
    for (int post : {0, 1}) {
        SCOPED_TRACE(post);
        reset_engine();
        post_thinking = post;
        last_search_score = 77;
        front_end_hooks.poll = abandon_late;
        Move move = 1;
        const std::string out = output_of([&] { move = console_search(8).move; });
        EXPECT_EQ(move, NO_MOVE);
        EXPECT_EQ(main_search_thread().search_stop, STOP_AND_ABANDON);
        EXPECT_EQ(last_search_score, 77);
        // Iterations 1 to 5 are complete (20,600 main_search_thread().nodes); the sixth is left.
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), '\n');
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), post ? 5 : 1) << out;
        EXPECT_NE(out.find(" 20600 "), std::string::npos) << out;
        EXPECT_EQ(out.find(" 102519 "), std::string::npos) << out;
    }
}

TEST_F(Listening, TheStatusLineShowsTheSearchUnderWay) {
    main_search_thread().start_stop_state(SearchLimits{}, wall_clock_ms(), nullptr);
    main_search_thread().nodes = 12345;
    main_search_thread().note_root_progress(6, 3, 20);
    arrived = ".\n";
    // The time is the wall clock's since the start: 0 unless the machine is slow.
    const std::string status = output_of(listen_while_analyzing);
    EXPECT_TRUE(std::regex_match(status, std::regex("stat01: [0-9]+ 12345 6 16 20\n"))) << status;
    EXPECT_EQ(main_search_thread().search_stop, SEARCH_GOES_ON);
}

TEST_F(Listening, AnAnalysisRunsOncePerPositionAndKeepsTheGamesSettings) {
    move_time_limits.budget_ms = 1500;
    move_time_limits.hard_ms = 1500;
    front_end_hooks.poll = listen_to_xboard;
    start_analysis();
    computer_side[0] = 1;
    const std::string first = output_of([] { continue_analysis(3); });
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 3) << first;
    EXPECT_EQ(first.substr(0, 2), "1 ");
    EXPECT_EQ(computer_side[0] + computer_side[1], 0);
    EXPECT_EQ(move_time_limits.budget_ms, 1500);
    EXPECT_EQ(move_time_limits.hard_ms, 1500);
    EXPECT_EQ(front_end_hooks.poll, listen_to_xboard);
    // Finished: the same position is not analysed again, a new one is.
    EXPECT_EQ(output_of([] { continue_analysis(3); }), "");
    cmd_move("e2e4");
    const std::string second = output_of([] { continue_analysis(3); });
    EXPECT_EQ(std::count(second.begin(), second.end(), '\n'), 3) << second;
    EXPECT_NE(second, first);
    // Lines waiting come first.
    cmd_undo("undo");
    arrived = "ping 1\n";
    EXPECT_EQ(output_of([] { continue_analysis(3); }), "");
    EXPECT_EQ(queued(), Lines{"ping 1"});
    end_analysis();
    EXPECT_FALSE(analysis_mode);
}

TEST_F(Listening, AnalysisLinesAreWholeWithOrWithoutAChoice) {
    start_analysis();
    struct PositionCase {
        const char* fen;
        int post;
        const char* shape;  // the output with every number written as N
    };
    const PositionCase cases[] = {
        {"7k/8/8/8/8/8/7r/K7 w - -", 1, "N N N N a1b1 \n"},  // the only move
        {"7k/8/8/8/8/8/1r5r/K7 w - -", 1, ""},               // stalemate
        {"k7/1Q6/1K6/8/8/8/8/8 b - -", 1, ""},               // mate
        {START_FEN, 0, ""},                                  // nopost: nothing at all
    };
    for (const PositionCase& c : cases) {
        SCOPED_TRACE(c.fen);
        game_board.setup_fen(c.fen);
        post_thinking = c.post;
        std::string out = output_of([] { continue_analysis(2); });
        std::string shape;
        for (size_t i = 0; i < out.size(); i++) {
            const bool digit = out[i] == '-' || (out[i] >= '0' && out[i] <= '9');
            if (!digit) {
                shape += out[i];
            } else if (i == 0 || out[i - 1] == ' ' || out[i - 1] == '\n') {
                shape += 'N';
                while (i + 1 < out.size() && out[i + 1] >= '0' && out[i + 1] <= '9') i++;
            } else {
                shape += out[i];
            }
        }
        EXPECT_EQ(shape, c.shape);
    }
}

}  // namespace
