// The perft fixtures (tests/fixtures/perft.txt) read once: every case's
// variant, depth, leaf count and FEN, and the lines that are neither a
// case nor a comment.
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

}  // namespace perft_fixture
