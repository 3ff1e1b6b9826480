// Quiescence: the side to move may stand pat on the static score or try the
// moves the generator admits at CAPTURE_KEY (captures that do not lose
// material by the capture values, promotions, castling). There is no
// table, no repetition test and no mate detection here.
#include "search/search.h"

int SearchThread::quiescence(int alpha, int beta) {
    nodes++;
    if (board.ply - root_ply > sel_depth) sel_depth = board.ply - root_ply;
    if ((nodes & poll_mask) == 0) poll_search();
    const int score = evaluate();
    const int stand_pat = board.side_to_move() == 0 ? score : -score;
    if (stand_pat >= beta) return stand_pat;

    // The stand-pat score initialises best but does not raise alpha.
    int best = stand_pat;
    if (board.ply - root_ply >= MAX_SEARCH_PLY || moves.move_stack_room() < MAX_MOVES_PER_LIST) return best;
    if (first_iteration && nodes >= FIRST_ITERATION_NODES) return best;

    const int mark = moves.move_top;
    generate_moves(board, moves, CAPTURE_KEY);
    const HopelessMoves hopeless = board.find_hopeless_moves();
    while (moves.move_top > mark) {
        const Move move = moves.take_best_move(mark);
        if (board.is_hopeless(hopeless, move)) continue;
        board.make_move(move);
        if (!board.compute_attacks_if_legal()) {
            board.unmake_move();
            continue;
        }
        const int v = -quiescence(-beta, -alpha);
        board.unmake_move();
        if (search_unwinding) {
            moves.move_top = mark;
            return 0;
        }
        if (v > best) {
            best = v;
            if (v > alpha) {
                alpha = v;
                if (v >= beta) {
                    moves.move_top = mark;
                    break;
                }
            }
        }
    }
    return best;
}
