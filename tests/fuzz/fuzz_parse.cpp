// Fuzz target: the input is one byte that picks a position, then the text
// of a typed move.
//
// parse_move must consume no more than the text, and a move it returns must
// be legal. Made and unmade it must leave the game as it was; printed in
// SAN and read back it must give the same move.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAX_TEXT = 1024;

struct FixedPosition {
    const char* fen;
    int knightmate;
};
// clang-format off
constexpr FixedPosition POSITIONS[] = {
    {START_FEN, 0},
    // Castling both ways for both sides, pieces to tell apart, checks.
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 0},
    // Black to move with an en passant capture on c3 (the pawn on d4 takes c4).
    {"rnbqkbnr/ppp1pppp/8/8/2Pp4/8/PP1PPPPP/RNBQKBNR b KQkq c3", 0},
    // Promotions, with and without captures, and mates by promotion.
    {"r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq -", 0},
    // Three queens and two knights that reach the same squares.
    {"7k/8/3Q1Q2/8/3Q4/2N3N1/8/K7 w - -", 0},
    {"rmbqkbmr/pppppppp/8/8/8/8/PPPPPPPP/RMBQKBMR w KQkq -", 1},
    // Knightmate: royal pieces that jump, king-steppers to tell apart.
    {"r1bqkb1r/pppp1ppp/2m2m2/4p3/4P3/2M2M2/PPPP1PPP/R1BQKB1R b KQkq -", 1},
    // Knightmate promotions, "=M" included.
    {"4k3/1P6/8/8/8/8/6p1/4K3 w - -", 1},
};
// clang-format on
constexpr size_t POSITION_COUNT = sizeof POSITIONS / sizeof POSITIONS[0];

// The SAN of a move, written through the program's printer.
bool san_text(Move move, char* buffer, size_t size) {
    std::FILE* const saved = stdout;
    std::FILE* memory = fmemopen(buffer, size, "w");
    if (memory == nullptr) return false;
    stdout = memory;
    print_san(game_board, game_stack, move);
    stdout = saved;
    std::fclose(memory);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silence_engine_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > MAX_TEXT) return 0;
    const FixedPosition& fixed = POSITIONS[data[0] % POSITION_COUNT];
    reset_engine_state(fixed.fen, fixed.knightmate);

    char text[MAX_TEXT + 1];
    std::memcpy(text, data + 1, size - 1);
    text[size - 1] = '\0';

    const Snapshot before = Snapshot::take();
    int consumed = -1;
    const Move move = parse_move(game_board, game_stack, text, &consumed);
    if (consumed < 0 || size_t(consumed) > std::strlen(text)) invariant_broken("parse_move consumed past the text");
    if (!(Snapshot::take() == before)) invariant_broken("parse_move changed the game");
    if (move == NO_MOVE) return 0;
    if (!is_legal_move(game_board, game_stack, move)) invariant_broken("parse_move returned an illegal move");

    game_board.make_move(move);
    game_board.compute_attacks();
    if (game_board.mover_in_check()) invariant_broken("the parsed move leaves its king attacked");
    game_board.unmake_move();
    if (!(Snapshot::take() == before)) invariant_broken("make and unmake did not restore the game");

    char san[32] = {};
    if (!san_text(move, san, sizeof san - 1)) return 0;
    if (!(Snapshot::take() == before)) invariant_broken("print_san changed the game");
    int san_consumed = 0;
    if (parse_move(game_board, game_stack, san, &san_consumed) != move || san[san_consumed] != '\0') {
        std::fprintf(stderr, "SAN \"%s\" of the move \"%s\" does not read back\n", san, text);
        invariant_broken("SAN does not read back as the same move");
    }
    return 0;
}
