// Fuzz target: the input is a UCI session, the lines a GUI sends after
// `uci`, run from the start-up state through the UCI loop's own reading,
// with the lines arriving while the engine searches.
//
// The input goes through the input queue, as standard input does: a reader
// hands it out in pieces of 1 to CHUNK_SPREAD bytes, and a search that
// polls gets a piece after none to two polls that got nothing (the first
// byte of each piece sets its length and that wait). So isready, stop and
// the commands that need the engine idle reach the listener during
// searches, partial lines wait, the wait after `go infinite` reads its
// `stop`, and the end of the input ends the search under way, then the
// session.
//
// Only here, and to keep each input fast: `go` lines get NODE_CAP added (a
// later nodes word wins), so that a search looks at its input twice and
// then ends, unless its first iteration takes longer; after POLL_LIMIT
// looks at the input by the searches of one input, its input ends there
// (a search in a position full of queens may take a hundred looks for its
// first iteration); `quit` ends the input instead of the process: the
// input is cut before the first line that the loop and the listener read
// as `quit`; an input ends after GO_LIMIT searches.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shell/input.h"
#include "shell/uci.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int GO_LIMIT = 8;
constexpr int POLL_LIMIT = 16;    // looks at the input by the searches of one input
constexpr int CHUNK_SPREAD = 32;  // the longest piece the reader hands out
constexpr char NODE_CAP[] = " nodes 8192";

int goes;   // `go` lines of this input
int polls;  // looks at the input by its searches

char line[INPUT_LINE_SIZE];
char go_line[INPUT_LINE_SIZE + sizeof NODE_CAP];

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
    empty_polls = (feed[fed] / CHUNK_SPREAD) % 3;
    size_t piece = 1 + feed[fed] % CHUNK_SPREAD;
    if (piece > feed_size - fed) piece = feed_size - fed;
    if (piece > size_t(size)) piece = size_t(size);
    std::memcpy(buffer, feed + fed, piece);
    fed += piece;
    return int(piece);
}

bool is_command(const char* text, const char* name) {
    const char* args = nullptr;
    const UciCommand* command = find_uci_command(text, &args);
    return command != nullptr && std::strcmp(command->name, name) == 0;
}

// Where the first line that reads as `quit` begins, or size. A line is
// what the queue keeps of it: the text up to its newline, as a C string;
// one longer than INPUT_LINE_SIZE - 1 is cut and never run.
size_t end_before_quit(const uint8_t* data, size_t size) {
    size_t start = 0;
    while (start < size) {
        const void* newline = std::memchr(data + start, '\n', size - start);
        const size_t end = newline ? size_t(static_cast<const uint8_t*>(newline) - data) : size;
        if (end - start <= size_t(INPUT_LINE_SIZE - 1)) {
            std::memcpy(line, data + start, end - start);
            line[end - start] = '\0';
            if (is_command(line, "quit")) return start;
        }
        start = end + 1;
    }
    return size;
}

// The poll of every search: past POLL_LIMIT the rest of the input is
// gone, and the listener finds the end of input.
void poll_within_limit() {
    if (++polls > POLL_LIMIT) fed = feed_size;
    listen_to_uci();
}

// The go line with the node cap at its end.
const char* capped_go(const char* text) {
    std::strcpy(go_line, text);
    std::strcat(go_line, NODE_CAP);
    return go_line;
}

// Runs one line as the loop does; returns false when the session ends with it.
bool run_uci_line(const char* text) {
    if (is_command(text, "go")) {
        slot_table_used = true;
        uci_line(capped_go(text));
        goes++;
    } else {
        uci_line(text);
    }
    check_uci_line_invariants();
    return goes < GO_LIMIT;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    silence_engine_output();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_engine_state();
    goes = polls = 0;
    feed = data;
    feed_size = end_before_quit(data, size);
    fed = 0;
    empty_polls = 0;
    input_reset();
    input_reader = fuzz_reader;
    start_uci_session();
    uci_search_hooks.poll = poll_within_limit;

    int status = 0;
    while (uci_next_line(line, status))
        if (!run_uci_line(line)) break;
    uci_search_hooks = UCI_SEARCH_HOOKS;
    input_reader = read_standard_input;
    std::fflush(stdout);
    return 0;
}
