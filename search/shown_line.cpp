// The line a thinking line shows: the search's variation, completed from
// the table. The search's own line ends where its open-window nodes ended
// (a table cut-off, a node searched with a null window, the root of a
// later line's pass), often after a move or two; the table usually holds
// the best moves beyond it, down to the mate a mate score announces.
#include "search/search.h"
#include "search/sized_table.h"

namespace {

// The table's best move for the board's position when it is legal there;
// NO_MOVE without an entry, with an entry that names no move, or with one
// (another position's, in the slot table's 16 checked bits) whose move
// cannot be played here.
Move table_move(Board& board, MoveStack& moves) {
    TableHit hit;
    if (!probe_current_entry(board, hit) || hit.move == NO_MOVE) return NO_MOVE;
    return is_legal_move(board, moves, hit.move) ? hit.move : NO_MOVE;
}

}  // namespace

void complete_line(Board& board, MoveStack& moves, const Variation& searched, Variation& shown) {
    // keys[i]: the position after the line's first i moves, the root's at 0.
    uint64_t keys[VARIATION_LIMIT + 1];
    const int start = board.ply;
    shown.length = 0;
    keys[0] = board.kept_wide_hash();
    for (int i = 0; i < searched.length && shown.length < VARIATION_LIMIT; i++) {
        shown.moves[shown.length++] = searched.moves[i];
        board.make_move(searched.moves[i]);
        keys[shown.length] = board.kept_wide_hash();
    }
    while (shown.length < VARIATION_LIMIT) {
        // A position that stood on the line before is a repetition: the
        // table's moves would go round it again.
        bool repeated = false;
        for (int i = shown.length - 2; i >= 0 && !repeated; i -= 2) repeated = keys[i] == keys[shown.length];
        if (repeated) break;
        const Move move = table_move(board, moves);
        if (move == NO_MOVE) break;
        shown.moves[shown.length++] = move;
        board.make_move(move);
        keys[shown.length] = board.kept_wide_hash();
    }
    while (board.ply > start) board.unmake_move();
}
