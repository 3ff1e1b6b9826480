// ostrel-bench: searches a fixed list of positions to a fixed depth and
// prints the total node count, the search's signature, and the speed.
//
//   ostrel-bench [strong] [DEPTH [THREADS [HASH_MB]]]
//
// With "strong" first it runs the strong search (to STRONG_DEPTH by
// default) on a sized table of 64 megabytes, its signature's own.
//
// THREADS or HASH_MB search on that many threads with a sized table of that
// many megabytes (64 by default), emptied before each position; the time
// of the searches goes to standard error.
//
// Each position starts from the state a fresh process has (the same keys
// and random state) with the tables cleared as the game driver clears them,
// so the node counts depend on nothing but the search itself.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "search/sized_table.h"
#include "search/strong.h"
#include "shell/game.h"

namespace {

struct BenchPosition {
    const char* fen;
    int knightmate;
};

// clang-format off
constexpr BenchPosition POSITIONS[] = {
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 0},
    {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 0},
    {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 0},
    {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ - 3 9", 0},
    {"r2q1rk1/1b2bppp/p2ppn2/1p6/3BP3/1BN5/PPP2PPP/R2Q1RK1 w - - 0 13", 0},
    {"2rq1rk1/pp1bppbp/3p1np1/8/2BNP3/2N1BP2/PPPQ2PP/2KR3R b - - 4 12", 0},
    {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 0},
    {"8/8/4k3/8/2p5/8/B2K4/8 w - - 0 1", 0},
    {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 0},
    {"r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1", 0},
    {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1},
    {"r1bqkb1r/ppp2ppp/2n1pn2/3p4/3P4/2N1PN2/PPP2PPP/R1BQKB1R w KQkq - 0 5", 1},
    {"8/3k4/8/2n5/8/4N3/3K4/8 w - - 0 1", 1},
};
// clang-format on

constexpr int DEFAULT_DEPTH = 5;
constexpr int STRONG_DEPTH = 10;

}  // namespace

int main(int argc, char** argv) {
    int depth = DEFAULT_DEPTH;
    SearchStyle style = SEARCH_CLASSIC;
    if (argc > 1 && std::strcmp(argv[1], "strong") == 0) {
        style = SEARCH_STRONG;
        choose_search_style(SEARCH_STRONG);
        depth = STRONG_DEPTH;
        argc--;
        argv++;
    }
    if (argc > 1) {
        char* end = nullptr;
        const long value = std::strtol(argv[1], &end, 10);
        if (*end != '\0' || value < 1 || value > MAX_SEARCH_DEPTH) {
            std::fprintf(stderr, "usage: ostrel-bench [strong] [DEPTH from 1 to %d]\n", MAX_SEARCH_DEPTH);
            return 2;
        }
        depth = int(value);
    }
    // The thread count and the table size, saturated into their ranges.
    if (argc > 2) {
        const long threads = std::strtol(argv[2], nullptr, 10);
        const long megabytes = argc > 3 ? std::strtol(argv[3], nullptr, 10) : DEFAULT_TABLE_MB;
        set_table_megabytes(megabytes);
        set_search_threads(threads < 1 ? 1 : threads > MAX_SEARCH_THREADS ? MAX_SEARCH_THREADS : int(threads));
    }

    uint64_t total_nodes = 0;
    int64_t search_ms = 0;  // the searches alone, without clearing the tables
    int index = 0;
    for (const BenchPosition& bench : POSITIONS) {
        random_state = 1;
        init_keys();
        knightmate = bench.knightmate;
        game_board.setup_fen(bench.fen);
        clear_search_tables();
        clear_sized_table();
        clear_strong_tables(main_search_thread().strong);
        SearchLimits limits;
        limits.style = style;
        limits.depth = depth;
        const int64_t start = wall_clock_ms();
        const SearchResult result = run_search(game_board, game_stack.history_table, limits, {});  // nothing printed
        search_ms += wall_clock_ms() - start;
        total_nodes += result.nodes;
        std::printf("position %2d: nodes %u score %d move ", ++index, result.nodes, result.score);
        print_move(game_board, result.move, CONSOLE_NOTATION);
        std::putchar('\n');
    }
    const uint64_t nps = search_ms > 0 ? total_nodes * 1000 / uint64_t(search_ms) : 0;
    std::fprintf(stderr, "time to depth %d: %lld ms on %d threads\n", depth, (long long)search_ms, search_threads());
    std::printf("bench: %llu nodes %llu nps\n", (unsigned long long)total_nodes, (unsigned long long)nps);
    return 0;
}
