// Lazy SMP: helper threads search the main thread's root position to the
// same depth, each on its own thread_local position, stacks, maps, history
// and counters, and share only the sized table. They print nothing and
// decide nothing; what they store lets the main thread cut sooner. The
// main thread starts them when its search begins and stops them before it
// returns, once it has decided.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "search/search.h"
#include "search/sized_table.h"

thread_local bool helper_thread;

namespace {

thread_local int helper_index;  // 1.. in a helper: its slot in helper_nodes

// What a helper copies before it searches: the main thread's root.
struct Root {
    Position position;
    int ply;
    uint32_t hash_history[HASH_HISTORY_SIZE];
    uint16_t history[HISTORY_SIZE];
    int depth;
};

std::mutex pool_lock;
std::condition_variable pool_wake;   // a search starts, or the helpers quit
std::condition_variable pool_done;   // a helper has finished its search
std::thread pool[MAX_SEARCH_THREADS - 1];
int helper_count;        // threads in pool, thread_count - 1
int thread_count = 1;
uint64_t search_round;   // counts the searches started; a helper waits for the next
int helpers_searching;   // helpers that have not finished the current round
bool helpers_quit;
Root root;               // written while no helper searches
std::atomic<bool> helpers_stop;
std::atomic<uint32_t> helper_nodes[MAX_SEARCH_THREADS];
bool exit_hook_set;

// The helper's poll: its nodes so far for the main thread's reports, and
// the stop.
void poll_helper() {
    helper_nodes[helper_index].store(nodes, std::memory_order_relaxed);
    if (helpers_stop.load(std::memory_order_relaxed)) request_stop(STOP_AND_ABANDON);
}

// Entries of hash_history up to the root at ply.
size_t kept_history(int at_ply) { return size_t(at_ply + 1 < HASH_HISTORY_SIZE ? at_ply + 1 : HASH_HISTORY_SIZE); }

void take_root() {
    position = root.position;
    ply = root.ply;
    std::memcpy(hash_history, root.hash_history, sizeof(uint32_t) * kept_history(ply));
    std::memcpy(history_table, root.history, sizeof history_table);
    reset_stacks();
    refresh_board_state();
    compute_attacks();
}

// A helper waits for the first search after round, the one under way
// when it was started.
void helper_main(int index, uint64_t round) {
    helper_thread = true;
    helper_index = index;
    uint64_t seen = round;
    for (;;) {
        SearchLimits limits;
        {
            std::unique_lock<std::mutex> hold(pool_lock);
            pool_wake.wait(hold, [&] { return helpers_quit || search_round != seen; });
            if (helpers_quit) return;
            seen = search_round;
            take_root();
            limits.depth = root.depth;
        }
        SearchHooks hooks;
        hooks.poll = poll_helper;
        const SearchResult result = run_search(limits, hooks);
        std::lock_guard<std::mutex> hold(pool_lock);
        helper_nodes[index].store(result.nodes, std::memory_order_relaxed);
        if (--helpers_searching == 0) pool_done.notify_all();
    }
}

void stop_pool() {
    {
        std::lock_guard<std::mutex> hold(pool_lock);
        helpers_quit = true;
    }
    pool_wake.notify_all();
    for (int i = 0; i < helper_count; i++) pool[i].join();
    helper_count = 0;
    helpers_quit = false;
}

// A search stopped by exit (quit during a search) leaves the helpers
// searching: they are stopped and joined before the program's statics go.
void stop_pool_at_exit() {
    helpers_stop.store(true, std::memory_order_relaxed);
    stop_pool();
}

}  // namespace

void set_search_threads(int count) {
    if (count < 1) count = 1;
    if (count > MAX_SEARCH_THREADS) count = MAX_SEARCH_THREADS;
    if (count == thread_count) return;
    stop_pool();
    thread_count = count;
    if (count > 1 && !sized_table_on) set_table_megabytes(DEFAULT_TABLE_MB);
    if (!exit_hook_set) {
        std::atexit(stop_pool_at_exit);
        exit_hook_set = true;
    }
    for (int i = 0; i < count - 1; i++) pool[i] = std::thread(helper_main, i + 1, search_round);
    helper_count = count - 1;
}

int search_threads() { return thread_count; }

void start_helpers(int depth) {
    if (helper_thread || helper_count == 0) return;
    std::lock_guard<std::mutex> hold(pool_lock);
    root.position = position;
    root.ply = ply;
    std::memcpy(root.hash_history, hash_history, sizeof(uint32_t) * kept_history(ply));
    std::memcpy(root.history, history_table, sizeof history_table);
    root.depth = depth;
    for (int i = 1; i < thread_count; i++) helper_nodes[i].store(0, std::memory_order_relaxed);
    helpers_stop.store(false, std::memory_order_relaxed);
    helpers_searching = helper_count;
    search_round++;
    pool_wake.notify_all();
}

uint32_t stop_helpers() {
    if (helper_thread || helper_count == 0) return 0;
    helpers_stop.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> hold(pool_lock);
    pool_done.wait(hold, [] { return helpers_searching == 0; });
    return helper_node_count();
}

uint32_t helper_node_count() {
    if (helper_thread || helper_count == 0) return 0;
    uint64_t sum = 0;
    for (int i = 1; i < thread_count; i++) sum += helper_nodes[i].load(std::memory_order_relaxed);
    return sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
}
