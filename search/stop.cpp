// Stopping a search from inside the tree: the hard time limit, the node
// limit and the poll hook, read every POLL_NODES nodes. Every stop but the
// node limit acts at once, in the first iteration too.
#include "search/search.h"

int search_stop;
bool search_unwinding;
bool first_iteration;
uint32_t poll_mask = POLL_NODES - 1;

namespace {

int64_t search_start_ms;   // search_clock millisecond the limits count from
int64_t hard_limit_ms;     // the limits' hard_ms
uint32_t node_limit;       // the limits' nodes, 0 for none
void (*poll_hook)();       // the hooks' poll, nullptr for none
bool may_stop_for_nodes;   // the first iteration is complete
bool nodes_spent;          // the node limit was reached in the first iteration
SearchStatus root_progress;
int64_t last_reading_ms;   // search_clock at its last reading by the search

}  // namespace

void start_stop_state(const SearchLimits& limits, int64_t origin_ms, void (*poll)()) {
    search_start_ms = origin_ms;
    last_reading_ms = origin_ms;
    hard_limit_ms = limits.hard_ms;
    node_limit = limits.nodes;
    poll_mask = (limits.fine_node_limit ? FINE_POLL_NODES : POLL_NODES) - 1;
    poll_hook = poll;
    search_stop = SEARCH_GOES_ON;
    may_stop_for_nodes = false;
    nodes_spent = false;
    first_iteration = true;
    search_unwinding = false;
    root_progress = {};
}

void set_hard_limit(int64_t hard_ms, int64_t origin_ms) {
    hard_limit_ms = hard_ms;
    search_start_ms = origin_ms;
}

void request_stop(int how) {
    if (search_stop == SEARCH_GOES_ON || how == STOP_AND_ABANDON) search_stop = how;
    search_unwinding = search_stop != SEARCH_GOES_ON;
}

void note_root_progress(int depth, int move, int moves) {
    root_progress.depth = depth;
    root_progress.move = move;
    root_progress.moves = moves;
}

SearchStatus search_status() {
    SearchStatus status = root_progress;
    status.elapsed_ms = wall_clock_ms() - search_start_ms;
    status.nodes = nodes;
    return status;
}

void allow_stop_for_nodes() {
    may_stop_for_nodes = true;
    first_iteration = false;
    if (nodes_spent) request_stop(STOP_AND_PLAY);
}

int64_t last_clock_reading_ms() { return last_reading_ms - search_start_ms; }

void poll_search() {
    if (search_stop == SEARCH_GOES_ON) {
        last_reading_ms = search_clock();
        if (last_reading_ms - search_start_ms >= hard_limit_ms) request_stop(STOP_AND_PLAY);
    }
    if (poll_hook != nullptr) poll_hook();
    // The node limit waits for the end of the first iteration.
    if (node_limit != 0 && nodes >= node_limit) {
        if (may_stop_for_nodes)
            request_stop(STOP_AND_PLAY);
        else
            nodes_spent = true;
    }
    search_unwinding = search_stop != SEARCH_GOES_ON;
}
