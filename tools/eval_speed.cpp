// ostrel-eval-speed: how many strong evaluations a second one thread
// makes, over the positions of a FEN file read in both variants.
//
//   ostrel-eval-speed [FILE [ROUNDS]]
//
// FILE holds one FEN a line ('#' starts a comment line); by default the
// tests' fixture of the strong evaluation. Each round evaluates every
// position once; the rounds run in BATCHES batches, and the fastest batch
// gives the speed, which a loaded machine disturbs least. Standard output
// gets the sum of all evaluations (the same on every run); the speed goes
// to standard error.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "search/strong_eval.h"

namespace {

constexpr int DEFAULT_ROUNDS = 2000;
constexpr int BATCHES = 10;

struct Sample {
    PieceSets sets;
    int side;
    int knightmate;
};

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : OSTREL_SOURCE_DIR "/tests/fixtures/strong_eval_positions.txt";
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : DEFAULT_ROUNDS;
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 2;
    }
    init_keys();
    static Board board;  // a Board is large: kept off the stack
    std::vector<Sample> samples;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        for (int variant = 0; variant < 2; variant++) {
            knightmate = variant;
            if (!board.read_fen(line.c_str())) continue;
            samples.push_back({board.piece_sets, board.side_to_move(), variant});
        }
    }
    if (samples.empty()) {
        std::fprintf(stderr, "no positions in %s\n", path.c_str());
        return 2;
    }
    long long sum = 0;
    double fastest = 1e30;
    const int per_batch = std::max(1, rounds / BATCHES);
    for (int batch = 0; batch < BATCHES; batch++) {
        const auto start = std::chrono::steady_clock::now();
        for (int round = 0; round < per_batch; round++)
            for (const Sample& s : samples) {
                knightmate = s.knightmate;
                sum += evaluate_piece_sets(s.sets, s.side, STRONG_WEIGHTS);
            }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fastest = std::min(fastest, seconds);
    }
    const double evaluations = double(per_batch) * double(samples.size());
    std::printf("%zu positions, %d rounds, sum %lld\n", samples.size(), per_batch * BATCHES, sum);
    std::fprintf(stderr, "fastest batch: %.0f evaluations in %.4f s: %.2f million a second, %.0f ns each\n", evaluations,
                 fastest, evaluations / fastest / 1e6, fastest / evaluations * 1e9);
    return 0;
}
