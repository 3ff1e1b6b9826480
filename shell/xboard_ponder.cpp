// Pondering under xboard: the reply the computer's variation expects is
// played on the board and searched while the opponent thinks.
#include <cstdio>

#include "shell/console.h"
#include "shell/game.h"
#include "shell/input.h"
#include "shell/xboard.h"

int ponder_outcome;
char ponder_coordinates[UCI_MOVE_TEXT_SIZE];
char ponder_san[SAN_TEXT_SIZE];
int64_t ponder_sent_ms;

namespace {

// Thinking lines while pondering are shown with post only.
void print_ponder_thinking(const Iteration& report) {
    if (post_thinking) print_xboard_thinking(report);
}

// Whether reply can be pondered: it is legal, the game has room for it, and
// the side to move after it has a legal move. On true it is on the board.
bool play_reply(Move reply) {
    if (reply == NO_MOVE || game_board.ply + 1 >= GAME_PLY_LIMIT || !is_legal_move(game_board, game_stack, reply)) return false;
    write_uci_move(game_board, reply, ponder_coordinates);
    write_san(game_board, game_stack, reply, ponder_san);
    game_board.make_move(reply);
    game_board.hash_history[game_board.ply] = game_board.position_hash();
    game_board.compute_attacks();
    if (has_legal_move(game_board, game_stack)) return true;
    game_board.unmake_move();
    return false;
}

// A ponder search that ended before the opponent moved (one legal move, the
// depth reached) waits for the move here, reading lines as its listener did.
void wait_for_opponent() {
    while (ponder_outcome == PONDER_WAITS) {
        listen_while_pondering();
        if (ponder_outcome != PONDER_WAITS || search_stop_asked() == STOP_AND_ABANDON) return;
        if (!input_wait()) {
            ponder_outcome = PONDER_DROPPED;
            return;
        }
    }
}

}  // namespace

bool ponder_reply(Move reply, int64_t sent_ms, SearchResult& played) {
    if (!ponder_on || analysis_mode || !play_reply(reply)) return false;
    const int root = game_board.ply;
    ponder_outcome = PONDER_WAITS;
    ponder_sent_ms = sent_ms;
    SearchLimits limits = game_move_limits(NO_TIME_ORIGIN);
    limits.ponder = true;
    const SearchHooks hooks = {print_ponder_thinking, listen_while_pondering, front_end_hooks.finished};
    judge_draw_at_root();
    SearchResult result = run_search(game_board, game_stack.history_table, limits, hooks);
    if (result.end != END_ABANDONED && ponder_outcome == PONDER_WAITS) {
        wait_for_opponent();
        // The search's last thinking line waits for a move that now does not come.
        if (ponder_outcome != PONDER_HIT && hooks.finished != nullptr) {
            SearchResult dropped;
            dropped.end = END_ABANDONED;
            hooks.finished(dropped);
        }
    }
    const bool hit = ponder_outcome == PONDER_HIT;
    ponder_outcome = PONDER_DROPPED;
    if (!hit) {
        if (game_board.ply == root) game_board.unmake_move();
        return false;
    }
    // A line after the hit that stopped the search leaves the reply played
    // and the computer without a move.
    if (result.end == END_ABANDONED) return false;
    last_search_score = result.score;
    last_search_ply = game_board.ply;
    played = result;
    return true;
}
