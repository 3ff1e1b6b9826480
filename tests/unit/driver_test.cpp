// The game driver and the game commands: book moves and searched moves,
// the tables cleared before each search, the resign rule, the mate
// announcement, the ply limit, and the sides the commands give the
// computer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shell/console.h"
#include "shell/game.h"
#include "test_support.h"

namespace {

// Plays a move the way the game does: made, and the new position's hash
// recorded at the new ply.
void play(const char* text) {
    game_board.make_move(named(text));
    game_board.hash_history[game_board.ply] = game_board.position_hash();
}

// Replaces the book by these (hash, move) records, each seen once.
void set_book(const std::vector<std::pair<uint32_t, Move>>& records) {
    book_count = 0;
    for (const auto& [hash, move] : records) slot_table[book_count++].book = {hash, move, 1};
    book_merge();
}

// What `new` does to the keys and the generator, with the transcripts'
// fixed clock.
constexpr int32_t TRANSCRIPT_CLOCK = 1700000000;
void new_game_at_transcript_clock() {
    init_keys();
    game_board.setup_fen(START_FEN);
    random_state = TRANSCRIPT_CLOCK;
}

// A search as the driver starts it: from cleared tables.
std::string search_from_cleared_tables(int depth, Move* best = nullptr) {
    clear_slot_table();
    std::memset(game_stack.history_table, 0, sizeof game_stack.history_table);
    Move move = NO_MOVE;
    const std::string out = output_of([&] { move = console_search(depth).move; });
    if (best) *best = move;
    return out;
}

// The elapsed-time field of every run of thinking numbers, written as the
// transcripts write it.
std::string masked(const std::string& output) {
    static const std::regex numbers("(\\d+ -?\\d+ )\\d+( \\d+ )");
    return std::regex_replace(output, numbers, "$1@CS@$2");
}

std::string announced(Move move, bool mates = false) {
    std::string text = "\nmove ";
    text += output_of([&] { print_move(game_board, move, move_notation()); });
    text += mates ? "\ncomputer mates\n\n" : "\n\n";
    return text;
}

std::string transcript_out(const char* name) {
    std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/tests/transcripts/" + name + ".out", std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the program printed after the n-th prompt (1 is the first) up to the
// next prompt.
std::string answer_after_prompt(const std::string& out, int n) {
    const std::string prompt = "ostrel> ";
    size_t at = 0;
    for (int i = 0; i < n; i++) {
        at = out.find(prompt, at);
        if (at == std::string::npos) return "<no prompt " + std::to_string(n) + ">";
        at += prompt.size();
    }
    const size_t end = out.find(prompt, at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

class Driver : public testing::Test {
protected:
    void SetUp() override { reset_engine(); }
    void TearDown() override {
        computer_side[0] = computer_side[1] = 0;
        clock_centiseconds = increment_seconds = 0;
        book_count = 0;
        reset_engine();
    }
};

// The searches of the game transcripts, computed again by calling
// run_search on the position and generator state that the transcript's
// commands leave, with the tables the driver clears. The transcripts'
// numbers are therefore those of a search of that very position, and the
// driver's own text follows them.
TEST_F(Driver, TranscriptSearchesAreThoseOfTheirPositions) {
    Move best = NO_MOVE;
    {
        // sd 2, new, e2e4: keys drawn at start-up and again by new, the
        // generator seeded from the clock.
        SCOPED_TRACE("game_new_reply");
        new_game_at_transcript_clock();
        play("e2e4");
        const std::string thinking = masked(search_from_cleared_tables(2, &best));
        EXPECT_EQ(last_search_score, -27);
        EXPECT_EQ(thinking + announced(best), answer_after_prompt(transcript_out("game_new_reply"), 3));
    }
    {
        // sd 1, go at the start, then e7e5: the start-up keys and state.
        SCOPED_TRACE("game_go_start");
        reset_engine();
        const std::string out = transcript_out("game_go_start");
        std::string thinking = masked(search_from_cleared_tables(1, &best));
        EXPECT_EQ(thinking + announced(best), answer_after_prompt(out, 2));
        game_board.make_move(best);
        game_board.hash_history[game_board.ply] = game_board.position_hash();
        play("e7e5");
        thinking = masked(search_from_cleared_tables(1, &best));
        EXPECT_EQ(thinking + announced(best), answer_after_prompt(out, 3));
    }
    {
        // sd 4, fen, both: mate in two (29999, not announced), the one
        // reply, mate in one (30000, announced), and Black is mated.
        SCOPED_TRACE("game_both_mate");
        reset_engine("7k/8/8/8/8/8/1R6/R2K4 w - -");
        std::string expected = masked(search_from_cleared_tables(4, &best));
        EXPECT_EQ(last_search_score, 29999);
        expected += announced(best);
        game_board.make_move(best);
        game_board.hash_history[game_board.ply] = game_board.position_hash();
        EXPECT_EQ(search_from_cleared_tables(4, &best), "");  // one legal move
        expected += announced(best);
        game_board.make_move(best);
        game_board.hash_history[game_board.ply] = game_board.position_hash();
        expected += masked(search_from_cleared_tables(4, &best));
        EXPECT_EQ(last_search_score, MATE_SCORE);
        expected += announced(best, true);
        expected += "game over: 1-0\n";
        EXPECT_EQ(expected, answer_after_prompt(transcript_out("game_both_mate"), 3));
    }
    {
        // xboard, sd 1, nopost / post, setboard, go: the same numbers both
        // times, the variation only with post.
        SCOPED_TRACE("xboard_post");
        std::string expected = "\nfeature done=0\nmaximum search depth is 1 plies\n";
        for (int post : {0, 1}) {
            reset_engine("k6r/8/8/8/8/8/8/K6R w - -");
            post_thinking = post;
            expected += masked(search_from_cleared_tables(1, &best));
            expected += announced(best);
        }
        EXPECT_EQ(expected, answer_after_prompt(transcript_out("xboard_post"), 1));
    }
}

// Out of book the driver drops the book and clears the slot table and the
// history table before it searches: what a previous search left in either
// must not change the search.
TEST_F(Driver, OutOfBookSearchStartsFromClearedTables) {
    constexpr int DEPTH = 3;
    const auto search_as_left = [] { return masked(output_of([] { console_search(DEPTH).move; })); };
    const auto warm_up = [] { output_of([] { console_search(DEPTH + 1).move; }); };
    play("e2e4");
    const std::string cold = masked(search_from_cleared_tables(DEPTH));

    // Leftovers of an earlier search: either table alone changes the result,
    // so the fixture shows a missing clear of each.
    warm_up();
    std::vector<uint16_t> warm_history(game_stack.history_table, game_stack.history_table + HISTORY_SIZE);
    std::memset(game_stack.history_table, 0, sizeof game_stack.history_table);
    ASSERT_NE(search_as_left(), cold) << "stale transposition entries";
    clear_slot_table();
    std::copy(warm_history.begin(), warm_history.end(), game_stack.history_table);
    ASSERT_NE(search_as_left(), cold) << "stale history counters";

    // Both tables warm again, and a book that does not hold the position.
    warm_up();
    set_book({{game_board.position_hash() ^ 0x10000, named("e7e5")}});
    max_depth = DEPTH;
    computer_side[1] = 1;
    const std::string out = masked(output_of(game_driver));
    EXPECT_EQ(book_count, 0);
    ASSERT_EQ(game_board.ply, 2);
    game_board.unmake_move();
    Move best = NO_MOVE;
    const std::string expected = masked(search_from_cleared_tables(DEPTH, &best));
    EXPECT_EQ(expected, cold);
    EXPECT_EQ(out, "\n" + expected + announced(best));
}

// One book move for White in the start position, judged by the score the
// last search left.
struct BookTurn {
    std::string output;
    bool played;
};

BookTurn book_turn_with_score(int score) {
    game_board.setup_fen(START_FEN);
    set_book({{game_board.position_hash(), named("e2e4")}});
    last_search_score = score;
    computer_side[0] = 1;
    computer_side[1] = 0;
    const std::string out = output_of(game_driver);
    const bool played = game_board.ply == 1 && game_board.position.board[4 * 8 + 3] == WHITE_PAWN;
    EXPECT_EQ(computer_side[0], 1) << "resigning does not stop the computer";
    return {out, played};
}

// 'A' announced, 'R' resigned, 'M' announced with "computer mates".
std::string turns_with_scores(const std::vector<int>& scores) {
    const std::string announce = "book: (1)e4\n\nmove e2e4\n\n";
    const std::string mates = "book: (1)e4\n\nmove e2e4\ncomputer mates\n\n";
    const std::string resign = "book: (1)e4\n\nresign\n";
    std::string letters;
    for (int score : scores) {
        const BookTurn turn = book_turn_with_score(score);
        EXPECT_TRUE(turn.played) << "score " << score;
        letters += turn.output == announce ? 'A' : turn.output == mates ? 'M' : turn.output == resign ? 'R' : '?';
        EXPECT_EQ(last_search_score, score) << "a book move leaves the score as it was";
    }
    return letters;
}

TEST_F(Driver, ResignRuleCountsConsecutiveScoresBelowMinus1200) {
    struct Case {
        const char* what;
        std::vector<int> scores;  // the first one, not below, starts the count at 0
        const char* turns;
    };
    const Case cases[] = {
        {"the third resigns, the fourth is announced, the seventh resigns again",
         {0, -1201, -1201, -1201, -1201, -1201, -1201, -1201, -1201},
         "AAARAAARA"},
        {"exactly -1200 does not count and starts again",
         {0, -1201, -1201, -1200, -1201, -1201, -30000},
         "AAAAAAR"},
        {"a good score in between starts again", {0, -30000, -29000, 500, -1300, -1201, -5000}, "AAAAAAR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(turns_with_scores(c.scores), c.turns);
    }
}

TEST_F(Driver, NewGameKeepsTheResignCount) {
    EXPECT_EQ(turns_with_scores({0, -1201, -1201, -1201}), "AAAR");
    cmd_new("new");
    // Three moves were below the threshold, so the next one is announced
    // and starts the count again: the resignation comes with the fourth.
    EXPECT_EQ(turns_with_scores({-1201, -1201, -1201, -1201}), "AAAR");
}

TEST_F(Driver, MateIsAnnouncedFromScore30000) {
    EXPECT_EQ(turns_with_scores({29999, 30000, 30001, 0, 32000}), "AMMAM");
}

// A computer that plays both sides from ply 999: it plays there, and at
// ply 1000 it declares the draw without announcing or playing the move it
// found, even when the side to move is in check.
TEST_F(Driver, GameLengthLimitDrawsAtPly1000) {
    struct Case {
        const char* fen;
        int start_ply;
        const char* book_moves[2];  // for the side to move, then the next
        const char* output;
        int end_ply;
        int played_square;  // -1 none
    };
    const Case cases[] = {
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq -", 999, {"e7e5", "e2e4"},
         "book: (1)e5\n\nmove e7e5\n\nbook: (1)e4\ngame over: 1/2-1/2\ngame is a draw\n", 1000, 4 * 8 + 4},
        {"4k3/8/8/8/8/8/4r3/4K3 w - -", 1000, {"e1e2", nullptr},
         "book: (1)Kxe2\ngame over: 1/2-1/2\ngame is a draw\n", 1000, -1},
        {"4k3/8/8/8/8/8/4R3/4K3 b - -", 1001, {"e8d8", nullptr},
         "book: (1)Kd8\ngame over: 1/2-1/2\ngame is a draw\n", 1001, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        reset_engine(c.fen);
        game_board.ply = c.start_ply;
        game_board.reset_stacks();
        const Move first = named(c.book_moves[0]);
        std::vector<std::pair<uint32_t, Move>> records = {{game_board.position_hash(), first}};
        if (c.book_moves[1]) {
            game_board.make_move(first);
            records.push_back({game_board.position_hash(), named(c.book_moves[1])});
            game_board.unmake_move();
        }
        set_book(records);
        const Position before = game_board.position;
        computer_side[0] = computer_side[1] = 1;
        EXPECT_EQ(output_of(game_driver), c.output);
        EXPECT_STREQ(game_result(), DRAWN_GAME) << "the record takes the draw";
        EXPECT_EQ(game_board.ply, c.end_ply);
        EXPECT_EQ(computer_side[0], 0);
        EXPECT_EQ(computer_side[1], 0);
        if (c.played_square < 0) {
            EXPECT_EQ(std::memcmp(&before, &game_board.position, sizeof game_board.position), 0) << "the board is unchanged";
        } else {
            EXPECT_EQ(game_board.position.board[c.played_square], BLACK_PAWN);
            EXPECT_EQ(game_board.hash_history[game_board.ply], game_board.position_hash());
        }
    }
}

// Under a GUI the same ends are the protocol's result lines with reasons.
TEST_F(Driver, UnderAGuiTheEndIsAResultLine) {
    struct Case {
        const char* fen;
        int start_ply;
        const char* book_move;  // nullptr: the computer has no move
        const char* output;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/8/4r3/4K3 w - -", 1000, "e1e2", "book: (1)Kxe2\n1/2-1/2 {Game too long}\n"},
        {"7k/5Q2/6K1/8/8/8/8/8 b - -", 1, nullptr, "1/2-1/2 {Stalemate}\n"},
        {"7k/6Q1/6K1/8/8/8/8/8 b - -", 1, nullptr, "1-0 {White mates}\n"},
        {"7K/6q1/6k1/8/8/8/8/8 w - -", 0, nullptr, "0-1 {Black mates}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        reset_engine(c.fen);
        xboard_mode = 1;
        game_board.ply = c.start_ply;
        game_board.reset_stacks();
        if (c.book_move != nullptr) set_book({{game_board.position_hash(), named(c.book_move)}});
        computer_side[game_board.side_to_move()] = 1;
        const std::string out = output_of(game_driver);
        // Without a book move the search prints nothing: it has no move.
        EXPECT_EQ(out, c.output);
        EXPECT_EQ(computer_side[0] + computer_side[1], 0);
    }
}

// -------------------------------------------------------------------------
// The game commands.

struct Sides {
    int white, black;
};

TEST_F(Driver, CommandsGiveTheComputerItsSides) {
    struct Case {
        const char* line;
        int ply_before;  // parity: side to move
        Sides before;
        Sides after;
    };
    const Case cases[] = {
        {"go", 0, {0, 1}, {1, 0}},      {"go", 1, {1, 0}, {0, 1}},      {"analyze", 0, {0, 0}, {1, 0}},
        {"analyze", 1, {1, 1}, {0, 1}}, {"both", 0, {0, 0}, {1, 1}},    {"force", 1, {1, 1}, {0, 0}},
        {"white", 1, {1, 0}, {0, 1}},   {"black", 0, {0, 1}, {1, 0}},   {"new", 1, {1, 1}, {0, 1}},
        {"sd 3", 0, {1, 0}, {1, 0}},    {"force 1", 0, {1, 1}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " at ply " << c.ply_before);
        reset_engine();
        game_board.ply = c.ply_before;
        computer_side[0] = c.before.white;
        computer_side[1] = c.before.black;
        const char* line = c.line;
        const Command* row = command_table;
        const std::string word(line, std::strcspn(line, " "));
        while (row->name && word != row->name) row++;
        ASSERT_NE(row->name, nullptr);
        output_of([&] { row->handler(line); });
        EXPECT_EQ(computer_side[0], c.after.white);
        EXPECT_EQ(computer_side[1], c.after.black);
    }
}

// `white` and `black` set the side to move by the ply number, forget the
// moves played before, and leave the board and its rights alone.
TEST_F(Driver, WhiteAndBlackRenumberThePlyAndForgetTheMoves) {
    struct Case {
        void (*command)(const char*);
        int ply;
    };
    for (const Case& c : {Case{cmd_white, 0}, Case{cmd_black, 1}}) {
        reset_engine();
        play("e2e4");
        play("c7c5");
        play("e4e5");
        play("d7d5");  // e5xd6 en passant is now possible
        const Position before = game_board.position;
        ASSERT_NE(before.ep_square, 0);
        c.command(c.ply == 0 ? "white" : "black");
        EXPECT_EQ(game_board.ply, c.ply);
        EXPECT_EQ(std::memcmp(&before, &game_board.position, sizeof game_board.position), 0);
        EXPECT_EQ(game_board.undo_top, 0);
        EXPECT_EQ(game_stack.move_top, 0);
        EXPECT_EQ(game_board.hash_history[game_board.ply], game_board.position_hash());
        EXPECT_EQ(output_of([] { cmd_undo("undo"); }), "cannot undo move\n");
        // The en passant capture stays open for White, and only for White.
        int consumed = 0;
        EXPECT_EQ(parse_move(game_board, game_stack, "e5d6", &consumed) != NO_MOVE, c.ply == 0);
    }
}

// `new`: fresh keys drawn from where the generator stood, the start
// position, the computer on Black, the generator seeded from the calendar
// time; the settings stay.
TEST_F(Driver, NewGameDrawsKeysAndKeepsTheSettings) {
    play("e2e4");
    max_depth = 6;
    move_time_limits.budget_ms = 1234;
    post_thinking = 0;
    clock_centiseconds = 777;
    increment_seconds = 3;
    random_state = 987654321;

    // The keys the generator 16807 * s mod (2^31 - 1) gives from that state:
    // byte i is the low byte of the (i + 1)-th step.
    std::vector<uint8_t> keys(ZOBRIST_BYTES);
    int64_t state = 987654321;
    for (uint8_t& key : keys) {
        state = state * 16807 % 2147483647;
        key = uint8_t(state);
    }

    const int64_t before = std::time(nullptr);
    EXPECT_EQ(output_of([] { cmd_new("new"); }), "");
    const int64_t after = std::time(nullptr);

    EXPECT_EQ(std::memcmp(zobrist_keys, keys.data(), ZOBRIST_BYTES), 0);
    EXPECT_GE(random_state, before % 2147483647);
    EXPECT_LE(random_state, after % 2147483647);
    EXPECT_EQ(game_board.ply, 0);
    EXPECT_EQ(game_board.undo_top, 0);
    EXPECT_EQ(game_board.hash_history[0], game_board.position_hash());
    EXPECT_EQ(game_board.position.board[4 * 8 + 1], WHITE_PAWN);
    EXPECT_EQ(game_board.position.castle_flags, 15);
    EXPECT_EQ(computer_side[0], 0);
    EXPECT_EQ(computer_side[1], 1);
    EXPECT_EQ(max_depth, 6);
    EXPECT_EQ(move_time_limits.budget_ms, 1234);
    EXPECT_EQ(post_thinking, 0);
    EXPECT_EQ(clock_centiseconds, 777);
    EXPECT_EQ(increment_seconds, 3);
}

TEST_F(Driver, AnalyzeSearchesDeepAndKeepsTheDepth) {
    max_depth = 3;
    cmd_analyze("analyze");
    EXPECT_EQ(max_depth, 96);
    EXPECT_EQ(output_of([] { cmd_sd("sd"); }), "maximum search depth is 96 plies\n");
}

}  // namespace
