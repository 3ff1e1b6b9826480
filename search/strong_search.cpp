// The strong tree below the root: principal variation search with the
// sized table (no cutoff at a node of the open window), draws by
// repetition, the fifty-move rule and bare material, mate-distance
// pruning, reverse futility, null move, internal reductions, singular
// extension of the table's move, futility and late-move pruning, pruning
// by exchange, check extensions and late-move reductions; then quiescence
// over the captures that do not lose by exchange, which keeps its results
// in the table too.
#include <algorithm>
#include <cmath>

#include "position/bitboards.h"
#include "search/sized_table.h"
#include "search/strong.h"
#include "search/strong_eval.h"

namespace {

constexpr int NO_EVAL = NO_EVAL_SCORE;

// Reverse futility: a node this far above beta by its evaluation, per ply
// of depth left, fails high without a search.
constexpr int REVERSE_FUTILITY_DEPTH = 7;
constexpr int REVERSE_FUTILITY_MARGIN = 80;
// Futility: quiet moves of a node whose evaluation is this far below alpha,
// by the depth they would be searched to once reduced, are not searched.
constexpr int FUTILITY_DEPTH = 7;
constexpr int FUTILITY_BASE = 100;
constexpr int FUTILITY_MARGIN = 90;
// Exchange pruning: captures losing more than this per ply of depth, and
// quiet moves to squares losing more than this per ply squared.
constexpr int EXCHANGE_PRUNE_DEPTH = 7;
constexpr int CAPTURE_LOSS_MARGIN = 100;
constexpr int QUIET_LOSS_MARGIN = 25;
// Late-move pruning: at a depth up to this, the quiet moves after
// (3 + depth * depth) / (2 - improving) are not searched.
constexpr int LATE_MOVE_DEPTH = 8;
// Late-move reductions: a ply less for every HISTORY_REDUCTION_SHARE of a
// quiet move's histories; captures losing by exchange from this move on
// are reduced too, a ply less than quiet moves.
constexpr int HISTORY_REDUCTION_SHARE = 8192;
constexpr int LATE_CAPTURE_MOVES = 4;
// Null move: the reduction grows with depth and with the margin above beta.
constexpr int NULL_MOVE_DEPTH = 2;
constexpr int NULL_MOVE_BASE = 3;
// Internal reduction: a node of this depth without a table move is
// searched a ply shallower.
constexpr int INTERNAL_REDUCTION_DEPTH = 4;
// Quiescence: a capture that cannot bring the score within this of alpha
// with the victim's value is not tried.
constexpr int DELTA_MARGIN = 200;
// Check extensions stop this far below the root.
constexpr int EXTENSION_PLY_LIMIT = ALPHA_BETA_PLY_LIMIT / 2;
// Singular extension: at a depth of at least this, a table move that is a
// lower bound from a search at most SINGULAR_DEPTH_LAG plies shallower is
// tested against the other moves, searched half as deep in a null window
// SINGULAR_MARGIN centipawns per ply below its score. When none reaches
// it, the table move is extended; when that window lies at or above beta,
// the other moves cut off as well and the node fails high at once.
constexpr int SINGULAR_DEPTH = 6;
constexpr int SINGULAR_DEPTH_LAG = 3;
constexpr int SINGULAR_MARGIN = 2;

// The table's depths: a node of depth plies stores depth +
// TABLE_DEPTH_OFFSET, so that quiescence (depth 0) stores a depth the
// table keeps (0 marks an empty entry) and a search of one ply still
// reads only what searched at least as deep.
constexpr int TABLE_DEPTH_OFFSET = 1;
int table_depth(int depth) { return std::clamp(depth, 0, UINT8_MAX - TABLE_DEPTH_OFFSET) + TABLE_DEPTH_OFFSET; }

// Ordering keys, highest first.
constexpr uint16_t TABLE_MOVE_KEY = 65000;
constexpr uint16_t GOOD_CAPTURE_KEY = 50000;  // plus 8 times the victim's worth and a share of the capture history
constexpr int GOOD_CAPTURE_VICTIM_SCALE = 8;
constexpr int GOOD_CAPTURE_HISTORY_SHARE = 32;  // +-512 at the history's bound
constexpr uint16_t QUEEN_PROMOTION_KEY = 49000;
constexpr uint16_t KILLER_KEYS[2] = {40000, 39000};
constexpr uint16_t COUNTER_MOVE_KEY = 38000;
constexpr int QUIET_KEY_CENTRE = 19000;  // plus a quarter of the histories
constexpr int QUIET_KEY_SPREAD = 18000;
constexpr uint16_t BAD_CAPTURE_KEY = 500;  // plus half the victim's worth and a share of the capture history
constexpr int BAD_CAPTURE_HISTORY_SHARE = 128;
constexpr int BAD_CAPTURE_TOP = QUIET_KEY_CENTRE - QUIET_KEY_SPREAD - 1;  // below every quiet move

// Worth of a victim for ordering and delta pruning, by piece kind.
constexpr int VICTIM_VALUE[PIECE_KINDS] = {0, 0, 950, 500, 330, 320, 100};
constexpr int kind_of(int piece) { return piece > WHITE_PAWN ? piece - BLACK_OFFSET : piece; }
// The worth of what a capture takes (a pawn, en passant).
int victim_value(const Board& board, Move move) {
    const int victim = board.position.board[move_to(move)];
    return victim == EMPTY ? VICTIM_VALUE[WHITE_PAWN] : VICTIM_VALUE[kind_of(victim)];
}
// The kind a capture takes (a pawn, en passant).
int victim_kind(const Board& board, Move move) {
    const int victim = board.position.board[move_to(move)];
    return victim == EMPTY ? WHITE_PAWN : kind_of(victim);
}

// Late-move reductions by depth and move number: 0.8 + ln(depth) * ln(moves) / 2.3.
constexpr int REDUCTION_SIZE = 64;
struct Reductions {
    int8_t of[REDUCTION_SIZE][REDUCTION_SIZE];
};
Reductions make_reductions() {
    Reductions table{};
    for (int depth = 1; depth < REDUCTION_SIZE; depth++)
        for (int moves = 1; moves < REDUCTION_SIZE; moves++)
            table.of[depth][moves] = int8_t(0.8 + std::log(double(depth)) * std::log(double(moves)) / 2.3);
    return table;
}
const Reductions REDUCTIONS = make_reductions();
int reduction(int depth, int moves) {
    return REDUCTIONS.of[std::min(depth, REDUCTION_SIZE - 1)][std::min(moves, REDUCTION_SIZE - 1)];
}

// Mate scores counted from the node for the table, from the root in the tree.
int to_table(int score, int d) { return score > MATE_BOUND ? score + d : score < -MATE_BOUND ? score - d : score; }
int from_table(int score, int d) { return score > MATE_BOUND ? score - d : score < -MATE_BOUND ? score + d : score; }

// Plies since the last capture or pawn move (or the set-up, or a null move).
int reversible_plies(const Board& board) { return (board.ply - board.position.irreversible_ply) & 0xFF; }

// Neither side has the material to mate: bare royal pieces, or in chess one
// minor piece besides.
bool bare_material(const Board& board) {
    const PieceSets& sets = board.piece_sets;
    const auto both = [&](int kind) { return sets.of[kind][0] | sets.of[kind][1]; };
    if (both(WHITE_PAWN) | both(WHITE_ROOK) | both(WHITE_QUEEN)) return false;
    const int minors = __builtin_popcountll(both(WHITE_BISHOP) | both(WHITE_KNIGHT));
    return minors == 0 || (!knightmate && minors == 1);
}

// The position is a draw: met before since the last irreversible move,
// fifty moves without a capture or pawn move, or no mating material.
bool is_draw(const Board& board, uint32_t hash) {
    const int reversible = reversible_plies(board);
    if (reversible >= 100) return true;
    for (int i = board.ply - 4; i >= board.ply - reversible && i >= 0; i -= 2)
        if (board.hash_history[i] == hash) return true;
    return bare_material(board);
}

// The side to move has a piece other than pawns and its royal piece, so
// that passing is unlikely to be its best (the guard against zugzwang).
bool has_pieces(const Board& board) {
    const int colour = board.side_to_move();
    const PieceSets& sets = board.piece_sets;
    return (sets.of[WHITE_QUEEN][colour] | sets.of[WHITE_ROOK][colour] | sets.of[WHITE_BISHOP][colour] |
            sets.of[WHITE_KNIGHT][colour]) != 0;
}

bool is_capture(const Board& board, Move move) {
    const int to = move_to(move);
    if (board.position.board[to] != EMPTY) return true;
    const int mover = board.position.board[move_from(move)];
    return (move & SPECIAL_FLAG) && (mover == WHITE_PAWN || mover == BLACK_PAWN) && file_of(move_from(move)) != file_of(to);
}
bool is_promotion_move(const Board& board, Move move) {
    const int mover = board.position.board[move_from(move)];
    return (move & SPECIAL_FLAG) && (mover == WHITE_PAWN || mover == BLACK_PAWN) &&
           (rank_of(move_to(move)) == 0 || rank_of(move_to(move)) == 7);
}

void update_counter(int16_t& counter, int bonus) {
    counter = int16_t(counter + bonus - counter * std::abs(bonus) / STRONG_HISTORY_BOUND);
}

// The history a quiet move of piece to to has at ply d: its own and after
// the moves one and two plies before. The rows are found once for the
// node, since a node weighs many moves.
struct QuietHistories {
    const int16_t* own;        // [from * 64 + to]
    const int16_t* after_one;  // [piece * 64 + to]; nullptr after a null move
    const int16_t* after_two;
    QuietHistories(const SearchThread& t, int d) {
        const StrongPly& one = t.strong.stack[d + 1];
        const StrongPly& two = t.strong.stack[d];
        own = t.strong.history[t.board.side_to_move()];
        after_one = one.moved_piece != EMPTY ? &t.strong.continuation[one.moved_piece][one.moved_to][0][0] : nullptr;
        after_two = two.moved_piece != EMPTY ? &t.strong.continuation[two.moved_piece][two.moved_to][0][0] : nullptr;
    }
    int of(Move move, int piece) const {
        int score = own[move & PLAIN_INDEX_MASK];
        if (after_one) score += after_one[piece * 64 + move_to(move)];
        if (after_two) score += after_two[piece * 64 + move_to(move)];
        return score;
    }
};
int quiet_history(const SearchThread& t, int d, Move move, int piece) { return QuietHistories(t, d).of(move, piece); }

void reward_quiet(SearchThread& t, int d, Move move, int piece, int bonus) {
    const Board& board = t.board;
    const StrongPly& one = t.strong.stack[d + 1];
    const StrongPly& two = t.strong.stack[d];
    update_counter(t.strong.history[board.side_to_move()][move & PLAIN_INDEX_MASK], bonus);
    if (one.moved_piece != EMPTY) update_counter(t.strong.continuation[one.moved_piece][one.moved_to][piece][move_to(move)], bonus);
    if (two.moved_piece != EMPTY) update_counter(t.strong.continuation[two.moved_piece][two.moved_to][piece][move_to(move)], bonus);
}

int16_t& capture_counter(SearchThread& t, int piece, Move move, int victim) {
    return t.strong.capture_history[piece][move_to(move)][victim];
}

// Rewrites the keys of the entries [mark, move_top) in the strong order.
void order_moves(SearchThread& t, int mark, int d, Move table_move) {
    const Board& board = t.board;
    MoveStack& moves = t.moves;
    const StrongPly& node = t.strong.stack[d + 2];
    const StrongPly& one = t.strong.stack[d + 1];
    const Move counter = one.moved_piece != EMPTY ? t.strong.counter_move[one.moved_piece][one.moved_to] : NO_MOVE;
    // Read once: the keys written below are of the same type as the moves.
    const Move killers[2] = {node.killers[0], node.killers[1]};
    const QuietHistories histories(t, d);
    for (int i = mark; i < moves.move_top; i++) {
        MoveEntry& entry = moves.move_stack[i];
        const Move move = entry.move;
        const int piece = board.position.board[move_from(move)];
        if (move == table_move) {
            entry.key = TABLE_MOVE_KEY;
        } else if (is_capture(board, move)) {
            const int victim = victim_value(board, move);
            const int history = capture_counter(t, piece, move, victim_kind(board, move));
            entry.key = exchange_at_least(board, move, 0, board.xside_maps->attacked)
                            ? uint16_t(GOOD_CAPTURE_KEY + GOOD_CAPTURE_VICTIM_SCALE * victim + history / GOOD_CAPTURE_HISTORY_SHARE)
                            : uint16_t(std::min(BAD_CAPTURE_KEY + victim / 2 + history / BAD_CAPTURE_HISTORY_SHARE, BAD_CAPTURE_TOP));
        } else if (is_promotion_move(board, move)) {
            entry.key = move_promotion(move) == 0 ? QUEEN_PROMOTION_KEY : 0;
        } else if (move == killers[0]) {
            entry.key = KILLER_KEYS[0];
        } else if (move == killers[1]) {
            entry.key = KILLER_KEYS[1];
        } else if (move == counter) {
            entry.key = COUNTER_MOVE_KEY;
        } else {
            const int key = QUIET_KEY_CENTRE + histories.of(move, piece) / 4;
            entry.key = uint16_t(std::clamp(key, QUIET_KEY_CENTRE - QUIET_KEY_SPREAD, QUIET_KEY_CENTRE + QUIET_KEY_SPREAD));
        }
    }
}

// Records what the node at ply d moved, for the histories of its children.
void note_move(SearchThread& t, int d, Move move, int piece) {
    StrongPly& node = t.strong.stack[d + 2];
    node.move = move;
    node.moved_piece = uint8_t(piece);
    node.moved_to = uint8_t(move_to(move));
}

constexpr int TRIED_MOVES_LIMIT = 64;

// The moves a node has searched without a cutoff, quiet moves and
// captures apart, with what the histories need of them.
struct TriedMoves {
    Move quiets[TRIED_MOVES_LIMIT];
    uint8_t quiet_pieces[TRIED_MOVES_LIMIT];
    int quiet_count = 0;
    Move captures[TRIED_MOVES_LIMIT];
    uint8_t capture_pieces[TRIED_MOVES_LIMIT];
    uint8_t capture_victims[TRIED_MOVES_LIMIT];
    int capture_count = 0;
};

// Move cut off at ply d. A quiet move becomes a killer and the counter
// move, and gains history, and the quiet moves tried before it lose; a
// capture gains capture history. Either way the captures tried before it
// lose.
void reward_cutoff(SearchThread& t, int d, int depth, Move move, bool quiet, const TriedMoves& tried) {
    const Board& board = t.board;
    const int bonus = std::min(32 * depth * depth, 1600);
    const int piece = board.position.board[move_from(move)];
    if (quiet) {
        StrongPly& node = t.strong.stack[d + 2];
        if (node.killers[0] != move) {
            node.killers[1] = node.killers[0];
            node.killers[0] = move;
        }
        const StrongPly& one = t.strong.stack[d + 1];
        if (one.moved_piece != EMPTY) t.strong.counter_move[one.moved_piece][one.moved_to] = move;
        reward_quiet(t, d, move, piece, bonus);
        for (int i = 0; i < tried.quiet_count; i++) reward_quiet(t, d, tried.quiets[i], tried.quiet_pieces[i], -bonus);
    } else if (is_capture(board, move)) {
        update_counter(capture_counter(t, piece, move, victim_kind(board, move)), bonus);
    }
    for (int i = 0; i < tried.capture_count; i++)
        update_counter(capture_counter(t, tried.capture_pieces[i], tried.captures[i], tried.capture_victims[i]), -bonus);
}

// The null move: the side to move passes. It is no capture, but no
// repetition reaches across it.
struct NullMoveUndo {
    uint8_t ep_square;
    uint8_t irreversible_ply;
};
NullMoveUndo make_null_move(Board& board) {
    const NullMoveUndo undo = {board.position.ep_square, board.position.irreversible_ply};
    board.position.ep_square = 0;
    board.ply++;
    board.position.irreversible_ply = uint8_t(board.ply & 0xFF);
    board.compute_attacked_if_legal();
    return undo;
}
void unmake_null_move(Board& board, const NullMoveUndo& undo) {
    board.ply--;
    board.position.ep_square = undo.ep_square;
    board.position.irreversible_ply = undo.irreversible_ply;
    board.compute_attacked_if_legal();
}


// Quiescence's list among the entries [mark, move_top): the captures that
// lose nothing by exchange and can bring the score near alpha, and the
// promotions to a queen, keyed by victim and then by the cheaper mover;
// the table's move among them first.
void keep_winning_captures(const Board& board, MoveStack& moves, int mark, int stand_pat, int alpha, Move table_move) {
    for (int i = mark; i < moves.move_top;) {
        MoveEntry& entry = moves.move_stack[i];
        const Move move = entry.move;
        const bool promotion = is_promotion_move(board, move);
        const bool kept = promotion ? move_promotion(move) == 0
                                    : is_capture(board, move) && stand_pat + victim_value(board, move) + DELTA_MARGIN > alpha &&
                                          exchange_at_least(board, move, 0, board.xside_maps->attacked);
        if (!kept) {
            entry = moves.move_stack[--moves.move_top];
            continue;
        }
        entry.key = move == table_move
                        ? TABLE_MOVE_KEY
                        : uint16_t(GOOD_CAPTURE_KEY + (promotion ? VICTIM_VALUE[WHITE_QUEEN] : victim_value(board, move)) -
                                   kind_of(board.position.board[move_from(move)]));
        i++;
    }
}

}  // namespace

int strong_quiescence(SearchThread& t, int alpha, int beta) {
    Board& board = t.board;
    MoveStack& moves = t.moves;
    t.nodes++;
    if ((t.nodes & t.poll_mask) == 0) t.poll_search();
    const int d = board.ply - t.root_ply;
    if (d > t.sel_depth) t.sel_depth = d;
    const bool open_window = beta - alpha > 1;
    const bool keeps_line = d < VARIATION_LIMIT;
    if (keeps_line) t.variation[d].length = 0;
    if (bare_material(board)) return 0;

    const bool in_check = board.side_in_check();
    if (d >= MAX_SEARCH_PLY || moves.move_stack_room() < MAX_MOVES_PER_LIST) return in_check ? 0 : cached_evaluate(t.strong, board);

    const uint64_t key = board.kept_wide_hash();
    TableHit hit;
    Move table_move = NO_MOVE;
    if (t.table->on && t.table->probe(key, hit)) {
        table_move = hit.move;
        const int s = from_table(hit.score, d);
        if (!open_window && (hit.bound == 0 || (hit.bound > 0 && s >= beta) || (hit.bound < 0 && s <= alpha))) return s;
    }

    const int a0 = alpha;
    int best = -INFINITE_SCORE;
    int stand_pat = 0;
    if (!in_check) {
        stand_pat = corrected_evaluate(t.strong, board);
        if (stand_pat >= beta) {
            if (t.table->on) t.table->store_keeping_deeper(key, table_move, to_table(stand_pat, d), table_depth(0), 1);
            return stand_pat;
        }
        best = stand_pat;
        if (stand_pat > alpha) alpha = stand_pat;
        if (t.first_iteration && t.nodes >= FIRST_ITERATION_NODES) return best;
    }

    const int mark = moves.move_top;
    generate_moves(board, moves, in_check ? 0 : CAPTURE_KEY);
    if (in_check)
        order_moves(t, mark, std::min(d, STRONG_PLY_LIMIT - 1), table_move);
    else
        keep_winning_captures(board, moves, mark, stand_pat, alpha, table_move);
    const HopelessMoves hopeless = board.find_hopeless_moves();
    int legal = 0;
    Move best_move = NO_MOVE;
    MovePicker picker(mark);
    while (moves.move_top > mark) {
        const Move move = picker.next(moves);
        if (board.is_hopeless(hopeless, move)) continue;
        board.make_move(move);
        if (!board.compute_attacked_if_legal()) {
            board.unmake_move();
            continue;
        }
        legal++;
        const int v = -strong_quiescence(t, -beta, -alpha);
        board.unmake_move();
        if (t.search_unwinding) {
            moves.move_top = mark;
            return 0;
        }
        if (v > best) {
            best = v;
            if (v > alpha) {
                alpha = v;
                best_move = move;
                if (open_window && keeps_line) t.take_line(d, move);
                if (v >= beta) {
                    moves.move_top = mark;
                    break;
                }
            }
        }
    }
    if (in_check && legal == 0) best = -(MATE_SCORE - d);
    const int bound = best >= beta ? 1 : best > a0 ? 0 : -1;
    if (t.table->on) t.table->store_keeping_deeper(key, best_move != NO_MOVE ? best_move : table_move, to_table(best, d), table_depth(0), bound);
    return best;
}

int strong_search(SearchThread& t, int depth, int alpha, int beta, bool cut_node) {
    Board& board = t.board;
    MoveStack& moves = t.moves;
    const int d = board.ply - t.root_ply;
    if (depth <= 0 || d >= ALPHA_BETA_PLY_LIMIT || moves.move_stack_room() < MAX_MOVES_PER_LIST)
        return strong_quiescence(t, alpha, beta);

    t.nodes++;
    if ((t.nodes & t.poll_mask) == 0) t.poll_search();
    if (d > t.sel_depth) t.sel_depth = d;
    const bool open_window = beta - alpha > 1;
    t.variation[d].length = 0;

    const uint32_t hash = board.kept_position_hash();
    board.hash_history[board.ply] = hash;
    if (is_draw(board, hash)) return 0;

    // No line from here can mate sooner than mating at once, nor be mated
    // later than now.
    alpha = std::max(alpha, -(MATE_SCORE - d));
    beta = std::min(beta, MATE_SCORE - d - 1);
    if (alpha >= beta) return alpha;

    const uint64_t key = board.kept_wide_hash();
    TableHit hit;
    const bool found = t.table->on && t.table->probe(key, hit);
    Move table_move = NO_MOVE;
    int table_score = 0;
    if (found) {
        table_move = hit.move;
        table_score = from_table(hit.score, d);
    }
    StrongPly& node = t.strong.stack[d + 2];
    const Move excluded = node.excluded;
    if (found && !open_window && excluded == NO_MOVE && hit.depth >= table_depth(depth) &&
        (hit.bound == 0 || (hit.bound > 0 && table_score >= beta) || (hit.bound < 0 && table_score <= alpha)))
        return table_score;

    const bool in_check = board.side_in_check();
    int eval = NO_EVAL;
    if (!in_check) {
        eval = corrected_evaluate(t.strong, board);
        node.static_eval = eval;
        // A table score bounds the true score better than the evaluation.
        if (found && std::abs(table_score) < MATE_BOUND && (hit.bound == 0 || (hit.bound > 0) == (table_score > eval)))
            eval = table_score;
    } else {
        node.static_eval = NO_EVAL;
    }
    const int two_back = t.strong.stack[d].static_eval;
    const bool improving = !in_check && (two_back == NO_EVAL || node.static_eval > two_back);
    t.strong.stack[d + 4].killers[0] = t.strong.stack[d + 4].killers[1] = NO_MOVE;

    if (!open_window && !in_check && excluded == NO_MOVE) {
        // Reverse futility: far enough above beta to fail high anyway.
        if (depth <= REVERSE_FUTILITY_DEPTH && eval - REVERSE_FUTILITY_MARGIN * (depth - improving) >= beta &&
            beta > -MATE_BOUND && eval < MATE_BOUND)
            return eval;
        // Null move: if passing still fails high, a move will too.
        if (depth >= NULL_MOVE_DEPTH && eval >= beta && t.strong.stack[d + 1].move != NO_MOVE && has_pieces(board) &&
            beta > -MATE_BOUND) {
            const int r = NULL_MOVE_BASE + depth / 4 + std::min((eval - beta) / 200, 3);
            node.move = NO_MOVE;
            node.moved_piece = EMPTY;
            const NullMoveUndo undo = make_null_move(board);
            const int v = -strong_search(t, depth - 1 - r, -beta, -beta + 1, !cut_node);
            unmake_null_move(board, undo);
            if (t.search_unwinding) return 0;
            if (v >= beta) return v > MATE_BOUND ? beta : v;
        }
    }
    if (depth >= INTERNAL_REDUCTION_DEPTH && table_move == NO_MOVE && (open_window || cut_node)) depth--;

    // The singular test of the table's move; the search leaves the maps of
    // some position below, which are rebuilt.
    int table_move_extension = 0;
    if (depth >= SINGULAR_DEPTH && excluded == NO_MOVE && table_move != NO_MOVE && hit.bound >= 0 &&
        hit.depth >= table_depth(depth - SINGULAR_DEPTH_LAG) && std::abs(table_score) < MATE_BOUND && d < EXTENSION_PLY_LIMIT) {
        const int singular_beta = table_score - SINGULAR_MARGIN * depth;
        node.excluded = table_move;
        const int v = strong_search(t, (depth - 1) / 2, singular_beta - 1, singular_beta, cut_node);
        node.excluded = NO_MOVE;
        if (t.search_unwinding) return 0;
        board.compute_attacked_if_legal();
        if (v < singular_beta)
            table_move_extension = 1;
        else if (singular_beta >= beta)
            return singular_beta;
        else if (table_score >= beta && !open_window)
            table_move_extension = -1;
    }

    const int mark = moves.move_top;
    generate_moves(board, moves, 0);
    order_moves(t, mark, d, table_move);
    const HopelessMoves hopeless = board.find_hopeless_moves();
    const int a0 = alpha;
    int best = -INFINITE_SCORE;
    Move best_move = NO_MOVE;
    int legal = 0, quiets_seen = 0;
    TriedMoves tried;
    const bool side_non_pawn = has_pieces(board);
    // The searches of the moves leave the maps of other positions: what the
    // exchange pruning reads of this one's is kept here.
    const Bitboard other_side_attacks = board.xside_maps->attacked;
    MovePicker picker(mark);
    while (moves.move_top > mark) {
        const Move move = picker.next(moves);
        if (move == excluded || board.is_hopeless(hopeless, move)) continue;
        const bool capture = is_capture(board, move);
        const bool quiet = !capture && !is_promotion_move(board, move);
        const int piece = board.position.board[move_from(move)];
        const bool may_prune = best > -MATE_BOUND && legal > 0 && side_non_pawn;
        const int history = quiet ? quiet_history(t, d, move, piece) : 0;
        // The depth a late quiet move would be searched to once reduced:
        // futility and exchange pruning of quiet moves look that far.
        const int reduced_depth =
            quiet ? std::max(0, depth - 1 - std::max(0, reduction(depth, legal + 1) - history / HISTORY_REDUCTION_SHARE)) : depth;
        // Exchange pruning, before the move is made.
        if (may_prune && !open_window && depth <= EXCHANGE_PRUNE_DEPTH) {
            if (capture && !exchange_at_least(board, move, -CAPTURE_LOSS_MARGIN * depth, other_side_attacks)) continue;
            if (quiet && !in_check &&
                !exchange_at_least(board, move, -QUIET_LOSS_MARGIN * reduced_depth * reduced_depth, other_side_attacks))
                continue;
        }
        // Futility and late-move pruning of quiet moves that give no check.
        // Whether such a move is legal and gives check is found without its
        // maps, mostly without making it, since most are dropped; the one
        // that gives check is made and searched like the others.
        bool prunable = false;
        if (may_prune && quiet && !in_check) {
            const bool too_late = depth <= LATE_MOVE_DEPTH && quiets_seen + 1 > (3 + depth * depth) / (2 - improving);
            const bool futile =
                reduced_depth <= FUTILITY_DEPTH && eval + FUTILITY_BASE + FUTILITY_MARGIN * (reduced_depth + improving) <= alpha;
            prunable = too_late || futile;
        }
        if (prunable) {
            const QuietMoveTest test = board.test_quiet_move_out_of_check(move);
            if (!test.legal) continue;
            quiets_seen++;
            if (!test.gives_check) continue;
        }
        const int victim = capture ? victim_kind(board, move) : EMPTY;
        const bool losing_capture =
            capture && legal >= LATE_CAPTURE_MOVES && !exchange_at_least(board, move, 0, other_side_attacks);
        board.make_move(move);
        if (!board.compute_attacked_if_legal()) {
            board.unmake_move();
            continue;
        }
        if (quiet && !prunable) quiets_seen++;
        const bool gives_check = board.side_in_check();
        legal++;
        if (t.table->on) __builtin_prefetch(t.table->bucket_of(board.kept_wide_hash()));
        note_move(t, d, move, piece);

        const int check_extension = gives_check && d < EXTENSION_PLY_LIMIT ? 1 : 0;
        const int extension = std::min(1, (move == table_move ? table_move_extension : 0) + check_extension);
        const int new_depth = depth - 1 + extension;
        int v;
        if (legal == 1) {
            v = -strong_search(t, new_depth, -beta, -alpha, !open_window && !cut_node);
        } else {
            int r = 0;
            if (depth >= 3 && (quiet || losing_capture) && legal > 1 + open_window) {
                r = reduction(depth, legal);
                r += cut_node;
                r -= open_window;
                r -= improving;
                r -= history / HISTORY_REDUCTION_SHARE;
                r -= losing_capture;
                if (move == node.killers[0] || move == node.killers[1]) r--;
                if (gives_check) r--;
                r = std::clamp(r, 0, new_depth - 1);
            }
            v = -strong_search(t, new_depth - r, -alpha - 1, -alpha, true);
            // A search leaves the maps of some position below it: each
            // search again rebuilds them first.
            if (v > alpha && r > 0 && !t.search_unwinding) {
                board.compute_attacked_if_legal();
                v = -strong_search(t, new_depth, -alpha - 1, -alpha, !cut_node);
            }
            if (v > alpha && v < beta && open_window && !t.search_unwinding) {
                board.compute_attacked_if_legal();
                v = -strong_search(t, new_depth, -beta, -alpha, false);
            }
        }
        board.unmake_move();
        if (t.search_unwinding) {
            moves.move_top = mark;
            return 0;
        }
        if (v > best) {
            best = v;
            if (v > alpha) {
                best_move = move;
                alpha = v;
                if (open_window) t.take_line(d, move);
                if (v >= beta) {
                    moves.move_top = mark;
                    reward_cutoff(t, d, depth, move, quiet, tried);
                    break;
                }
            }
        }
        if (quiet && tried.quiet_count < TRIED_MOVES_LIMIT) {
            tried.quiets[tried.quiet_count] = move;
            tried.quiet_pieces[tried.quiet_count++] = uint8_t(piece);
        } else if (capture && tried.capture_count < TRIED_MOVES_LIMIT) {
            tried.captures[tried.capture_count] = move;
            tried.capture_pieces[tried.capture_count] = uint8_t(piece);
            tried.capture_victims[tried.capture_count++] = uint8_t(victim);
        }
    }
    // Nothing is pruned before a first legal move has been searched; a
    // node that leaves out its only move fails low.
    if (legal == 0) return excluded != NO_MOVE ? alpha : in_check ? -(MATE_SCORE - d) : 0;
    const int bound = best >= beta ? 1 : best > a0 ? 0 : -1;
    // A result the evaluation could not see teaches the corrections: one
    // not decided by a capture or a promotion, and only as far as its bound
    // tells (a fail high only raises, a fail low only lowers).
    const bool quiet_best = best_move == NO_MOVE || (!is_capture(board, best_move) && !is_promotion_move(board, best_move));
    if (!in_check && excluded == NO_MOVE && quiet_best && std::abs(best) < MATE_BOUND &&
        !(bound == 1 && best <= node.static_eval) && !(bound == -1 && best >= node.static_eval))
        record_correction(t.strong, board, depth, best, node.static_eval);
    if (t.table->on && excluded == NO_MOVE)
        t.table->store_keeping_deeper(key, bound == -1 ? table_move : best_move, to_table(best, d), table_depth(depth), bound);
    return best;
}
