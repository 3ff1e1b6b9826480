// Lazy SMP: helper threads search the main thread's root position to the
// same depth, each on its own SearchThread value (board, stacks, maps,
// history and counters), and share only the sized table. They print nothing
// and decide nothing; what they store lets the main thread cut sooner. The
// main thread starts them when its search begins and stops them before it
// returns, once it has decided.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "search/search.h"
#include "search/sized_table.h"

namespace {

// The pool: the main thread's value, one value and one thread per helper,
// and the sized table they share. The helpers' values are allocated when
// the number of threads is set, never while a search runs; a search's
// start copies into them.
struct SearchPool {
    SearchThread main;
    std::unique_ptr<SearchThread> helpers[MAX_SEARCH_THREADS - 1];
    std::thread threads[MAX_SEARCH_THREADS - 1];
    int helper_count = 0;      // threads running, thread_count - 1
    int thread_count = 1;

    std::mutex lock;
    std::condition_variable wake;   // a search starts, or the helpers quit
    std::condition_variable done;   // a helper has finished its search
    uint64_t search_round = 0;      // counts the searches started; a helper waits for the next
    int helpers_searching = 0;      // helpers that have not finished the current round
    bool helpers_quit = false;
    int depth = 0;                  // of the current round, written while no helper searches
    SearchStyle style = SEARCH_CLASSIC;  // of the current round, as depth
    std::atomic<bool> helpers_stop{false};
    std::atomic<uint32_t> helper_nodes[MAX_SEARCH_THREADS];
    bool exit_hook_set = false;
    // The table every thread reads and writes, sized by the front ends.
    SizedTable table;
};

SearchPool pool;

// A helper waits for the first search after round, the one under way when
// it was started. start_helpers has copied the root into its value.
void helper_main(SearchThread* helper, uint64_t round) {
    uint64_t seen = round;
    for (;;) {
        SearchLimits limits;
        {
            std::unique_lock<std::mutex> hold(pool.lock);
            pool.wake.wait(hold, [&] { return pool.helpers_quit || pool.search_round != seen; });
            if (pool.helpers_quit) return;
            seen = pool.search_round;
            limits.depth = pool.depth;
            limits.style = pool.style;
        }
        const SearchResult result = helper->search(limits, {});
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.helper_nodes[helper->helper_index].store(result.nodes, std::memory_order_relaxed);
        if (--pool.helpers_searching == 0) pool.done.notify_all();
    }
}

void stop_pool() {
    {
        std::lock_guard<std::mutex> hold(pool.lock);
        pool.helpers_quit = true;
    }
    pool.wake.notify_all();
    for (int i = 0; i < pool.helper_count; i++) pool.threads[i].join();
    pool.helper_count = 0;
    pool.helpers_quit = false;
}

// A search stopped by exit (quit during a search) leaves the helpers
// searching: they are stopped and joined before the program's statics go.
void stop_pool_at_exit() {
    pool.helpers_stop.store(true, std::memory_order_relaxed);
    stop_pool();
}

}  // namespace

SearchThread& main_search_thread() { return pool.main; }

const SearchThread& helper_search_thread(int index) { return *pool.helpers[index - 1]; }

SizedTable& sized_table() { return pool.table; }

void poll_helper(SearchThread& helper) {
    pool.helper_nodes[helper.helper_index].store(helper.nodes, std::memory_order_relaxed);
    if (pool.helpers_stop.load(std::memory_order_relaxed)) helper.request_stop(STOP_AND_ABANDON);
}

void set_search_threads(int count) {
    if (count < 1) count = 1;
    if (count > MAX_SEARCH_THREADS) count = MAX_SEARCH_THREADS;
    if (count == pool.thread_count) return;
    stop_pool();
    pool.thread_count = count;
    if (count > 1 && !pool.table.on) pool.table.set_megabytes(DEFAULT_TABLE_MB);
    if (!pool.exit_hook_set) {
        std::atexit(stop_pool_at_exit);
        pool.exit_hook_set = true;
    }
    for (int i = 0; i < count - 1; i++) {
        if (!pool.helpers[i]) {
            pool.helpers[i] = std::make_unique<SearchThread>();
            pool.helpers[i]->helper_index = i + 1;
        }
        pool.threads[i] = std::thread(helper_main, pool.helpers[i].get(), pool.search_round);
    }
    pool.helper_count = count - 1;
}

int search_threads() { return pool.thread_count; }

void start_helpers(const SearchThread& main, int depth) {
    if (pool.helper_count == 0) return;
    std::lock_guard<std::mutex> hold(pool.lock);
    for (int i = 0; i < pool.helper_count; i++) {
        SearchThread& helper = *pool.helpers[i];
        helper.board = main.board;
        std::copy(main.moves.history_table, main.moves.history_table + HISTORY_SIZE, helper.moves.history_table);
    }
    pool.depth = depth;
    pool.style = main.style;
    for (int i = 1; i < pool.thread_count; i++) pool.helper_nodes[i].store(0, std::memory_order_relaxed);
    pool.helpers_stop.store(false, std::memory_order_relaxed);
    pool.helpers_searching = pool.helper_count;
    pool.search_round++;
    pool.wake.notify_all();
}

uint32_t stop_helpers() {
    if (pool.helper_count == 0) return 0;
    pool.helpers_stop.store(true, std::memory_order_relaxed);
    std::unique_lock<std::mutex> hold(pool.lock);
    pool.done.wait(hold, [] { return pool.helpers_searching == 0; });
    return helper_node_count();
}

uint32_t helper_node_count() {
    if (pool.helper_count == 0) return 0;
    uint64_t sum = 0;
    for (int i = 1; i < pool.thread_count; i++) sum += pool.helper_nodes[i].load(std::memory_order_relaxed);
    return sum > UINT32_MAX ? UINT32_MAX : uint32_t(sum);
}
