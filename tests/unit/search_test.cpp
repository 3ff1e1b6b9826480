// The alpha-beta search with its transposition table, repetition test and
// history counters, and the iterative-deepening root with its thinking
// output.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "shell/time_control.h"
#include "test_support.h"

namespace {

constexpr int square(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }
constexpr Move coordinate(const char* text) { return make_plain(square(text), square(text + 2)); }

struct Searched {
    Move move;
    int score;
    uint32_t nodes;
    std::string output;
};

Searched search(int depth) {
    testing::internal::CaptureStdout();
    const Move move = console_search(depth).move;
    const std::string output = testing::internal::GetCapturedStdout();
    return {move, last_search_score, main_search_thread().nodes, output};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// One thinking line: "depth score centiseconds nodes " and the variation.
struct Thinking {
    int depth;
    int score;
    long centiseconds;
    long nodes;
    std::string variation;
};

Thinking parse_thinking(const std::string& line) {
    static const std::regex pattern("(\\d+) (-?\\d+) (\\d+) (\\d+) (.*)");
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, pattern)) << line;
    if (m.empty()) return {};
    return {std::stoi(m[1]), std::stoi(m[2]), std::stol(m[3]), std::stol(m[4]), m[5]};
}

TtEntry& slot_of(uint32_t hash) { return slot_table[(hash >> 16) % SLOT_COUNT].tt; }

uint32_t hash_after(Move move) {
    game_board.make_move(move);
    const uint32_t hash = game_board.position_hash();
    game_board.unmake_move();
    return hash;
}

void plant(uint32_t hash, int score, int bound, int depth, Move move = NO_MOVE) {
    TtEntry& entry = slot_of(hash);
    entry.check = uint16_t(hash);
    entry.move = move;
    entry.score = int16_t(score);
    entry.bound = int8_t(bound);
    entry.depth = int8_t(depth);
}

// ---------------------------------------------------------------------------
// Mates, stalemates and the cases without a search

TEST(RootSearch, FindsMatesWithTheirDistance) {
    struct Case {
        const char* label;
        const char* fen;
        int depth;
        const char* move;  // nullptr: any move loses the same way
        int score;
    };
    // Each mate is the only one of its length; none is shorter.
    const Case cases[] = {
        {"mate in one", "k7/8/1K6/8/8/8/8/7R w - -", 2, "h1h8", 30000},
        {"mate in one, deeper search", "k7/8/1K6/8/8/8/8/7R w - -", 3, "h1h8", 30000},
        {"mate in two", "kbK5/pp6/1P6/8/8/8/8/R7 w - -", 4, "a1a6", 29999},
        {"mate in three", "r5rk/5p1p/5R2/4B3/8/8/7P/7K w - -", 6, "f6a6", 29998},
        {"mated on the first reply", "k7/8/1K6/6p1/8/8/8/7R b - -", 3, nullptr, -30000},
        {"mated on the second reply", "r5rk/5p1p/R7/4B3/8/8/7P/7K b - -", 5, nullptr, -29999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        reset_engine(c.fen);
        const Searched r = search(c.depth);
        EXPECT_EQ(r.score, c.score);
        if (c.move) {
            EXPECT_EQ(r.move, coordinate(c.move));
        }
        EXPECT_TRUE(is_legal_move(game_board, game_stack, r.move));
        const std::vector<std::string> lines = lines_of(r.output);
        ASSERT_EQ(lines.size(), size_t(c.depth));
        const Thinking last = parse_thinking(lines.back());
        EXPECT_EQ(last.depth, c.depth);
        EXPECT_EQ(last.score, c.score);
        EXPECT_EQ(last.nodes, long(r.nodes));
        if (c.move) {
            EXPECT_EQ(last.variation.substr(0, 5), std::string(c.move) + " ");
        }
    }
}

TEST(RootSearch, NoLegalMoveGivesNoMoveAndNoOutput) {
    const char* fens[] = {
        "k7/1Q6/1K6/8/8/8/8/8 b - -",  // mated
        "k7/8/1Q6/8/8/8/8/7K b - -",   // stalemated
    };
    for (const char* fen : fens) {
        SCOPED_TRACE(fen);
        reset_engine(fen);
        const Searched r = search(4);
        EXPECT_EQ(r.move, NO_MOVE);
        EXPECT_EQ(r.score, INT_MIN);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(game_stack.move_top, 0);
    }
}

TEST(RootSearch, SingleLegalMoveIsReturnedAfterOneIteration) {
    reset_engine("k7/8/1K6/8/8/8/8/7R b - -");  // only Kb8
    const Searched r = search(6);
    EXPECT_EQ(r.move, coordinate("a8b8"));
    EXPECT_EQ(r.output, "");
    EXPECT_EQ(r.nodes, 1u);  // one quiescence node; the root is not counted
    EXPECT_EQ(game_stack.move_top, 0);
}

TEST(RootSearch, FirstIterationIsBoundedInNodes) {
    // Every queen may take a defended queen here, and the exchanges would
    // run for hours; the first iteration ends a little past its bound
    // instead, with a legal move. Kiwipete, the busiest ordinary position,
    // stays below the bound and is searched in full.
    struct Case {
        const char* fen;
        bool bounded;
    };
    const Case cases[] = {
        {"qqqqkqqq/1qq5/8/8/8/8/1QQ5/QQQQKQQQ w - -", true},
        {"rnbqkbnr/qqqqqqqq/8/8/8/8/QQQQQQQQ/RNBQKBNR w - -", true},
        {"qqqqqqqk/qqqqqqqq/8/8/8/8/QQQQQQQQ/QQQQQQQK b - -", true},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        reset_engine(c.fen);
        const Searched r = search(1);
        EXPECT_TRUE(is_legal_move(game_board, game_stack, r.move));
        if (c.bounded) {
            EXPECT_GE(r.nodes, FIRST_ITERATION_NODES);
            EXPECT_LT(r.nodes, FIRST_ITERATION_NODES + uint32_t(MAX_MOVES_PER_LIST));
        } else {
            EXPECT_EQ(r.nodes, 75709u);
        }
    }
}

TEST(RootSearch, DepthBelowOneSearchesNothing) {
    for (int depth : {0, -1, INT_MIN}) {
        SCOPED_TRACE(depth);
        reset_engine();
        last_search_score = 77;
        const Searched r = search(depth);
        EXPECT_EQ(r.move, NO_MOVE);
        EXPECT_EQ(r.score, 0);
        EXPECT_EQ(r.output, "");
        EXPECT_EQ(r.nodes, 0u);
        EXPECT_EQ(game_stack.move_top, 0);
    }
}

TEST(RootSearch, DepthIsCappedAt96) {
    // Either white king move stalemates Black, so every iteration is tiny.
    const char* fen = "k1K5/p1P5/P7/8/8/8/8/8 w - -";
    reset_engine(fen);
    const Searched capped = search(96);
    reset_engine(fen);
    const Searched asked = search(200);
    reset_engine(fen);
    const Searched shorter = search(95);

    EXPECT_EQ(capped.score, 0);
    EXPECT_EQ(asked.score, 0);
    EXPECT_EQ(asked.move, capped.move);
    EXPECT_EQ(asked.nodes, capped.nodes);
    EXPECT_LT(shorter.nodes, capped.nodes);
    const std::vector<std::string> lines = lines_of(asked.output);
    ASSERT_EQ(lines.size(), 96u);
    EXPECT_EQ(parse_thinking(lines.back()).depth, 96);
    EXPECT_EQ(parse_thinking(lines.back()).nodes, long(asked.nodes));
}

// ---------------------------------------------------------------------------
// Thinking output

// Iteration 1 of a search from the start position, worked out without the
// search: the root moves in their sorted order, each scored by the static
// evaluation after it (no reply to a first move can capture, so each
// quiescence child stands pat). The first move is searched with the full
// window; every later move that scores above the best so far fails high on
// the null window and is searched once more.
struct FirstIteration {
    int score = INT_MIN;
    uint32_t nodes = 0;
    bool last_move_best = false;  // only then is a variation printed
};

FirstIteration first_iteration_by_hand() {
    SearchThread& thread = start_search_here();
    Board& board = thread.board;
    MoveStack& moves = thread.moves;
    FirstIteration result;
    const int mark = moves.move_top;
    generate_moves(board, moves, 0);
    moves.sort_moves(mark, moves.move_top);
    for (int i = mark; i < moves.move_top; i++) {
        board.make_move(moves.move_stack[i].move);
        board.compute_attacks();
        const int score = thread.evaluate();
        board.unmake_move();
        result.nodes++;
        result.last_move_best = score > result.score;
        if (score > result.score) {
            if (i > mark) result.nodes++;
            result.score = score;
        }
    }
    moves.move_top = mark;
    board.compute_attacks();
    return result;
}

TEST(RootSearch, ThinkingLinesOfTheStartPosition) {
    reset_engine();
    const FirstIteration expected_first = first_iteration_by_hand();
    ASSERT_GT(expected_first.nodes, 20u);

    const Searched r = search(3);
    const std::vector<std::string> lines = lines_of(r.output);
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(r.output.back(), '\n');
    long previous_nodes = 0;
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(lines[i]);
        const Thinking t = parse_thinking(lines[i]);
        EXPECT_EQ(t.depth, i + 1);
        EXPECT_GT(t.nodes, previous_nodes);
        previous_nodes = t.nodes;
        // Every line has its variation, the root move first; every move is
        // printed with a blank.
        EXPECT_FALSE(t.variation.empty());
        EXPECT_EQ(t.variation.back(), ' ');
    }
    const Thinking first = parse_thinking(lines[0]);
    EXPECT_EQ(first.nodes, long(expected_first.nodes));
    EXPECT_EQ(first.score, expected_first.score);
    const Thinking last = parse_thinking(lines[2]);
    EXPECT_EQ(last.score, r.score);
    EXPECT_EQ(last.nodes, long(r.nodes));
    testing::internal::CaptureStdout();
    print_move(game_board, r.move, move_notation());
    EXPECT_EQ(last.variation.substr(0, 5), testing::internal::GetCapturedStdout() + " ");
    // The variation was played out and taken back.
    EXPECT_EQ(game_board.ply, 0);
    EXPECT_EQ(game_board.undo_top, 0);
    EXPECT_EQ(game_stack.move_top, 0);
}

TEST(RootSearch, WithoutPostTheNumbersRunTogether) {
    reset_engine();
    const Searched posted = search(3);
    reset_engine();
    post_thinking = 0;
    const Searched quiet = search(3);

    // The same search; only the variations and line ends are left out.
    EXPECT_EQ(quiet.nodes, posted.nodes);
    EXPECT_EQ(quiet.move, posted.move);
    std::string numbers;
    for (const std::string& line : lines_of(posted.output)) {
        const Thinking t = parse_thinking(line);
        numbers += std::to_string(t.depth) + " " + std::to_string(t.score) + " CS " + std::to_string(t.nodes) + " ";
    }
    static const std::regex centiseconds("(\\d+ -?\\d+ )\\d+( \\d+ )");
    EXPECT_EQ(std::regex_replace(quiet.output, centiseconds, "$1CS$2"), numbers);
}

TEST(RootSearch, SpentBudgetStopsAfterTheFirstIteration) {
    reset_engine();
    const FirstIteration expected = first_iteration_by_hand();
    move_time_limits.budget_ms = 0;
    const Searched r = search(5);
    // The numbers of iteration 1 and its move, without a line end.
    const std::regex first_line("1 " + std::to_string(expected.score) + " \\d+ " +
                                std::to_string(expected.nodes) + " [a-h][1-8][a-h][1-8] ");
    EXPECT_TRUE(std::regex_match(r.output, first_line)) << r.output;
    EXPECT_EQ(r.nodes, expected.nodes);
    EXPECT_EQ(r.score, expected.score);
    EXPECT_NE(r.move, NO_MOVE);
    EXPECT_EQ(game_stack.move_top, 0);
}

// The transcripts of `test` show the search's numbers: the scores and node
// counts of its iterations are the search's signature, and the transcripts
// pin them. These searches start from the state of a fresh process, as the
// transcripts do, and must print exactly the lines the transcripts expect.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the transcript expects between the n-th prompt and the next one.
std::string transcript_answer(const char* name, int n) {
    const std::string out = read_file(std::string(OSTREL_SOURCE_DIR) + "/tests/transcripts/" + name + ".out");
    const std::string prompt = "ostrel> ";
    size_t at = 0;
    for (int i = 0; i < n; i++) {
        at = out.find(prompt, at);
        if (at == std::string::npos) return "(no prompt " + std::to_string(n) + ")";
        at += prompt.size();
    }
    const size_t end = out.find(prompt, at);
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The output with each elapsed-time field written as the transcripts write
// it. Variations hold no run of four numbers, so only the thinking numbers
// match.
std::string masked(const std::string& output) {
    static const std::regex numbers("(\\d+ -?\\d+ )\\d+( \\d+ )");
    return std::regex_replace(output, numbers, "$1@CS@$2");
}

// The `test` searches of the transcripts, each from the state of a fresh
// process.
struct TranscriptSearch {
    const char* transcript;
    int prompt;  // the answer follows this prompt
    int depth;
    int earlier_searches;  // run first in the same process, same depth
    int post;
    int64_t budget;
};
constexpr TranscriptSearch TRANSCRIPT_SEARCHES[] = {
    {"search_test_post", 1, 3, 0, 1, NO_TIME_LIMIT},
    {"search_test_nopost", 2, 3, 0, 0, NO_TIME_LIMIT},
    {"search_test_default_depth", 1, 4, 0, 1, NO_TIME_LIMIT},
    {"search_test_sd", 2, 2, 0, 1, NO_TIME_LIMIT},
    {"search_test_twice", 1, 2, 0, 1, NO_TIME_LIMIT},
    // The second search finds the tables of the first.
    {"search_test_twice", 2, 2, 1, 1, NO_TIME_LIMIT},
    {"search_test_st0", 2, 3, 0, 1, 0},
    // `test` after `st` searches to 32 plies; with the budget spent every
    // search stops after iteration 1, whatever its depth.
    {"search_test_st0", 3, 32, 1, 1, 0},
    {"search_test_silent", 3, 4, 0, 1, NO_TIME_LIMIT},
};

// Runs one of them; its output with each elapsed-time field masked.
std::string transcript_search(const TranscriptSearch& c) {
    reset_engine();
    post_thinking = c.post;
    move_time_limits.budget_ms = c.budget;
    move_time_limits.hard_ms = c.budget;
    for (int i = 0; i < c.earlier_searches; i++) search(c.depth);
    return search(c.depth).output;
}

TEST(TranscriptSignature, TestCommandSearchesMatchTheTranscripts) {
    for (const TranscriptSearch& c : TRANSCRIPT_SEARCHES) {
        SCOPED_TRACE(testing::Message() << c.transcript << " after prompt " << c.prompt);
        EXPECT_EQ(masked(transcript_search(c)), transcript_answer(c.transcript, c.prompt));
    }
}

// The same searches on a clock that never moves, under the limits a clock
// of one minute gives, print what the transcripts print, the elapsed time
// 0 in every line: where no limit is reached, time control changes nothing.
int64_t frozen_clock() { return 1'700'000'000'000; }

TEST(TranscriptSignature, FrozenClockUnderAClockChangesNothing) {
    for (const TranscriptSearch& c : TRANSCRIPT_SEARCHES) {
        SCOPED_TRACE(testing::Message() << c.transcript << " after prompt " << c.prompt);
        reset_engine();
        post_thinking = c.post;
        search_clock = frozen_clock;
        move_time_limits = budget_from_clock(60000, 0, 0);
        if (c.budget == 0) move_time_limits = budget_from_move_time(0);
        for (int i = 0; i < c.earlier_searches; i++) search(c.depth);
        const std::string expected = std::regex_replace(transcript_answer(c.transcript, c.prompt), std::regex("@CS@"), "0");
        EXPECT_EQ(search(c.depth).output, expected);
        search_clock = wall_clock_ms;
    }
}

TEST(RootSearch, RestoresPositionAndStacks) {
    reset_engine("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -");
    const Position before = game_board.position;
    search(3);
    EXPECT_EQ(std::memcmp(&before, &game_board.position, sizeof game_board.position), 0);
    EXPECT_EQ(game_board.ply, 0);
    EXPECT_EQ(main_search_thread().root_ply, 0);
    EXPECT_EQ(game_board.undo_top, 0);
    EXPECT_EQ(game_stack.move_top, 0);
}

TEST(SubtreeKey, LargerSubtreesGetSmallerKeys) {
    struct Case {
        uint32_t size;
        uint16_t key;
    };
    const Case cases[] = {
        {0, 0xFFFF},
        {1, 0xFFFE},
        {2047, uint16_t(~2047)},
        {2048, uint16_t(~(2048 | 1024))},
        {4095, uint16_t(~(2048 | 2047))},
        {4096, uint16_t(~(4096 | 1024))},
        {8191, uint16_t(~(4096 | 2047))},
        {8192, uint16_t(~(6144 | 1024))},
        {0xFFFFFFFF, uint16_t(~(21 * 2048 | 2047))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(subtree_key(c.size), c.key);
    }
}

// ---------------------------------------------------------------------------
// alpha_beta

TEST(AlphaBeta, NodeWithoutLegalMoveScoresMateOrStalemate) {
    struct Case {
        const char* fen;
        int score;
    };
    const Case cases[] = {
        {"k7/1Q6/1K6/8/8/8/8/8 b - -", -30000},
        {"k7/8/1Q6/8/8/8/8/7K b - -", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        reset_engine(c.fen);
        start_search_here();
        const uint32_t hash = game_board.position_hash();
        EXPECT_EQ(searched().alpha_beta(3, -INFINITE_SCORE, INFINITE_SCORE), c.score);
        EXPECT_EQ(searched().nodes, 1u);
        EXPECT_EQ(searched().variation[0].length, 0);  // no move to put into the variation
        const TtEntry& entry = slot_of(hash);
        EXPECT_EQ(entry.check, uint16_t(hash));
        EXPECT_EQ(entry.move, NO_MOVE);
        EXPECT_EQ(entry.score, c.score);
        EXPECT_EQ(entry.depth, 3);
        EXPECT_EQ(entry.bound, 0);
    }
}

TEST(AlphaBeta, CheckExtensionLetsDepthOneSeeTheMate) {
    // White is in check from the rook on d8 and answers Rxd8, mate. Replies
    // to a check keep the depth, so the reply is searched by alpha_beta,
    // which sees that Black has no move.
    reset_engine("R2r2k1/5ppp/8/8/8/8/8/3K4 w - -");
    start_search_here();
    EXPECT_EQ(searched().alpha_beta(1, -INFINITE_SCORE, INFINITE_SCORE), MATE_SCORE);
    EXPECT_EQ(slot_of(game_board.position_hash()).move, coordinate("a8d8"));
}

TEST(AlphaBeta, RepetitionNeedsTwoEarlierOccurrences) {
    reset_engine();
    const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
    auto play_shuffle = [&] {
        for (const char* text : shuffle) {
            int consumed = 0;
            const Move move = parse_move(game_board, game_stack, text, &consumed);
            ASSERT_NE(move, NO_MOVE) << text;
            game_board.make_move(move);
            game_board.hash_history[game_board.ply] = game_board.position_hash();
        }
    };

    play_shuffle();  // the start position again, once before
    start_search_here();
    searched().alpha_beta(2, -INFINITE_SCORE, INFINITE_SCORE);
    EXPECT_GT(searched().nodes, 1u);

    play_shuffle();  // and now twice before
    clear_slot_table();
    uint16_t history_before[HISTORY_SIZE];
    std::memcpy(history_before, game_stack.history_table, sizeof game_stack.history_table);
    start_search_here();
    EXPECT_EQ(searched().alpha_beta(2, -INFINITE_SCORE, INFINITE_SCORE), 0);
    EXPECT_EQ(searched().nodes, 1u);
    EXPECT_EQ(searched().variation[0].length, 0);               // no line
    EXPECT_EQ(slot_of(game_board.position_hash()).depth, 0);    // nothing stored
    EXPECT_EQ(std::memcmp(history_before, searched().moves.history_table, sizeof searched().moves.history_table), 0);
    EXPECT_EQ(game_board.ply, 8);
}

TEST(AlphaBeta, MateScoresMoveOneStepTowardZero) {
    // Black's only move is Kb8; the table answers for the position after it.
    struct Case {
        int child;
        int score;
    };
    const Case cases[] = {
        {30000, -29999}, {29500, -29499}, {29001, -29000}, {29000, -29000}, {-500, 500}, {-30000, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.child);
        reset_engine("k7/8/1K6/8/8/8/8/7R b - -");
        start_search_here();
        plant(hash_after(coordinate("a8b8")), c.child, 0, 10);
        EXPECT_EQ(searched().alpha_beta(2, -INFINITE_SCORE, INFINITE_SCORE), c.score);
        EXPECT_EQ(searched().nodes, 2u);
    }
}

// A position whose every move leads to a quiet position: at depth 1 its
// score is the best static score after a move, whatever the window.
constexpr char QUIET_FEN[] = "4k3/8/8/8/8/8/4P3/4K3 w - -";

int quiet_value() {
    int best = INT_MIN;
    const int mark = searched().moves.move_top;
    generate_moves(searched().board, searched().moves, 0);
    while (searched().moves.move_top > mark) {
        const Move move = searched().moves.move_stack[--searched().moves.move_top].move;
        searched().board.make_move(move);
        searched().board.compute_attacks();
        if (!searched().board.mover_in_check()) best = std::max(best, searched().evaluate());
        searched().board.unmake_move();
    }
    searched().board.compute_attacks();
    return best;
}

TEST(AlphaBeta, TableStoreBoundComesFromTheWindow) {
    struct Case {
        int alpha, beta;  // offsets from the true score
        int bound;
    };
    const Case cases[] = {
        {-INFINITE_SCORE, INFINITE_SCORE, 0}, {-10, 10, 0}, {5, 50, -1}, {0, 50, -1}, {-50, -5, 1}, {-50, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha << " " << c.beta);
        reset_engine(QUIET_FEN);
        start_search_here();
        const int value = quiet_value();
        const int alpha = c.alpha == -INFINITE_SCORE ? -INFINITE_SCORE : value + c.alpha;
        const int beta = c.beta == INFINITE_SCORE ? INFINITE_SCORE : value + c.beta;
        const int score = searched().alpha_beta(1, alpha, beta);
        if (c.bound <= 0) {
            EXPECT_EQ(score, value);  // fail-soft: below alpha too
        } else {
            EXPECT_GE(score, beta);
        }
        const TtEntry& entry = slot_of(game_board.position_hash());
        EXPECT_EQ(entry.check, uint16_t(game_board.position_hash()));
        EXPECT_EQ(entry.score, score);
        EXPECT_EQ(entry.depth, 1);
        EXPECT_EQ(entry.bound, c.bound);
        EXPECT_NE(entry.move, NO_MOVE);
    }
}

TEST(AlphaBeta, TableProbeNarrowsTheWindowOrCuts) {
    struct Case {
        const char* label;
        int bound;
        int entry_depth;
        int offset;        // the entry's score, from the true score
        int alpha, beta;   // from the entry's score
        bool cut;          // returns the entry's score without a search
        int stored_bound;  // after a search
    };
    const Case cases[] = {
        {"exact", 0, 1, 200, -INFINITE_SCORE, INFINITE_SCORE, true, 0},
        {"exact above the window", 0, 5, 200, -300, -250, true, 0},
        {"exact below the window", 0, 5, -200, 250, 300, true, 0},
        {"exact but too shallow", 0, 0, 200, -INFINITE_SCORE, INFINITE_SCORE, false, 0},
        {"upper bound at or below alpha", -1, 3, 200, 10, 100, true, 0},
        {"upper bound inside the window", -1, 3, 200, -100, 100, false, -1},
        {"lower bound at or above beta", 1, 3, -200, -100, -10, true, 0},
        // alpha is raised to the entry's score, yet the store uses the
        // call's window: the true score lies inside it, so it is exact.
        {"lower bound inside the window", 1, 3, 50, -150, 50, false, 0},
        {"lower bound below alpha changes nothing", 1, 3, -300, 250, 350, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        reset_engine(QUIET_FEN);
        start_search_here();
        const int value = quiet_value();
        const uint32_t hash = game_board.position_hash();
        const int entry_score = value + c.offset;
        plant(hash, entry_score, c.bound, c.entry_depth);
        const int alpha = c.alpha == -INFINITE_SCORE ? -INFINITE_SCORE : entry_score + c.alpha;
        const int beta = c.beta == INFINITE_SCORE ? INFINITE_SCORE : entry_score + c.beta;
        searched().nodes = 0;
        const int score = searched().alpha_beta(1, alpha, beta);
        if (c.cut) {
            EXPECT_EQ(score, entry_score);
            EXPECT_EQ(searched().nodes, 1u);
            EXPECT_EQ(slot_of(hash).depth, c.entry_depth);  // no store
        } else {
            EXPECT_GT(searched().nodes, 1u);
            if (c.stored_bound <= 0) {
                EXPECT_EQ(score, value);
            }
            EXPECT_EQ(slot_of(hash).depth, 1);  // always replaced
            EXPECT_EQ(slot_of(hash).bound, c.stored_bound);
        }
    }
}

TEST(AlphaBeta, TableMoveIsTriedFirstEvenWhenTooShallowToCut) {
    // With the window (-32000, -31999) the first legal move cuts, so the
    // stored best move is the one tried first.
    for (const char* text : {"e2e3", "e1d1", "e1f2"}) {
        SCOPED_TRACE(text);
        reset_engine(QUIET_FEN);
        start_search_here();
        const uint32_t hash = game_board.position_hash();
        plant(hash, 1000, 0, 1, coordinate(text));
        EXPECT_NE(searched().alpha_beta(2, -INFINITE_SCORE, -INFINITE_SCORE + 1), 1000);
        EXPECT_EQ(slot_of(hash).move, coordinate(text));
        EXPECT_EQ(slot_of(hash).depth, 2);
        // The mark that put it first is gone again.
        for (uint16_t counter : searched().moves.history_table) EXPECT_EQ(counter & HASH_MOVE_MARK, 0);
    }
}

TEST(AlphaBeta, AllZeroTableBehavesAsEmpty) {
    // Bend one key so that the position's hash has its low 16 bits clear:
    // its cleared slot then matches the position with depth 0 and move 0.
    reset_engine(QUIET_FEN);
    const uint32_t low = game_board.position_hash() & 0xFFFF;
    uint8_t* key = zobrist_keys + (WHITE_KING - 1) * 256 + square("e1") * 4;
    key[0] ^= uint8_t(low);
    key[1] ^= uint8_t(low >> 8);
    const uint32_t hash = game_board.position_hash();
    ASSERT_EQ(hash & 0xFFFF, 0u);

    start_search_here();
    const int matched = searched().alpha_beta(2, -INFINITE_SCORE, INFINITE_SCORE);
    const uint32_t matched_nodes = searched().nodes;
    const TtEntry matched_entry = slot_of(hash);
    uint16_t matched_history[HISTORY_SIZE];
    std::memcpy(matched_history, searched().moves.history_table, sizeof game_stack.history_table);

    // The same search with a slot that does not match.
    clear_slot_table();
    std::memset(game_stack.history_table, 0, sizeof game_stack.history_table);
    slot_of(hash).check = 0xFFFF;
    start_search_here();
    EXPECT_EQ(searched().alpha_beta(2, -INFINITE_SCORE, INFINITE_SCORE), matched);
    EXPECT_EQ(searched().nodes, matched_nodes);
    EXPECT_EQ(std::memcmp(&slot_of(hash), &matched_entry, sizeof matched_entry), 0);
    EXPECT_EQ(std::memcmp(searched().moves.history_table, matched_history, sizeof searched().moves.history_table), 0);
}

TEST(AlphaBeta, HistoryCountersAreDividedBySixteenPastFiveHundredEleven) {
    // Black's only move Kb8 is the best move of the node; at depth 4 it gains
    // 16. No move of the little tree below goes from a1 to h2.
    const Move forced = coordinate("a8b8");
    const Move untouched = coordinate("a1h2");
    struct Case {
        uint16_t before;
        uint16_t after;
        uint16_t other_after;
    };
    const Case cases[] = {{500, 32, 20}, {496, 32, 20}, {495, 511, 320}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        reset_engine("k7/8/1K6/8/8/8/8/7R b - -");
        game_stack.history_table[forced] = c.before;
        game_stack.history_table[untouched] = 320;
        start_search_here();
        searched().alpha_beta(4, -INFINITE_SCORE, INFINITE_SCORE);
        EXPECT_EQ(searched().moves.history_table[forced], c.after);
        EXPECT_EQ(searched().moves.history_table[untouched], c.other_after);
    }
}

}  // namespace
