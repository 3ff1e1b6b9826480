// Every line a search reports is one this search searched: its root move
// is legal in the root position, its pass was run by the iteration that
// reports it, and its variation can be played move by move, whatever the
// node count at which the search is stopped, with several lines and under
// the strength levels.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/strength.h"
#include "test_support.h"

namespace {

// The root moves each pass of each iteration started: started[depth][pass].
std::vector<std::vector<std::set<Move>>> started;
std::vector<std::string> faults;
uint32_t stop_at_nodes = 0;  // 0: no stop

void note_root_move(const RootMoveReport& report) {
    if (int(started.size()) <= report.depth) started.resize(size_t(report.depth) + 1);
    auto& passes = started[size_t(report.depth)];
    if (report.number == 1) passes.emplace_back();
    if (passes.empty()) {
        faults.push_back("a pass without its first move");
        return;
    }
    passes.back().insert(report.move);
}

void stop_at_node_count() {
    if (stop_at_nodes != 0 && main_search_thread().nodes >= stop_at_nodes) request_stop(STOP_AND_PLAY);
}

// Plays line from the root, checking every move; the root is restored.
bool playable(const Move* moves, int length) {
    const int start = game_board.ply;
    bool legal = length > 0;
    for (int i = 0; i < length && legal; i++) {
        legal = is_legal_move(game_board, game_stack, moves[i]);
        if (legal) game_board.make_move(moves[i]);
    }
    while (game_board.ply > start) game_board.unmake_move();
    return legal;
}

void check_line(const Iteration& report, Move move, const Variation& pv, int k, std::set<Move>& moves) {
    const std::string where = "depth " + std::to_string(report.depth) + " line " + std::to_string(k + 1);
    if (!is_legal_move(game_board, game_stack, move)) faults.push_back(where + ": the root move is illegal");
    if (pv.length > 0 && pv.moves[0] != move) faults.push_back(where + ": the variation starts elsewhere");
    if (pv.length > 0 && !playable(pv.moves, pv.length)) faults.push_back(where + ": the variation is illegal");
    if (!moves.insert(move).second) faults.push_back(where + ": a root move shown twice");
}

// Gives line k a pass of its own that searched its move, taking a pass
// from another line when that line can move to a third (an augmenting
// path): the lines come sorted by score, not in the order of their passes,
// so the first pass that searched a move need not be its line's.
bool give_pass(const std::vector<Move>& lines, size_t k, const std::vector<std::set<Move>>& passes,
               std::vector<int>& line_of_pass, std::vector<bool>& tried) {
    for (size_t p = 0; p < passes.size(); p++) {
        if (tried[p] || !passes[p].count(lines[k])) continue;
        tried[p] = true;
        if (line_of_pass[p] < 0 || give_pass(lines, size_t(line_of_pass[p]), passes, line_of_pass, tried)) {
            line_of_pass[p] = int(k);
            return true;
        }
    }
    return false;
}

// Every line shown was searched by a pass of this iteration, each by one
// of its own.
void check_passes(const Iteration& report, const std::vector<Move>& lines) {
    const auto& passes = started.size() > size_t(report.depth) ? started[size_t(report.depth)]
                                                                : std::vector<std::set<Move>>{};
    std::vector<int> line_of_pass(passes.size(), -1);
    for (size_t k = 0; k < lines.size(); k++) {
        std::vector<bool> tried(passes.size(), false);
        if (!give_pass(lines, k, passes, line_of_pass, tried))
            faults.push_back("depth " + std::to_string(report.depth) + " line " + std::to_string(k + 1) +
                             ": no pass of this iteration searched it");
    }
}

void check_report(const Iteration& report) {
    std::set<Move> moves;
    if (report.line_count == 0) {
        check_line(report, report.best_move, report.pv, 0, moves);
        check_passes(report, {report.best_move});
        return;
    }
    if (report.lines[0].move != report.best_move) faults.push_back("the first line is not the best move's");
    std::vector<Move> lines;
    for (int k = 0; k < report.line_count; k++) {
        check_line(report, report.lines[k].move, report.lines[k].pv, k, moves);
        lines.push_back(report.lines[k].move);
    }
    check_passes(report, lines);
}

SearchResult checked_search(const SearchLimits& limits) {
    started.clear();
    SearchHooks hooks;
    hooks.iteration = check_report;
    hooks.root_move = note_root_move;
    hooks.poll = stop_at_node_count;
    return run_search(game_board, game_stack.history_table, limits, hooks);
}

struct LinesCase {
    const char* fen;
    int lines;
    int level;  // CLASSIC_TOP: the classic search at full strength; STRENGTH_TOP: the strong one
};

}  // namespace

// Searches of other positions come first, so that the line table holds
// their moves when the stop comes.
TEST(ReportedLines, EveryLineOfEveryIterationWasSearchedThereAtEveryStop) {
    const LinesCase cases[] = {
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 4, 600},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 32, CLASSIC_TOP},
        {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", 32, STRENGTH_TOP},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 32, CLASSIC_TOP},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 32, STRENGTH_TOP},
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 1, 1000},
        {"7k/8/3r4/q7/5N2/1N2K3/6b1/3R4 w - - 0 1", 3, 1400},
        {"7k/8/3r4/q7/5N2/1N2K3/6b1/3R4 w - - 0 1", 1, CLASSIC_TOP + 100},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 0 1", 5, 800},
        {"k7/8/8/8/8/8/r7/K7 w - - 0 1", 4, CLASSIC_TOP},  // two legal moves
        {"k7/8/8/8/8/8/r7/K7 w - - 0 1", 4, STRENGTH_TOP},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 2, CLASSIC_TOP},
        {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 2, STRENGTH_TOP},
    };
    for (const LinesCase& c : cases) {
        int stopped = 0;  // searches the stop ended, which every case must have
        for (uint32_t stop = FINE_POLL_NODES; stop <= 6000; stop += 5 * FINE_POLL_NODES + 3) {
            SCOPED_TRACE(testing::Message() << c.fen << " lines " << c.lines << " level " << c.level << " stop at "
                                            << stop);
            reset_engine(START_FEN);
            SearchLimits warm;
            warm.depth = 2;
            warm.lines = MULTI_PV_LIMIT;
            checked_search(warm);
            game_board.setup_fen(c.fen);
            faults.clear();
            SearchLimits limits;
            limits.depth = 6;
            limits.lines = c.lines;
            limits.fine_node_limit = true;
            limit_strength(limits, strength_of(c.level), stop);
            stop_at_nodes = stop;
            const SearchResult result = checked_search(limits);
            stop_at_nodes = 0;
            EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: " << faults.front();
            ASSERT_NE(result.move, NO_MOVE);
            EXPECT_TRUE(is_legal_move(game_board, game_stack, result.move));
            stopped += result.end == END_STOPPED;
        }
        EXPECT_GT(stopped, 0) << c.fen << " lines " << c.lines << " level " << c.level;
    }
}
