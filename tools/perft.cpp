// ostrel-perft: counts the leaves of the legal move tree with the engine's
// own FEN reader, generator, make/unmake and legality tests (the maps after
// each move, and at the last ply the board-only king test).
//
//   ostrel-perft [--knightmate] [--divide] DEPTH [FEN]
//
// Prints "MOVE N" per root move with --divide, then "nodes N"; the time
// goes to standard error.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "moves/move.h"

namespace {

// The maps must describe the current position on entry; the generator
// reads only the parts compute_attacks_if_legal writes. The last ply asks
// only whether each move leaves the king attacked, which needs no maps.
uint64_t perft(int depth) {
    const int base = move_top;
    generate_moves(0);
    uint64_t leaves = 0;
    while (move_top > base) {
        const Move move = move_stack[--move_top].move;
        make_move(move);
        if (depth == 1) {
            leaves += !king_left_attacked();
        } else if (compute_attacks_if_legal()) {
            leaves += perft(depth - 1);
        }
        unmake_move();
    }
    return leaves;
}

uint64_t divide(int depth) {
    const int base = move_top;
    generate_moves(0);
    sort_moves(base, move_top);
    uint64_t leaves = 0;
    while (move_top > base) {
        const Move move = move_stack[--move_top].move;
        make_move(move);
        compute_attacks();
        if (!mover_in_check()) {
            const uint64_t n = depth > 1 ? perft(depth - 1) : 1;
            unmake_move();
            print_move(move);
            printf(" %llu\n", (unsigned long long)n);
            leaves += n;
        } else {
            unmake_move();
        }
    }
    return leaves;
}

int usage(const char* message) {
    fprintf(stderr, "ostrel-perft: %s\nusage: ostrel-perft [--knightmate] [--divide] DEPTH [FEN]\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool show_divide = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; arg++) {
        if (std::strcmp(argv[arg], "--knightmate") == 0)
            knightmate = 1;
        else if (std::strcmp(argv[arg], "--divide") == 0)
            show_divide = true;
        else
            return usage("unknown option");
    }
    if (arg >= argc) return usage("missing depth");
    char* end = nullptr;
    const long depth = std::strtol(argv[arg], &end, 10);
    if (*end != '\0' || depth < 1 || depth > 20) return usage("depth must be a number from 1 to 20");
    arg++;
    const char* fen = arg < argc ? argv[arg] : START_FEN;

    init_keys();
    if (!setup_fen(fen)) return usage("bad FEN");

    const auto start = std::chrono::steady_clock::now();
    compute_attacks();
    const uint64_t leaves = show_divide ? divide(int(depth)) : perft(int(depth));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("nodes %llu\n", (unsigned long long)leaves);
    fprintf(stderr, "time %.0f ms, %.0f nodes per second\n", seconds * 1000, seconds > 0 ? leaves / seconds : 0.0);
    return 0;
}
