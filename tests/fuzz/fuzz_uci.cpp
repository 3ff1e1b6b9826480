// Fuzz target: the input is a UCI session, the lines a GUI sends after
// `uci`, run from the start-up state.
//
// Lines are cut as the UCI loop reads them: at most INPUT_LINE_SIZE - 1
// characters of a physical line are kept, and a longer line is answered
// without being run. Every other line goes to uci_line as in the loop.
//
// Only here, and to keep each input fast: `go` lines get " depth 2" added
// (a later depth word wins) and lose "infinite", whose wait for `stop` would
// read standard input; no listener runs, so nothing reads standard input
// during a search either; `quit` ends the input instead of the process;
// an input ends after GO_LIMIT searches, each of which clears the
// 64,000,000-byte slot table.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "shell/input.h"
#include "shell/uci.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr int GO_LIMIT = 8;
constexpr char DEPTH_CAP[] = " depth 2";

int goes;  // `go` lines of this input

char line[INPUT_LINE_SIZE];
char go_line[INPUT_LINE_SIZE + sizeof DEPTH_CAP];

bool first_word_is(const char* text, const char* word) {
    const char* p = text;
    return next_word(p) == word;
}

// The go line with "infinite" blanked out and the depth cap at its end.
const char* capped_go(const char* text) {
    std::strcpy(go_line, text);
    for (char* found = std::strstr(go_line, "infinite"); found != nullptr; found = std::strstr(found, "infinite"))
        std::memset(found, ' ', 8);
    std::strcat(go_line, DEPTH_CAP);
    return go_line;
}

// Runs one line; returns false when the session ends with it.
bool run_uci_line(const char* text) {
    if (first_word_is(text, "quit")) return false;
    if (first_word_is(text, "go")) {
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
    goes = 0;
    start_uci_session();
    uci_search_hooks.poll = nullptr;

    size_t i = 0;
    while (i < size) {
        int length = 0;
        bool cut = false;
        while (i < size && data[i] != '\n') {
            if (length < INPUT_LINE_SIZE - 1)
                line[length++] = char(data[i]);
            else
                cut = true;
            i++;
        }
        if (i < size) i++;  // the newline
        line[length] = '\0';
        if (cut) {
            report_cut_line();
            continue;
        }
        if (!run_uci_line(line)) break;
    }
    uci_search_hooks = UCI_SEARCH_HOOKS;
    std::fflush(stdout);
    return 0;
}
