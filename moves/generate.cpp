// The move generator: pseudo-legal moves of the side to move, each with its
// ordering key. Moves that leave the mover's king attacked are left to the
// legality test.
#include <cassert>

#include "moves/move.h"
#include "position/rays.h"

namespace {

inline void push_entry(Move move, int base) {
    assert(move_top < MOVE_STACK_SIZE);
    move_stack[move_top++] = {move, uint16_t(base | history_table[move & PLAIN_INDEX_MASK])};
}

// Whether piece belongs to the side that moves (white when white is true).
inline bool is_own(int piece, bool white) {
    return piece != EMPTY && is_white(piece) == white;
}

inline void generate_targets(int from, const Targets& targets, bool white) {
    const uint8_t* board = position.board;
    for (int i = 0; i < targets.count; i++) {
        const int to = targets.squares[i];
        if (!is_own(board[to], white)) push_move(from, to);
    }
}

// A ray goes on over empty squares to the edge; it ends at the first piece,
// which it takes when it is the opponent's.
inline void generate_ray(int from, const Ray& ray, bool white) {
    const uint8_t* board = position.board;
    for (int i = 0; i < ray.length; i++) {
        const int to = ray.squares[i];
        if (board[to] != EMPTY) {
            if (!is_own(board[to], white)) push_move(from, to);
            return;
        }
        push_move(from, to);
    }
}

// The rays of directions first, first + step, ... (direction i is the bit
// 1 << i): all eight for a queen (0, 1), the straight ones for a rook
// (0, 2), the diagonals for a bishop (1, 2).
inline void generate_rays(int from, int first, int step, bool white) {
    for (int i = first; i < 8; i += step) generate_ray(from, RAYS.of[from][i], white);
}

// Pawns: white ones go towards rank 8 (+1), black ones towards rank 1 (-1),
// and never stand on their first or last rank (the FEN reader refuses it).
// A double step is flagged for en passant only when the square it passes
// is attacked by the other side, since only then can it be taken.
inline void generate_pawn(int from, bool white) {
    const uint8_t* board = position.board;
    const int file = file_of(from);
    if (white) {
        if (file != 7 && is_black(board[from + 9])) push_pawn_target(from, from + 9);
        if (file != 0 && is_black(board[from - 7])) push_pawn_target(from, from - 7);
        if (board[from + 1] != EMPTY) return;
        push_pawn_target(from, from + 1);
        if (rank_of(from) == 1 && board[from + 2] == EMPTY && push_move(from, from + 2) &&
            black_maps.attacks[from + 1] != 0)
            move_stack[move_top - 1].move |= SPECIAL_FLAG;
    } else {
        if (file != 7 && is_white(board[from + 7])) push_pawn_target(from, from + 7);
        if (file != 0 && is_white(board[from - 9])) push_pawn_target(from, from - 9);
        if (board[from - 1] != EMPTY) return;
        push_pawn_target(from, from - 1);
        if (rank_of(from) == 6 && board[from - 2] == EMPTY && push_move(from, from - 2) &&
            white_maps.attacks[from - 1] != 0)
            move_stack[move_top - 1].move |= SPECIAL_FLAG;
    }
}

// Castling trusts castle_flags for where king and rook stand. The king may
// not be in check nor pass an attacked square; its destination is left to
// the legality test.
void generate_castling(bool white) {
    const uint8_t* board = position.board;
    const int flags = position.castle_flags;
    if (flags == 0 || side_in_check()) return;
    const uint8_t* attacked = xside_maps->attacks;
    if (white) {
        if ((flags & CASTLE_WHITE_SHORT_RIGHT) && board[F1] == EMPTY && board[G1] == EMPTY && !attacked[F1])
            push_special(E1, G1);
        if ((flags & CASTLE_WHITE_LONG_RIGHT) && board[D1] == EMPTY && board[C1] == EMPTY &&
            board[B1] == EMPTY && !attacked[D1])
            push_special(E1, C1);
    } else {
        if ((flags & CASTLE_BLACK_SHORT_RIGHT) && board[F8] == EMPTY && board[G8] == EMPTY && !attacked[F8])
            push_special(E8, G8);
        if ((flags & CASTLE_BLACK_LONG_RIGHT) && board[D8] == EMPTY && board[C8] == EMPTY &&
            board[B8] == EMPTY && !attacked[D8])
            push_special(E8, C8);
    }
}

// En passant takes the pawn on ep_square from beside it, moving behind it.
// The square must hold an enemy pawn with an empty square behind: `white`,
// `black` and set-up positions can leave ep_square naming anything else,
// and such an entry would take the wrong piece.
void generate_en_passant(bool white) {
    const uint8_t* board = position.board;
    const int ep = position.ep_square;
    if (ep == 0) return;
    const int own_pawn = white ? WHITE_PAWN : BLACK_PAWN;
    const int behind = white ? ep + 1 : ep - 1;
    if (board[ep] != (white ? BLACK_PAWN : WHITE_PAWN) || board[behind] != EMPTY) return;
    if (file_of(ep) != 0 && board[ep - 8] == own_pawn && push_move(ep - 8, behind))
        move_stack[move_top - 1].move |= SPECIAL_FLAG;
    if (file_of(ep) != 7 && board[ep + 8] == own_pawn && push_move(ep + 8, behind))
        move_stack[move_top - 1].move |= SPECIAL_FLAG;
}

}  // namespace

bool push_move(int from, int to) {
    const uint8_t* board = position.board;
    int base = board[to] == EMPTY ? QUIET_KEY : CAPTURE_KEY + capture_value[board[to]];
    if (xside_maps->attacks[to] != 0) base -= capture_value[board[from]];
    if (base < key_threshold) return false;
    push_entry(make_plain(from, to), base);
    return true;
}

void push_special(int from, int to) { push_entry(SPECIAL_FLAG | make_plain(from, to), QUIET_KEY); }

void push_pawn_target(int from, int to) {
    if (rank_of(to) != 0 && rank_of(to) != 7) {
        push_move(from, to);
        return;
    }
    for (int selector = 0; selector < 4; selector++)
        push_entry(Move(SPECIAL_FLAG | selector << PROMOTION_SHIFT | make_plain(from, to)), QUIET_KEY);
}

void generate_moves(uint16_t threshold) {
    key_threshold = threshold;
    const uint8_t* board = position.board;
    const bool white = side_to_move() == 0;
    for (uint64_t occupied = occupied_squares(); occupied; occupied &= occupied - 1) {
        const int s = __builtin_ctzll(occupied);
        const int piece = board[s];
        if (is_white(piece) != white) continue;
        switch (piece) {
        case WHITE_KING:
        case BLACK_KING:
            generate_targets(s, knightmate ? JUMP_TARGETS.of[s] : STEP_TARGETS.of[s], white);
            break;
        case WHITE_KNIGHT:
        case BLACK_KNIGHT:
            generate_targets(s, knightmate ? STEP_TARGETS.of[s] : JUMP_TARGETS.of[s], white);
            break;
        case WHITE_QUEEN:
        case BLACK_QUEEN:
            generate_rays(s, 0, 1, white);
            break;
        case WHITE_ROOK:
        case BLACK_ROOK:
            generate_rays(s, 0, 2, white);
            break;
        case WHITE_BISHOP:
        case BLACK_BISHOP:
            generate_rays(s, 1, 2, white);
            break;
        default:
            generate_pawn(s, white);
            break;
        }
    }
    generate_castling(white);
    generate_en_passant(white);
}
