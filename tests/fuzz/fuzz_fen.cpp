// Fuzz target: the input is a FEN text, read once in normal chess and once
// in Knightmate.
//
// A text the reader refuses must leave the game exactly as it was. A text it
// takes gives a position, however strange (no kings, sixteen queens, a
// castling right without its rook), in which the attack maps, the
// generator, make and unmake, the evaluation and the move printers must all
// stay inside their tables: a perft to depth 2 walks every legal move and
// reply, checking that each unmake restores the position and the stack tops.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAX_TEXT = 4096;

// Legal move paths of the given depth below the current position.
uint64_t perft(int depth) {
    compute_attacks();
    const int base = move_top;
    generate_moves(0);
    const int end = move_top;
    if (end - base > MAX_MOVES_PER_LIST) invariant_broken("one generation pushed more than a list");
    uint64_t paths = 0;
    for (int i = base; i < end; i++) {
        const Snapshot before = Snapshot::take();
        make_move(move_stack[i].move);
        compute_attacks();
        if (!mover_in_check()) paths += depth > 1 ? perft(depth - 1) : 1;
        unmake_move();
        if (!(Snapshot::take() == before)) invariant_broken("unmake_move did not restore the position");
    }
    move_top = base;
    return paths;
}

// Prints every legal move of the position in both notations and checks
// that printing changes nothing.
void print_legal_moves() {
    compute_attacks();
    const int base = move_top;
    generate_moves(0);
    const int end = move_top;
    for (int i = base; i < end; i++) {
        const Move move = move_stack[i].move;
        move_top = end;
        const Snapshot before = Snapshot::take();
        if (is_illegal(move)) continue;
        print_move(move);
        putchar(' ');
        print_san(move);
        putchar('\n');
        if (!(Snapshot::take() == before)) invariant_broken("printing a move changed the game");
    }
    move_top = base;
}

void read_and_walk(const char* text, int variant_knightmate) {
    reset_engine_state(START_FEN, variant_knightmate);
    const Snapshot before = Snapshot::take();
    const uint32_t hash_before = hash_history[ply];
    if (!setup_fen(text)) {
        if (!(Snapshot::take() == before) || hash_history[ply] != hash_before)
            invariant_broken("a refused FEN changed the game");
        return;
    }
    if (move_top != 0 || undo_top != 0) invariant_broken("setup_fen left the stacks filled");
    if (hash_history[ply] != position_hash()) invariant_broken("setup_fen did not record the hash");

    build_piece_square_tables();
    compute_attacks();
    evaluate();
    print_legal_moves();
    perft(2);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silence_engine_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_TEXT) return 0;
    char text[MAX_TEXT + 1];
    std::memcpy(text, data, size);
    text[size] = '\0';
    read_and_walk(text, 0);
    read_and_walk(text, 1);
    std::fflush(stdout);
    return 0;
}
