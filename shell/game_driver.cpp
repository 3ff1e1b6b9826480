// The game driver: the computer's moves, its resignations, and the end of
// the game.
#include <cstdio>

#include "shell/console.h"
#include "shell/game.h"
#include "shell/xboard.h"
#include "shell/strength.h"

namespace {

constexpr int RESIGN_SCORE = -1200;  // a move counts towards resigning below this
constexpr int RESIGN_COUNT = 3;      // consecutive such moves that resign
constexpr int GAME_LENGTH = 1000;    // plies after which the game is drawn

// Consecutive computer moves scored below RESIGN_SCORE; carried over from
// one game to the next.
int resign_count;

void stop_playing() { computer_side[0] = computer_side[1] = 0; }

// The result of a game that has ended here: at the ply limit, or because
// the side to move has no legal move (mate or stalemate). Under a GUI it is
// the protocol's result line with its reason; the console has its own
// lines.
void announce_end(bool at_ply_limit) {
    end_thinking_line();
    game_board.compute_attacks();
    const bool drawn = at_ply_limit || !game_board.side_in_check();
    const char* result = drawn ? DRAWN_GAME : game_board.side_to_move() == 0 ? BLACK_WINS : WHITE_WINS;
    if (xboard_mode) {
        const char* reason = at_ply_limit ? "Game too long" : drawn ? "Stalemate" : game_board.side_to_move() == 0 ? "Black mates" : "White mates";
        printf("%s {%s}\n", result, reason);
    } else {
        printf("game over: %s\n", result);
        if (drawn) fputs("game is a draw\n", stdout);
    }
    note_result(result);
}

// Prints the result of a game the computer cannot go on with and stops it
// playing either side.
void game_over(bool at_ply_limit) {
    announce_end(at_ply_limit);
    stop_playing();
}

// The computer is to move, or has just moved, and the position allows a
// draw to be claimed: it claims it, under a GUI with the protocol's result
// line, at the console in its own words, and the game is over.
bool claimed_draw() {
    const DrawClaim claim = claimable_draw();
    if (claim == NO_CLAIM) return false;
    end_thinking_line();
    const bool repetition = claim == REPETITION_CLAIM;
    if (xboard_mode)
        printf("%s {%s}\n", DRAWN_GAME, repetition ? "Draw by repetition" : "Draw by fifty moves rule");
    else
        printf("game over: %s\ngame is a draw by %s\n", DRAWN_GAME,
               repetition ? "repetition" : "the fifty-move rule");
    note_result(DRAWN_GAME);
    stop_playing();
    return true;
}

// Under a GUI: the computer's move has left the other side without a legal
// move, and the game is over.
bool ended_by_move() {
    if (!xboard_mode) return false;
    game_board.compute_attacks();
    if (has_legal_move(game_board, game_stack)) return false;
    game_over(false);
    return true;
}

// Applies the resign rule; returns whether the move is announced.
bool announce_or_resign(int score) {
    if (score >= RESIGN_SCORE) {
        resign_count = 0;
        return true;
    }
    if (resign_count >= RESIGN_COUNT) {
        resign_count = 0;
        return true;
    }
    if (++resign_count == RESIGN_COUNT) {
        fputs("\nresign\n", stdout);
        thinking_line_ended();
        note_result(game_board.side_to_move() == 0 ? BLACK_WINS : WHITE_WINS);
        // A GUI ends the game on it; the console plays on.
        if (xboard_mode) stop_playing();
        return false;
    }
    return true;
}

// The second move of the result's variation, when the first is the move
// played: the reply the search expects.
Move expected_reply(const SearchResult& result) {
    if (result.move == NO_MOVE || result.pv.length < 2 || result.pv.moves[0] != result.move) return NO_MOVE;
    return result.pv.moves[1];
}

}  // namespace

int last_search_score;
volatile std::sig_atomic_t interrupt_armed;
volatile std::sig_atomic_t interrupt_pending;

SearchResult search_for_game(const SearchLimits& limits) {
    interrupt_pending = 0;
    interrupt_armed = !xboard_mode;
    thinking_line_ended();
    judge_draw_at_root();
    const SearchResult result = run_search(game_board, game_stack.history_table, limits, front_end_hooks);
    interrupt_armed = 0;
    interrupt_pending = 0;
    if (result.end != END_ABANDONED) {
        last_search_score = result.score;
        last_search_ply = game_board.ply;
    }
    return result;
}

SearchLimits game_move_limits(int64_t origin_ms) {
    SearchLimits limits = move_search_limits(max_depth, move_time_limits, origin_ms);
    limits.play_proven_mate = move_time_limits.budget_ms < NO_TIME_LIMIT && !depth_from_sd;
    limits.lines = multi_pv;
    limit_to_level(limits);
    return limits;
}

void game_driver() {
    SearchResult result;  // the search of the move, or the ponder search that was hit
    bool pondered = false;
    for (;;) {
        // The opponent's move (or a ponder hit) may have brought a draw.
        if (claimed_draw()) return;
        // The move's time runs from here: probing the book (when there is
        // one) and clearing the tables are part of it.
        const bool with_book = !pondered && (book_count > 0 || polyglot_count > 0);
        int64_t origin = with_book ? search_clock() : 0;
        Move move = pondered ? result.move : game_book_move();
        Move reply = NO_MOVE;  // the opponent's answer the search expects
        if (pondered) {
            reply = expected_reply(result);
        } else if (move == NO_MOVE) {
            if (!with_book) origin = search_clock();
            // Out of book: the table becomes the search's for this game.
            clear_search_tables();
            result = search_for_game(game_move_limits(origin));
            // A search stopped for another command plays nothing.
            if (result.end == END_ABANDONED) return;
            move = result.move;
            reply = expected_reply(result);
        }
        pondered = false;
        if (move == NO_MOVE || game_board.ply >= GAME_LENGTH) {
            game_over(move != NO_MOVE);
            return;
        }

        const int score = last_search_score;
        const bool announced = announce_or_resign(score);
        if (announced) {
            if (offers_draw()) {
                end_thinking_line();
                fputs("offer draw\n", stdout);
            }
            fputs("\nmove ", stdout);
            thinking_line_ended();
            print_move(game_board, move, move_notation());
            putchar('\n');
            if (score >= MATE_SCORE && !xboard_mode) fputs("computer mates\n", stdout);
            putchar('\n');
        } else if (xboard_mode) {
            return;  // resigned: the move is not played
        }
        note_computer_move();
        // A resigning computer at the console still plays its move; the
        // game goes on.
        game_board.make_move(move);
        game_board.hash_history[game_board.ply] = game_board.position_hash();
        expect_reply(reply);
        if (ended_by_move() || claimed_draw()) return;
        if (computer_side[game_board.side_to_move()]) continue;
        if (!xboard_mode) return;
        // The opponent is to move. The move must reach the GUI before the
        // engine thinks on; a ponder search that ends without a hit leaves
        // the lines that came to the loop.
        fflush(stdout);
        pondered = ponder_reply(reply, search_clock(), result);
        if (!pondered) return;
    }
}
