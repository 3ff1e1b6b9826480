// Fuzz target: the input is a PGN file.
//
// Whatever the text, the reader gives games and syntax errors (each with a
// line inside the text), and every game it gives is written to text that
// reads back to the same games; every game's tags and moves are then set
// up and played, which must either succeed or name the fault, leaving the
// position at the game's start.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/annotate.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr size_t MAX_TEXT = 16384;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silence_engine_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_TEXT) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int lines = 1;
    for (char c : text) lines += c == '\n';
    const PgnFile file = read_pgn(text);
    for (const PgnError& error : file.errors)
        if (error.line < 1 || error.line > lines) invariant_broken("a syntax error outside the text");
    std::string written;
    for (const PgnGame& game : file.games) written += write_pgn(game);
    const PgnFile again = read_pgn(written);
    if (!again.errors.empty()) invariant_broken("written games do not read back");
    std::string rewritten;
    for (const PgnGame& game : again.games) rewritten += write_pgn(game);
    if (rewritten != written) invariant_broken("written games read back to other games");

    for (const PgnGame& game : file.games) {
        reset_engine_state();
        if (!set_up_game(game).empty()) continue;
        const Snapshot start = Snapshot::take();
        std::vector<Move> moves;
        const std::string fault = play_game_moves(game, moves);
        if (!(Snapshot::take() == start)) invariant_broken("playing the moves did not come back to the start");
        if (fault.empty() && moves.size() != game.line.moves.size()) invariant_broken("a move was lost");
    }
    choose_variant(NORMAL_VARIANT);
    std::fflush(stdout);
    return 0;
}
