// Fuzz target: the input is a session, a list of lines typed to the
// program, run from the start-up state.
//
// Lines are cut and dispatched as the command loop does: a line keeps at
// most 127 characters of its physical line (a NUL byte ends the C string
// early, as it does in the loop's buffer); a line without a word is
// skipped; the first word is looked up by exact comparison in
// command_table; no match runs the move handler of the terminating row;
// after each line the game driver plays while the computer has the side to
// move.
//
// To keep each input fast, and only here, searches stay shallow: after
// every handler the depth is brought back to SEARCH_DEPTH_CAP (`sd 8`,
// `analyze` and the clock commands raise it), and `test N` searches
// min(N, SEARCH_DEPTH_CAP) plies. Games stay short too: every computer move
// clears the 64,000,000-byte slot table, so a game played to the driver's
// ply limit would take seconds whatever the depth. build.sh links this
// target with book_probe wrapped (ld --wrap); the wrapper counts the
// computer's moves and, at COMPUTER_MOVE_LIMIT, takes both sides from the
// computer so that the driver stops after that move, and the input ends
// there. An input also ends after TEST_LIMIT searches of `test`. `quit`
// ends the input instead of the process.
#include <cstddef>
#include <cstdint>

#include "shell/commands.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int SEARCH_DEPTH_CAP = 3;
constexpr int COMPUTER_MOVE_LIMIT = 24;  // moves the game driver may play for one input
constexpr int TEST_LIMIT = 100;           // `test` searches of one input

int computer_moves;  // book probes, one before each computer move, this input
int tests;           // `test` searches this input

// `test` as its handler runs it, with the depth capped.
void run_test(const char* line) {
    int depth = max_depth;
    read_int_after_word(line, depth);
    if (book_count > 0) {
        book_count = 0;
        clear_slot_table();
    }
    root_search(depth < SEARCH_DEPTH_CAP ? depth : SEARCH_DEPTH_CAP);
}

// Runs one line; returns false when the session ends with it.
bool run_session_line(const char* line) {
    const Command* row = find_command(line);
    if (row == nullptr) return true;
    if (row->handler == cmd_quit) return false;
    if (row->handler == cmd_test) {
        slot_table_used = true;
        run_test(line);
        tests++;
    } else {
        row->handler(line);
    }
    if (max_depth > SEARCH_DEPTH_CAP) max_depth = SEARCH_DEPTH_CAP;

    if (computer_side[side_to_move()]) {
        slot_table_used = true;
        game_driver();
    }
    // The stacks a session leaves between lines.
    if (move_top != 0) invariant_broken("the move stack is not empty between lines");
    if (undo_top < 0 || undo_top > UNDO_STACK_SIZE) invariant_broken("undo_top out of its stack");
    if (ply < 0 || ply >= HASH_HISTORY_SIZE) invariant_broken("ply out of hash_history");
    // Repetitions are found through the hashes of the game's positions.
    if (hash_history[ply] != position_hash()) invariant_broken("hash_history does not hold the current position");
    return computer_moves < COMPUTER_MOVE_LIMIT && tests < TEST_LIMIT;
}

}  // namespace

// The game driver probes the book before each of its moves.
extern "C" Move __real__Z10book_probev();
extern "C" Move __wrap__Z10book_probev() {
    if (++computer_moves >= COMPUTER_MOVE_LIMIT) computer_side[0] = computer_side[1] = 0;
    return __real__Z10book_probev();
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silence_engine_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_engine_state();
    max_depth = SEARCH_DEPTH_CAP;
    computer_moves = tests = 0;

    size_t i = 0;
    while (i < size) {
        // read_line: the characters up to the newline, of which the first
        // 127 are kept; a last line without a newline still counts.
        char line[LINE_BUFFER_SIZE];
        int length = 0;
        while (i < size && data[i] != '\n') {
            if (length < LINE_LIMIT) line[length++] = char(data[i]);
            i++;
        }
        if (i < size) i++;  // the newline
        line[length] = '\0';
        if (!run_session_line(line)) break;
    }
    std::fflush(stdout);
    return 0;
}
