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
// Once `xboard` has switched protocol mode on, the rest of the input goes
// through the input queue, as standard input does: a reader hands it out in
// pieces of 1 to CHUNK_SPREAD bytes, and a search that polls gets a piece
// after one to four polls that got nothing (the first byte of each piece
// sets its length and that wait). So
// lines arrive during searches and analyses, partial lines wait, and the
// listeners act on what has arrived; the end of the input ends the search
// and then the session.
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
// there. An input also ends after TEST_LIMIT searches of `test`, or after
// ANALYSIS_LINE_LIMIT lines in analysis mode (each new analysis clears the
// slot table). `quit` ends the input instead of the process: the input is
// cut before the first line that the loop and the listeners read as
// `quit`.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shell/console.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int SEARCH_DEPTH_CAP = 3;
constexpr int COMPUTER_MOVE_LIMIT = 24;  // moves the game driver may play for one input
constexpr int TEST_LIMIT = 100;           // `test` searches of one input
constexpr int ANALYSIS_LINE_LIMIT = 32;   // lines of one input in analysis mode
constexpr int CHUNK_SPREAD = 16;          // the longest piece the reader hands out

int computer_moves;  // book probes, one before each computer move, this input
int tests;           // `test` searches this input
int analysis_lines;  // lines run in analysis mode this input

// The session's bytes, how many of them the engine reads (up to the first
// `quit`), and how many it has read.
const uint8_t* feed;
size_t feed_size, fed;
int empty_polls;  // polls that get nothing before the next piece

int fuzz_reader(char* buffer, int size, bool wait) {
    if (fed == feed_size) return 0;
    if (!wait && empty_polls > 0) {
        empty_polls--;
        return INPUT_NOT_READY;
    }
    empty_polls = 1 + (feed[fed] / CHUNK_SPREAD) % 4;
    size_t piece = 1 + feed[fed] % CHUNK_SPREAD;
    if (piece > feed_size - fed) piece = feed_size - fed;
    if (piece > size_t(size)) piece = size_t(size);
    std::memcpy(buffer, feed + fed, piece);
    fed += piece;
    return int(piece);
}

// A line as read_line cuts it from the feed at the console: the characters
// up to the newline, of which the first 127 are kept; a last line without
// a newline still counts. Returns false at the end of the feed.
bool next_console_line(const uint8_t* data, size_t size, size_t& at, char* line) {
    if (at >= size) return false;
    int length = 0;
    while (at < size && data[at] != '\n') {
        if (length < LINE_LIMIT) line[length++] = char(data[at]);
        at++;
    }
    if (at < size) at++;  // the newline
    line[length] = '\0';
    return true;
}

// Where the first line the loop reads as `quit` begins, or size.
size_t end_before_quit(const uint8_t* data, size_t size) {
    size_t at = 0;
    char line[LINE_BUFFER_SIZE];
    for (size_t start = 0; next_console_line(data, size, at, line); start = at) {
        const Command* row = find_command(line);
        if (row != nullptr && row->handler == cmd_quit) return start;
    }
    return size;
}

// `test` as its handler runs it, with the depth capped.
void run_test(const char* line) {
    int depth = max_depth;
    read_int_after_word(line, depth);
    drop_book();
    const int capped = depth < SEARCH_DEPTH_CAP ? depth : SEARCH_DEPTH_CAP;
    search_for_game(move_search_limits(capped, move_time_limits, NO_TIME_ORIGIN));
}

// Runs one line as the loop does (run_line), with the searches kept
// shallow; returns false when the session ends with it.
bool run_session_line(const char* line) {
    const Command* row = find_command(line);
    const bool analysing = analysis_mode;
    if (analysing && first_word_is(line, "exit")) {
        end_analysis();
    } else if (row == nullptr) {
        if (!analysing) return true;
    } else if (row->handler == cmd_test) {
        slot_table_used = true;
        run_test(line);
        tests++;
    } else {
        row->handler(line);
    }
    if (max_depth > SEARCH_DEPTH_CAP) max_depth = SEARCH_DEPTH_CAP;

    if (analysis_mode) {
        slot_table_used = true;
        continue_analysis(SEARCH_DEPTH_CAP);
    } else if (computer_side[game_board.side_to_move()]) {
        slot_table_used = true;
        game_driver();
    }
    if (analysing || analysis_mode) analysis_lines++;
    // The stacks a session leaves between lines.
    if (game_stack.move_top != 0) invariant_broken("the move stack is not empty between lines");
    if (game_board.undo_top < 0 || game_board.undo_top > UNDO_STACK_SIZE) invariant_broken("undo_top out of its stack");
    if (game_board.ply < 0 || game_board.ply >= HASH_HISTORY_SIZE) invariant_broken("ply out of hash_history");
    // Repetitions are found through the hashes of the game's positions.
    if (game_board.hash_history[game_board.ply] != game_board.position_hash()) invariant_broken("hash_history does not hold the current position");
    if (analysis_mode && (computer_side[0] || computer_side[1])) invariant_broken("an analysis plays a side");
    return computer_moves < COMPUTER_MOVE_LIMIT && tests < TEST_LIMIT && analysis_lines < ANALYSIS_LINE_LIMIT;
}

}  // namespace

// The game driver probes the book before each of its moves.
extern "C" Move __real__Z10book_probeR5BoardR9MoveStack(Board& board, MoveStack& moves);
extern "C" Move __wrap__Z10book_probeR5BoardR9MoveStack(Board& board, MoveStack& moves) {
    if (++computer_moves >= COMPUTER_MOVE_LIMIT) computer_side[0] = computer_side[1] = 0;
    return __real__Z10book_probeR5BoardR9MoveStack(board, moves);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silence_engine_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_engine_state();
    max_depth = SEARCH_DEPTH_CAP;
    computer_moves = tests = analysis_lines = 0;
    feed = data;
    feed_size = end_before_quit(data, size);
    fed = 0;
    empty_polls = 0;
    input_reader = fuzz_reader;

    char line[LINE_BUFFER_SIZE];
    for (;;) {
        // At the console lines are read one by one; in protocol mode
        // through the queue, which may already hold lines that arrived
        // during the last search.
        if (xboard_mode) {
            if (input_next_line(line, LINE_BUFFER_SIZE) < 0) break;
        } else if (!next_console_line(feed, feed_size, fed, line)) {
            break;
        }
        if (!run_session_line(line)) break;
    }
    std::fflush(stdout);
    return 0;
}
