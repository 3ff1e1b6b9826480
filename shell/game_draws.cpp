// Draws the game allows: those the rules let a player claim (the third
// repetition, fifty moves without a capture or a pawn move) and those the
// engine agrees to (a draw offer, its own or the opponent's).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/game.h"

namespace {

// Plies without a capture or a pawn move after which a draw may be claimed.
constexpr int FIFTY_MOVES_PLIES = 100;
// Times a position must stand for a draw to be claimed.
constexpr int REPETITIONS_TO_CLAIM = 3;

// The agreement rule: the engine takes a game as drawn from this ply on
// when its last search scored within DRAW_SCORE_MARGIN of 0 (the
// evaluation's noise alone moves a score by up to 8).
constexpr int DRAW_AGREEMENT_PLY = 80;
constexpr int DRAW_SCORE_MARGIN = 20;
// A score is the game's own when it was searched at most this many plies
// ago: for the computer's last move, or for the one it is thinking about.
constexpr int FRESH_SCORE_PLIES = 2;
// Plies between two draw offers of the engine's own.
constexpr int DRAW_OFFER_INTERVAL = 20;

// Whether two positions are the same in the sense of the repetition rule:
// the same pieces on the same squares, the same castling rights and the same
// chance to take en passant (the side to move is the caller's to match).
bool same_position(const Position& a, const Position& b) {
    return std::memcmp(a.board, b.board, sizeof a.board) == 0 && a.castle_flags == b.castle_flags &&
           a.ep_square == b.ep_square;
}

// The move, about to be played in the current position, is a capture or a
// pawn move, after which no earlier position can stand again.
bool is_irreversible(Move move) {
    const int mover = game_board.position.board[move_from(move)];
    return mover == WHITE_PAWN || mover == BLACK_PAWN || game_board.position.board[move_to(move)] != EMPTY;
}

int draw_offered_ply = -DRAW_OFFER_INTERVAL;  // the ply of the engine's last offer

// Whether the side (0 white, 1 black) lacks the material to mate in normal
// chess: no pawn, queen or rook and at most one bishop or knight.
bool cannot_mate(int side) {
    const int own_first = side == 0 ? WHITE_QUEEN : BLACK_QUEEN;
    int minor_pieces = 0;
    for (const uint8_t piece : game_board.position.board) {
        if (piece < own_first || piece > own_first + (WHITE_PAWN - WHITE_QUEEN)) continue;
        const int kind = piece - own_first + WHITE_QUEEN;
        if (kind == WHITE_QUEEN || kind == WHITE_ROOK || kind == WHITE_PAWN) return false;
        minor_pieces++;
    }
    return minor_pieces <= 1;
}

}  // namespace

int last_search_ply = -1;

namespace {

// Whether a claim may stand here, judged from the hashes the game recorded
// at each ply: the plies since the last capture or pawn move are at most
// what the position's irreversible ply says, and a position that stood
// twice before has its hash there twice. It errs only towards yes, so that
// the exact count, which walks the game's moves, runs only when a claim is
// near.
bool claim_may_stand() {
    const int ply = game_board.ply;
    const int reversible = uint8_t(ply - game_board.position.irreversible_ply);
    if (reversible >= FIFTY_MOVES_PLIES) return true;
    const uint32_t now = game_board.position_hash();
    int seen = 1;
    for (int i = ply - 2; i >= 0 && i >= ply - reversible; i -= 2)
        if (game_board.hash_history[i] == now) seen++;
    return seen >= REPETITIONS_TO_CLAIM;
}

}  // namespace

DrawClaim claimable_draw() {
    if (!claim_may_stand()) return NO_CLAIM;
    static Move moves[MAX_UNDO_FRAMES];
    const int count = game_board.game_moves(moves);
    const Position now = game_board.position;
    int repetitions = 1;
    int reversible_plies = 0;
    int undone = 0;
    // Back through the game to its last capture or pawn move: the
    // positions before it cannot stand again.
    while (undone < count) {
        const Move move = moves[count - 1 - undone];
        game_board.unmake_move();
        undone++;
        if (is_irreversible(move)) break;
        reversible_plies++;
        if (undone % 2 == 0 && same_position(game_board.position, now)) repetitions++;
    }
    for (int i = count - undone; i < count; i++) game_board.make_move(moves[i]);
    if (repetitions >= REPETITIONS_TO_CLAIM) return REPETITION_CLAIM;
    if (reversible_plies >= FIFTY_MOVES_PLIES) return FIFTY_MOVES_CLAIM;
    return NO_CLAIM;
}

namespace {

// The score rule alone: late in the game, and the last search, a fresh one,
// found nothing for either side.
bool score_says_drawn() {
    const int ply = game_board.ply;
    const bool fresh = last_search_ply >= 0 && ply >= last_search_ply && ply - last_search_ply <= FRESH_SCORE_PLIES;
    return fresh && ply >= DRAW_AGREEMENT_PLY && std::abs(last_search_score) <= DRAW_SCORE_MARGIN;
}

}  // namespace

bool judges_drawn() {
    const int side = computer_side[0] ? 0 : computer_side[1] ? 1 : -1;
    if (side < 0) return false;
    if (!knightmate && cannot_mate(side)) return true;
    return score_says_drawn();
}

bool offers_draw() {
    if (!xboard_mode || !score_says_drawn()) return false;
    const int ply = game_board.ply;
    if (ply >= draw_offered_ply && ply - draw_offered_ply < DRAW_OFFER_INTERVAL) return false;
    draw_offered_ply = ply;
    return true;
}

bool root_judged_drawn;

void judge_draw_at_root() { root_judged_drawn = judges_drawn(); }
