// Perft: the leaf counts of tests/fixtures/perft.txt and
// tests/fixtures/perft960.txt, counted by the ostrel-perft tool itself,
// plus the tool's own contract (exit status 2 and a message on standard
// error for bad arguments, --divide lines that add up to the total).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "perft_fixture.h"

namespace {

using perft_fixture::CHESS960_FIXTURE_PATH;
using perft_fixture::chess960_fixture;
using perft_fixture::Chess960Position;
using perft_fixture::FIXTURE_PATH;
using perft_fixture::fixture;
using perft_fixture::PerftCase;

struct ToolRun {
    int status = -1;  // exit status, or -1 when the tool did not exit normally
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs ostrel-perft with the given (shell-quoted) arguments.
ToolRun run_perft(const std::string& args) {
    const std::string err_path = testing::TempDir() + "ostrel_perft_stderr_" + std::to_string(getpid()) + ".txt";
    const std::string command = std::string("'") + OSTREL_PERFT + "' " + args + " 2>'" + err_path + "'";
    ToolRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    if (status != -1 && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    std::ifstream err_file(err_path);
    std::stringstream err;
    err << err_file.rdbuf();
    run.err = err.str();
    std::remove(err_path.c_str());
    return run;
}

std::string perft_args(const std::string& variant, bool divide, int depth, const std::string& fen) {
    std::string args;
    if (variant == "knightmate") args += "--knightmate ";
    if (variant == "chess960") args += "--chess960 ";
    if (divide) args += "--divide ";
    return args + std::to_string(depth) + " '" + fen + "'";
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string last_line(const std::string& text) {
    const std::vector<std::string> lines = split_lines(text);
    return lines.empty() ? std::string() : lines.back();
}

TEST(PerftFixtureFile, EveryLineIsACaseOrAComment) {
    ASSERT_TRUE(fixture().opened) << FIXTURE_PATH;
    EXPECT_TRUE(fixture().malformed_lines.empty())
        << "first malformed line: " << (fixture().malformed_lines.empty() ? 0 : fixture().malformed_lines[0]);
    bool has_normal = false, has_knightmate = false;
    for (const PerftCase& c : fixture().cases) {
        has_normal |= c.variant == "normal";
        has_knightmate |= c.variant == "knightmate";
    }
    EXPECT_TRUE(has_normal);
    EXPECT_TRUE(has_knightmate);
}

class PerftCount : public testing::TestWithParam<PerftCase> {};

TEST_P(PerftCount, MatchesTheFixture) {
    const PerftCase& c = GetParam();
    const ToolRun run = run_perft(perft_args(c.variant, false, c.depth, c.fen));
    ASSERT_EQ(run.status, 0) << c.fen << "\n" << run.err;
    EXPECT_EQ(last_line(run.out), "nodes " + std::to_string(c.nodes))
        << c.variant << " depth " << c.depth << ": " << c.fen;
}

INSTANTIATE_TEST_SUITE_P(Fixture, PerftCount, testing::ValuesIn(fixture().cases),
                         perft_fixture::case_name);

TEST(PerftChess960FixtureFile, EveryLineIsAPositionOrAComment) {
    ASSERT_TRUE(chess960_fixture().opened) << CHESS960_FIXTURE_PATH;
    EXPECT_TRUE(chess960_fixture().malformed_lines.empty())
        << "first malformed line: "
        << (chess960_fixture().malformed_lines.empty() ? 0 : chess960_fixture().malformed_lines[0]);
    EXPECT_GE(chess960_fixture().positions.size(), 20u);
}

class PerftChess960Count : public testing::TestWithParam<Chess960Position> {};

TEST_P(PerftChess960Count, MatchesTheFixture) {
    const Chess960Position& p = GetParam();
    const int depth = p.test_depth();
    const ToolRun run = run_perft(perft_args("chess960", false, depth, p.fen));
    ASSERT_EQ(run.status, 0) << p.fen << "\n" << run.err;
    EXPECT_EQ(last_line(run.out), "nodes " + std::to_string(p.counts[size_t(depth - 1)]))
        << "depth " << depth << ": " << p.fen;
}

INSTANTIATE_TEST_SUITE_P(Fixture, PerftChess960Count, testing::ValuesIn(chess960_fixture().positions),
                         perft_fixture::chess960_case_name);

// Arguments the tool must refuse: exit status 2, a message on standard
// error, and no count on standard output.
struct BadArguments {
    const char* what;
    const char* args;
};

const BadArguments BAD_ARGUMENTS[] = {
    {"rank 1 with seven squares", "1 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq -'"},
    {"a letter that is no piece", "1 'rnbqkbnr/pppppppp/8/8/8/4x3/PPPPPPPP/RNBQKBNR w KQkq -'"},
    {"a digit 9", "2 'rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -'"},
    {"a rank with nine squares", "1 'rnbqkbnrp/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -'"},
    {"a pawn on the last rank", "1 'P3k3/8/8/8/8/8/8/4K3 w - -'"},
    {"a pawn on the first rank", "1 '4k3/8/8/8/8/8/8/p3K3 b - -'"},
    {"an empty FEN", "1 ''"},
    {"a bad FEN in Knightmate", "--knightmate 1 'rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBM w KQkq -'"},
    {"depth 0", "0"},
    {"a negative depth", "-3"},
    {"a depth that is no number", "abc"},
    {"a depth with trailing text", "3x"},
    {"a depth above the limit", "21"},
    {"no depth", ""},
    {"no depth after an option", "--divide"},
    {"an unknown option", "--bogus 2"},
    {"a bad FEN in Chess960", "--chess960 1 'rkr5/8/8/8/8/8/8/5RKX b HFca -'"},
};

void PrintTo(const BadArguments& c, std::ostream* out) { *out << c.what; }

class PerftBadArguments : public testing::TestWithParam<BadArguments> {};

TEST_P(PerftBadArguments, ExitWithStatus2AndAMessage) {
    const ToolRun run = run_perft(GetParam().args);
    EXPECT_EQ(run.status, 2) << GetParam().what;
    EXPECT_FALSE(run.err.empty()) << GetParam().what;
    EXPECT_EQ(run.out.find("nodes"), std::string::npos) << GetParam().what << ": " << run.out;
}

INSTANTIATE_TEST_SUITE_P(Refused, PerftBadArguments, testing::ValuesIn(BAD_ARGUMENTS));

// --divide: one "MOVE N" line per legal root move, each move once, their
// counts adding up to the total on the last line, which equals the plain
// count; the number of lines is the depth-1 count.
struct DivideCase {
    const char* variant;
    int depth;
    const char* fen;
};

const DivideCase DIVIDE_CASES[] = {
    // Castling both ways and promotions in the tree.
    {"normal", 3, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"},
    // Promotions at the root, written with a promotion letter.
    {"normal", 2, "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N w - - 0 1"},
    // En passant at the root.
    {"normal", 3, "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1"},
    {"knightmate", 3, "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"},
    {"knightmate", 3, "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1"},
    // Castling written as the king taking its rook, the king staying on g1
    // in one of them.
    {"chess960", 3, "1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w HBhb - 0 1"},
    {"chess960", 2, "2rkr3/pppppppp/8/8/8/8/PPPPPPPP/2RKR3 w ECec - 0 1"},
};

void PrintTo(const DivideCase& c, std::ostream* out) { *out << c.variant << " " << c.depth << " " << c.fen; }

class PerftDivide : public testing::TestWithParam<DivideCase> {};

TEST_P(PerftDivide, LinesAddUpToTheTotal) {
    const DivideCase& c = GetParam();
    const ToolRun divided = run_perft(perft_args(c.variant, true, c.depth, c.fen));
    ASSERT_EQ(divided.status, 0) << divided.err;
    std::vector<std::string> lines = split_lines(divided.out);
    ASSERT_FALSE(lines.empty());
    const std::string total_line = lines.back();
    lines.pop_back();

    const std::regex move_line("([a-h][1-8][a-h][1-8](=[QRBN])?) ([0-9]+)");
    std::set<std::string> moves;
    unsigned long long sum = 0;
    for (const std::string& line : lines) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, move_line)) << "not a divide line: " << line;
        EXPECT_TRUE(moves.insert(match[1]).second) << "move listed twice: " << line;
        sum += std::stoull(match[3]);
    }
    EXPECT_EQ(total_line, "nodes " + std::to_string(sum));

    const ToolRun plain = run_perft(perft_args(c.variant, false, c.depth, c.fen));
    EXPECT_EQ(last_line(plain.out), total_line);
    const ToolRun one_ply = run_perft(perft_args(c.variant, false, 1, c.fen));
    EXPECT_EQ(last_line(one_ply.out), "nodes " + std::to_string(lines.size()));
}

INSTANTIATE_TEST_SUITE_P(Tool, PerftDivide, testing::ValuesIn(DIVIDE_CASES));

}  // namespace
