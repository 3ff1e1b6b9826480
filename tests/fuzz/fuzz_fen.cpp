// Fuzz target: the input is a FEN text, read in normal chess, in Knightmate
// and in Chess960 (where its castling field may name rooks by their files).
//
// A text the reader refuses must leave the game exactly as it was. A text it
// takes gives a position, however strange (no kings, sixteen queens, a
// castling right without its rook), in which the attack maps, the
// generator, make and unmake, the evaluation and the move printers must all
// stay inside their tables: a perft to depth 2 walks every legal move and
// reply, checking that each unmake restores the position and the stack tops
// and that the attack maps of every position agree with a square-by-square
// count.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAX_TEXT = 4096;

// The maps compute_attacks must give, worked out square by square: each
// piece adds one to every square it attacks (a pawn its two forward
// diagonals, a slider every square of its rays up to and including the
// first occupied one), pawns are counted by file, and the king-coded piece
// on the highest square is the one recorded.
AttackMaps expected_maps(int white) {
    AttackMaps maps{};
    const uint8_t* board = game_board.position.board;
    auto add = [&](int file, int rank) {
        if (file >= 0 && file < 8 && rank >= 0 && rank < 8) maps.attacks[file * 8 + rank]++;
    };
    auto add_ray = [&](int file, int rank, int df, int dr) {
        for (int f = file + df, r = rank + dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr) {
            maps.attacks[f * 8 + r]++;
            if (board[f * 8 + r] != EMPTY) break;
        }
    };
    static constexpr int STEPS[8][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
    static constexpr int JUMPS[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (int s = 0; s < 64; s++) {
        const int piece = board[s];
        if (piece == EMPTY || is_white(piece) != bool(white)) continue;
        const int kind = white ? piece : piece - BLACK_OFFSET;
        const int f = file_of(s), r = rank_of(s);
        const bool steps = (kind == WHITE_KING) != bool(knightmate);  // else it jumps
        switch (kind) {
        case WHITE_PAWN:
            maps.pawns[f + 1]++;
            add(f - 1, white ? r + 1 : r - 1);
            add(f + 1, white ? r + 1 : r - 1);
            break;
        case WHITE_KING:
        case WHITE_KNIGHT:
            if (kind == WHITE_KING) maps.king = s;
            for (const auto& d : steps ? STEPS : JUMPS) add(f + d[0], r + d[1]);
            break;
        default:
            for (int d = 0; d < 8; d++) {
                const bool diagonal = d % 2 == 1;
                if ((kind == WHITE_ROOK && diagonal) || (kind == WHITE_BISHOP && !diagonal)) continue;
                add_ray(f, r, STEPS[d][0], STEPS[d][1]);
            }
        }
    }
    return maps;
}

void check_maps() {
    for (int white = 0; white <= 1; white++) {
        const AttackMaps expected = expected_maps(white);
        const AttackMaps& actual = white ? game_board.white_maps : game_board.black_maps;
        if (std::memcmp(expected.attacks, actual.attacks, sizeof expected.attacks) != 0)
            invariant_broken("an attack count differs from the board");
        if (std::memcmp(expected.pawns, actual.pawns, sizeof expected.pawns) != 0)
            invariant_broken("a pawn count differs from the board");
        if (expected.king != actual.king) invariant_broken("the king square differs from the board");
    }
    if (game_board.side_maps != (game_board.side_to_move() == 0 ? &game_board.white_maps : &game_board.black_maps) ||
        game_board.xside_maps != (game_board.side_to_move() == 0 ? &game_board.black_maps : &game_board.white_maps))
        invariant_broken("side_maps does not follow the side to move");
}

// Legal move paths of the given depth below the current position.
uint64_t perft(int depth) {
    game_board.compute_attacks();
    const int base = game_stack.move_top;
    generate_moves(game_board, game_stack, 0);
    const int end = game_stack.move_top;
    if (end - base > MAX_MOVES_PER_LIST) invariant_broken("one generation pushed more than a list");
    uint64_t paths = 0;
    for (int i = base; i < end; i++) {
        const Snapshot before = Snapshot::take();
        game_board.make_move(game_stack.move_stack[i].move);
        game_board.compute_attacks();
        check_maps();
        if (!game_board.mover_in_check()) paths += depth > 1 ? perft(depth - 1) : 1;
        game_board.unmake_move();
        if (!(Snapshot::take() == before)) invariant_broken("unmake_move did not restore the position");
    }
    game_stack.move_top = base;
    return paths;
}

// Prints every legal move of the position in both notations and checks
// that printing changes nothing.
void print_legal_moves() {
    game_board.compute_attacks();
    const int base = game_stack.move_top;
    generate_moves(game_board, game_stack, 0);
    const int end = game_stack.move_top;
    for (int i = base; i < end; i++) {
        const Move move = game_stack.move_stack[i].move;
        game_stack.move_top = end;
        const Snapshot before = Snapshot::take();
        if (is_illegal(game_board, move)) continue;
        print_move(game_board, move, move_notation());
        putchar(' ');
        print_san(game_board, game_stack, move);
        putchar('\n');
        if (!(Snapshot::take() == before)) invariant_broken("printing a move changed the game");
    }
    game_stack.move_top = base;
}

void read_and_walk(const char* text, int variant_knightmate, int variant_chess960) {
    reset_engine_state(START_FEN, variant_knightmate);
    chess960 = variant_chess960;
    const Snapshot before = Snapshot::take();
    const uint32_t hash_before = game_board.hash_history[game_board.ply];
    if (!game_board.setup_fen(text)) {
        if (!(Snapshot::take() == before) || game_board.hash_history[game_board.ply] != hash_before)
            invariant_broken("a refused FEN changed the game");
        return;
    }
    if (game_stack.move_top != 0 || game_board.undo_top != 0) invariant_broken("setup_fen left the stacks filled");
    if (game_board.hash_history[game_board.ply] != game_board.position_hash()) invariant_broken("setup_fen did not record the hash");

    build_piece_square_tables(game_board);
    game_board.compute_attacks();
    check_maps();
    static SearchThread evaluating;  // too large for the stack
    evaluating.board = game_board;
    evaluating.evaluate();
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
    read_and_walk(text, 0, 0);
    read_and_walk(text, 1, 0);
    read_and_walk(text, 0, 1);
    std::fflush(stdout);
    return 0;
}
