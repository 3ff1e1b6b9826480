// Stopping a search from inside the tree: the hard time limit and the
// listener, polled every POLL_NODES nodes.
#include "search/search.h"

int search_stop;
int64_t hard_time_limit = int64_t(1) << 25;
void (*search_listener)();
bool search_unwinding;

namespace {

int64_t search_start_ms;   // search_clock millisecond at which the search began
bool may_stop_and_play;    // the first iteration is complete

void update_unwinding() {
    search_unwinding = search_stop == STOP_AND_ABANDON || (search_stop == STOP_AND_PLAY && may_stop_and_play);
}

}  // namespace

void start_stop_state(int64_t start_ms) {
    search_start_ms = start_ms;
    search_stop = SEARCH_GOES_ON;
    may_stop_and_play = false;
    search_unwinding = false;
}

int64_t search_elapsed_ms() { return wall_clock_ms() - search_start_ms; }

void allow_stop_and_play() {
    may_stop_and_play = true;
    update_unwinding();
}

void poll_search() {
    if (may_stop_and_play && search_stop == SEARCH_GOES_ON && search_clock() - search_start_ms >= hard_time_limit)
        search_stop = STOP_AND_PLAY;
    if (search_listener != nullptr) search_listener();
    update_unwinding();
}
