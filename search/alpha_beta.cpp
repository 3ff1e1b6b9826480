// The full-width search below the root: repetition draws, the
// transposition table, the hash move first, check extension, mate scores,
// the history heuristic and the variation.
#include <algorithm>

#include "search/search.h"
#include "search/sized_table.h"

namespace {

constexpr int HISTORY_LIMIT = 511;  // a counter above this divides all by 16
constexpr int HISTORY_SHIFT = 4;

// The position stood twice before with the same side to move since the
// last capture or pawn move.
bool is_repetition(const Board& board, uint32_t hash) {
    int seen = 0;
    for (int i = board.ply - 4; i >= board.position.irreversible_ply; i -= 2)
        if (board.hash_history[i] == hash && ++seen == 2) return true;
    return false;
}

TtEntry& table_slot(uint32_t hash) { return slot_table[(hash >> 16) % SLOT_COUNT].tt; }

// The entry of the board's position, whose hash is hash: from the sized
// table when it is on, else from its slot, whose check must match.
bool probe_table(const SizedTable& table, const Board& board, uint32_t hash, TableHit& hit) {
    if (table.on) return table.probe(board.kept_wide_hash(), hit);
    const TtEntry& slot = table_slot(hash);
    if (slot.check != uint16_t(hash)) return false;
    hit = {slot.move, slot.score, slot.depth, slot.bound};
    return true;
}

// Always replaces in the slot table; the sized table keeps the deep and
// recent entries.
void store_table(SizedTable& table, const Board& board, uint32_t hash, Move move, int score, int depth, int bound) {
    if (table.on) {
        table.store(board.kept_wide_hash(), move, score, depth, bound);
        return;
    }
    TtEntry& slot = table_slot(hash);
    slot.check = uint16_t(hash);
    slot.move = move;
    slot.score = int16_t(score);
    slot.depth = int8_t(depth);
    slot.bound = int8_t(bound);
}

// Asks for the entry of the node searched next, the board's position, so
// that it has reached the cache by the time that node reads it.
void prefetch_entry(const SizedTable& table, const Board& board) {
    if (table.on)
        __builtin_prefetch(table.bucket_of(board.kept_wide_hash()));
    else
        __builtin_prefetch(&table_slot(board.kept_position_hash()));
}

void reward_history(MoveStack& moves, Move best_move, int depth) {
    uint16_t& counter = moves.history_table[best_move & PLAIN_INDEX_MASK];
    counter = uint16_t(counter + depth * depth);
    if (counter > HISTORY_LIMIT)
        for (uint16_t& entry : moves.history_table) entry >>= HISTORY_SHIFT;
}

}  // namespace

bool probe_current_entry(const Board& board, TableHit& hit) {
    return probe_table(sized_table(), board, board.kept_position_hash(), hit);
}

void SearchThread::take_line(int d, Move move) {
    Variation& line = variation[d];
    const Variation& child = variation[d + 1];
    line.moves[0] = move;
    const int length = child.length < VARIATION_LIMIT - 1 ? child.length : VARIATION_LIMIT - 1;
    for (int i = 0; i < length; i++) line.moves[i + 1] = child.moves[i];
    line.length = length + 1;
}

int SearchThread::alpha_beta(int depth, int alpha, int beta) {
    // Far below the root, or with no room for another list, the node is a leaf.
    if (board.ply - root_ply >= ALPHA_BETA_PLY_LIMIT || moves.move_stack_room() < MAX_MOVES_PER_LIST)
        return quiescence(alpha, beta);

    const int a0 = alpha, b0 = beta;
    const bool open_window = a0 < b0 - 1;
    nodes++;
    if ((nodes & poll_mask) == 0) poll_search();
    const int d = board.ply - root_ply;
    if (d > sel_depth) sel_depth = d;

    const uint32_t hash = board.kept_position_hash();
    board.hash_history[board.ply] = hash;
    if (is_repetition(board, hash)) return 0;

    // An entry of enough depth narrows the window; any matching entry names
    // the move to try first.
    TableHit hit;
    bool has_hash_move = false;
    Move hash_move = NO_MOVE;
    if (probe_table(*table, board, hash, hit)) {
        if (hit.depth >= depth) {
            const int s = hit.score;
            if (hit.bound <= 0) beta = std::min(beta, s);
            if (hit.bound >= 0) alpha = std::max(alpha, s);
            if (alpha >= beta) return s;
        }
        has_hash_move = true;
        hash_move = hit.move & PLAIN_INDEX_MASK;
    }

    // The mark in the hash move's history counter keys it above every other
    // move for this one generation.
    if (has_hash_move) moves.history_table[hash_move] |= HASH_MOVE_MARK;
    const bool in_check = board.side_in_check();
    const int mark = moves.move_top;
    generate_moves(board, moves, 0);
    if (has_hash_move) moves.history_table[hash_move] &= ~HASH_MOVE_MARK;

    int best = -INFINITE_SCORE;
    Move best_move = NO_MOVE;
    const int new_depth = in_check ? depth : depth - 1;
    const HopelessMoves hopeless = board.find_hopeless_moves();
    while (moves.move_top > mark) {
        const Move move = moves.take_best_move(mark);
        if (board.is_hopeless(hopeless, move)) continue;
        board.make_move(move);
        if (new_depth > 0) prefetch_entry(*table, board);
        if (!board.compute_attacks_if_legal()) {
            board.unmake_move();
            continue;
        }
        variation[d + 1].length = 0;
        int v = new_depth > 0 ? -alpha_beta(new_depth, -beta, -alpha) : -quiescence(-beta, -alpha);
        if (v < -MATE_BOUND) v++;
        board.unmake_move();
        // A stopped search keeps nothing of this node.
        if (search_unwinding) {
            moves.move_top = mark;
            return 0;
        }
        if (v > best) {
            best = v;
            best_move = move;
            if (v > alpha) {
                alpha = v;
                if (open_window) take_line(d, move);
                if (v >= beta) {
                    moves.move_top = mark;
                    break;
                }
            }
        }
    }
    if (best == -INFINITE_SCORE) best = in_check ? -MATE_SCORE : 0;

    reward_history(moves, best_move, depth);

    // The bound comes from the window of the call.
    store_table(*table, board, hash, best_move, best, depth, (a0 < best) - (best < b0));
    return best;
}
