// The perft fixtures read once: every case of tests/fixtures/perft.txt
// (variant, depth, leaf count and FEN) and every position of
// tests/fixtures/perft960.txt (FEN and the counts by depth), and the lines
// of each that are neither a case nor a comment.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace perft_fixture {

inline const char* const FIXTURE_PATH = OSTREL_SOURCE_DIR "/tests/fixtures/perft.txt";

// One line of the fixture file: "variant depth nodes fen".
struct PerftCase {
    int line = 0;
    std::string variant;
    int depth = 0;
    unsigned long long nodes = 0;
    std::string fen;
};

struct Fixture {
    bool opened = false;
    std::vector<PerftCase> cases;
    std::vector<int> malformed_lines;
};

inline void PrintTo(const PerftCase& c, std::ostream* out) { *out << c.variant << " " << c.depth << " " << c.fen; }

// Test names by variant and fixture line: "normal_line28".
inline std::string case_name(const testing::TestParamInfo<PerftCase>& param_info) {
    return param_info.param.variant + "_line" + std::to_string(param_info.param.line);
}

inline Fixture read_fixture() {
    Fixture fixture;
    std::ifstream file(FIXTURE_PATH);
    fixture.opened = file.is_open();
    std::string text;
    for (int line = 1; std::getline(file, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        std::istringstream in(text);
        PerftCase c;
        c.line = line;
        in >> c.variant >> c.depth >> c.nodes >> std::ws;
        std::getline(in, c.fen);
        const bool ok = !in.bad() && (c.variant == "normal" || c.variant == "knightmate") && c.depth >= 1 &&
                        !c.fen.empty() && c.fen.find('\'') == std::string::npos;
        if (ok)
            fixture.cases.push_back(c);
        else
            fixture.malformed_lines.push_back(line);
    }
    return fixture;
}

inline const Fixture& fixture() {
    static const Fixture loaded = read_fixture();
    return loaded;
}

inline const char* const CHESS960_FIXTURE_PATH = OSTREL_SOURCE_DIR "/tests/fixtures/perft960.txt";

// One line of the Chess960 fixture: "FEN ;D1 N ;D2 N ...", the counts of
// depths 1, 2, ... in order. The tests count the deepest depth whose count
// is at most CHESS960_TEST_LEAVES.
constexpr unsigned long long CHESS960_TEST_LEAVES = 2000000;
struct Chess960Position {
    int line = 0;
    std::string fen;
    std::vector<unsigned long long> counts;  // counts[d - 1]: the leaves at depth d

    int test_depth() const {
        int depth = 0;
        while (depth < int(counts.size()) && counts[size_t(depth)] <= CHESS960_TEST_LEAVES) depth++;
        return depth;
    }
};

struct Chess960Fixture {
    bool opened = false;
    std::vector<Chess960Position> positions;
    std::vector<int> malformed_lines;
};

inline void PrintTo(const Chess960Position& p, std::ostream* out) { *out << p.fen; }

inline std::string chess960_case_name(const testing::TestParamInfo<Chess960Position>& param_info) {
    return "chess960_line" + std::to_string(param_info.param.line);
}

inline Chess960Fixture read_chess960_fixture() {
    Chess960Fixture fixture;
    std::ifstream file(CHESS960_FIXTURE_PATH);
    fixture.opened = file.is_open();
    std::string text;
    for (int line = 1; std::getline(file, text); line++) {
        if (text.empty() || text[0] == '#') continue;
        Chess960Position p;
        p.line = line;
        const size_t first = text.find(" ;");
        bool ok = first != std::string::npos && first > 0;
        if (ok) p.fen.assign(text, 0, first);
        ok = ok && p.fen.find('\'') == std::string::npos;
        std::istringstream in(ok ? text.c_str() + first : "");
        std::string depth;
        unsigned long long nodes = 0;
        while (ok && in >> depth >> nodes) {
            ok = depth == ";D" + std::to_string(p.counts.size() + 1);
            p.counts.push_back(nodes);
        }
        ok = ok && in.eof();
        if (ok && p.test_depth() >= 1)
            fixture.positions.push_back(p);
        else
            fixture.malformed_lines.push_back(line);
    }
    return fixture;
}

inline const Chess960Fixture& chess960_fixture() {
    static const Chess960Fixture loaded = read_chess960_fixture();
    return loaded;
}

}  // namespace perft_fixture
