// Stopping a search from inside the tree: the hard time limit, the node
// limit and the poll hook, read every POLL_NODES nodes. Every stop but the
// node limit acts at once, in the first iteration too.
#include "search/search.h"

void SearchThread::start_stop_state(const SearchLimits& limits, int64_t origin_ms, void (*poll)()) {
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

void SearchThread::set_hard_limit(int64_t hard_ms, int64_t origin_ms) {
    hard_limit_ms = hard_ms;
    search_start_ms = origin_ms;
}

void SearchThread::request_stop(int how) {
    if (search_stop == SEARCH_GOES_ON || how == STOP_AND_ABANDON) search_stop = how;
    search_unwinding = search_stop != SEARCH_GOES_ON;
}

void SearchThread::note_root_progress(int depth, int move, int root_moves) {
    root_progress.depth = depth;
    root_progress.move = move;
    root_progress.moves = root_moves;
}

void request_stop(int how) { main_search_thread().request_stop(how); }

int search_stop_asked() { return main_search_thread().search_stop; }

SearchStatus search_status() {
    const SearchThread& main = main_search_thread();
    SearchStatus status = main.root_progress;
    status.elapsed_ms = wall_clock_ms() - main.search_start_ms;
    status.nodes = main.nodes + helper_node_count();
    return status;
}

void SearchThread::allow_stop_for_nodes() {
    may_stop_for_nodes = true;
    first_iteration = false;
    if (nodes_spent) request_stop(STOP_AND_PLAY);
}

int64_t last_clock_reading_ms() {
    const SearchThread& main = main_search_thread();
    return main.last_reading_ms - main.search_start_ms;
}

void SearchThread::poll_search() {
    if (search_stop == SEARCH_GOES_ON) {
        last_reading_ms = search_clock();
        if (last_reading_ms - search_start_ms >= hard_limit_ms) request_stop(STOP_AND_PLAY);
    }
    if (helper_index > 0) poll_helper(*this);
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
