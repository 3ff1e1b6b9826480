// ostrel-perft: counts the leaves of the legal move tree with the engine's
// own FEN reader, generator, make/unmake and legality tests (the maps after
// each move, and at the last ply the board-only king test).
//
//   ostrel-perft [--knightmate] [--chess960] [--divide] DEPTH [FEN]
//
// Prints "MOVE N" per root move with --divide, then "nodes N"; the time
// goes to standard error. With --chess960 the FEN's castling field may
// name rooks by their files (Shredder-FEN or X-FEN), and --divide writes
// castling as the king taking its own rook, as UCI's Chess960 does.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "moves/move.h"

namespace {

// The position counted from and its move lists: too large for the stack.
Board counted_board;
MoveStack counted_moves;

// The maps must describe the current position on entry; the generator
// reads only the parts compute_attacks_if_legal writes. The last ply asks
// only whether each move leaves the king attacked, which needs no maps.
uint64_t perft(Board& board, MoveStack& moves, int depth) {
    const int base = moves.move_top;
    generate_moves(board, moves, 0);
    uint64_t leaves = 0;
    while (moves.move_top > base) {
        const Move move = moves.move_stack[--moves.move_top].move;
        board.make_move(move);
        if (depth == 1) {
            leaves += !board.king_left_attacked();
        } else if (board.compute_attacks_if_legal()) {
            leaves += perft(board, moves, depth - 1);
        }
        board.unmake_move();
    }
    return leaves;
}

uint64_t divide(Board& board, MoveStack& moves, int depth) {
    const int base = moves.move_top;
    generate_moves(board, moves, 0);
    moves.sort_moves(base, moves.move_top);
    uint64_t leaves = 0;
    while (moves.move_top > base) {
        const Move move = moves.move_stack[--moves.move_top].move;
        board.make_move(move);
        board.compute_attacks();
        if (!board.mover_in_check()) {
            const uint64_t n = depth > 1 ? perft(board, moves, depth - 1) : 1;
            board.unmake_move();
            if (chess960 && is_castling(move))
                print_uci_move(board, move);
            else
                print_move(board, move, CONSOLE_NOTATION);
            printf(" %llu\n", (unsigned long long)n);
            leaves += n;
        } else {
            board.unmake_move();
        }
    }
    return leaves;
}

int usage(const char* message) {
    fprintf(stderr, "ostrel-perft: %s\nusage: ostrel-perft [--knightmate] [--chess960] [--divide] DEPTH [FEN]\n", message);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool show_divide = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-' && argv[arg][1] == '-'; arg++) {
        if (std::strcmp(argv[arg], "--knightmate") == 0)
            knightmate = 1;
        else if (std::strcmp(argv[arg], "--chess960") == 0)
            chess960 = 1;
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
    Board& board = counted_board;
    MoveStack& moves = counted_moves;
    if (!board.setup_fen(fen)) return usage("bad FEN");

    const auto start = std::chrono::steady_clock::now();
    board.compute_attacks();
    const uint64_t leaves = show_divide ? divide(board, moves, int(depth)) : perft(board, moves, int(depth));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    printf("nodes %llu\n", (unsigned long long)leaves);
    fprintf(stderr, "time %.0f ms, %.0f nodes per second\n", seconds * 1000, seconds > 0 ? leaves / seconds : 0.0);
    return 0;
}
