// Making and unmaking moves on a Board.
//
// A frame records every byte a move changes as (old value, index) pairs, so
// taking a move back needs no knowledge of what kind of move it was.
#include <cassert>
#include <cstring>

#include "position/bitboards.h"

Board& Board::operator=(const Board& other) {
    if (this == &other) return *this;
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Board));
    side_maps = other.side_maps == &other.white_maps ? &white_maps : &black_maps;
    xside_maps = side_maps == &white_maps ? &black_maps : &white_maps;
    return *this;
}

void Board::refresh_board_state() {
    for (int s = 0; s < 64; s++) {
        square_keys[EMPTY][s] = 0;
        for (int piece = WHITE_KING; piece < PIECE_CODES; piece++)
            square_keys[piece][s] = uint64_t(wide_key_half(piece, s)) << 32 | zobrist_key(piece, s);
    }
    piece_sets = PieceSets{};
    board_keys = 0;
    square_sum = 0;
    for (int s = 0; s < 64; s++) {
        const int piece = position.board[s];
        piece_set_words()[PIECE_SET_WORD[piece]] |= Bitboard(1) << s;
        board_keys ^= square_keys[piece][s];
        square_sum += square_values[piece][s];
    }
    board_keys ^= castling.keys[position.castle_flags];
    piece_set_words()[1] = piece_set_words()[0];
    refresh_placement_sum();
}

void Board::refresh_placement_sum() {
    placement_sum = 0;
    for (int s = 0; s < 64; s++) placement_sum += placement_values[position.board[s]][s];
}

namespace {

// The square changed from piece before to piece after: the kept keys, sums
// and sets follow. Until the move is made or taken back
// (finish_board_change), the empty squares are kept in lane 0 only.
inline void note_square_change(Board& b, int square, int before, int after) {
    const Bitboard bit = Bitboard(1) << square;
    Bitboard* const words = b.piece_set_words();
    words[PIECE_SET_WORD[before]] ^= bit;
    words[PIECE_SET_WORD[after]] ^= bit;
    b.board_keys ^= b.square_keys[before][square] ^ b.square_keys[after][square];
    b.square_sum += b.square_values[after][square] - b.square_values[before][square];
    b.placement_sum += b.placement_values[after][square] - b.placement_values[before][square];
}

inline void finish_board_change(Board& b) {
    b.piece_set_words()[1] = b.piece_set_words()[0];
#ifdef OSTREL_CHECK_STATE
    b.check_board_state();
#endif
}

// Records the old value of byte index, then writes the new one.
inline void change_byte(Board& b, uint8_t*& top, int index, int value) {
    uint8_t* bytes = b.position_bytes();
    const int old = bytes[index];
    top[0] = uint8_t(old);
    top[1] = uint8_t(index);
    top += 2;
    bytes[index] = uint8_t(value);
    if (index < 64)
        note_square_change(b, index, old, value);
    else if (index == CASTLE_FLAGS_INDEX)
        b.board_keys ^= b.castling.keys[old] ^ b.castling.keys[value];
}

// Whether the king's and the rook's moves of a castling touch four
// different squares, as they always do in normal chess.
bool castling_squares_apart(const Board& b, Move move) {
    const int right = right_of_castling(move);
    const int king_from = move_from(move), king_to = move_to(move);
    const int rook_from = b.castling.rook[right], rook_to = castling_rook_target(right);
    return king_from != king_to && rook_from != rook_to && king_from != rook_to && king_to != rook_from;
}

// Castling where king and rook share squares: the king stays, or the rook,
// or one lands where the other stood. Both leave their homes and land on
// the right's targets in one frame, the king's target and then its origin
// written last, as every other move writes them.
void make_overlapping_castling(Board& b, uint8_t*& top, Move move) {
    const uint8_t* const pieces = b.position.board;
    const int right = right_of_castling(move);
    const int king_from = move_from(move), king_to = move_to(move);
    const int rook_from = b.castling.rook[right], rook_to = castling_rook_target(right);
    const int king = pieces[king_from], rook = pieces[rook_from];
    change_byte(b, top, rook_from, EMPTY);
    if (rook_to != king_from) change_byte(b, top, rook_to, rook);
    change_byte(b, top, king_to, king);
    change_byte(b, top, king_from, king_from == king_to ? king : king_from == rook_to ? rook : EMPTY);
    const int lost_rights = b.castling.lost[king_from] | b.castling.lost[rook_from];
    if (b.position.castle_flags & lost_rights)
        change_byte(b, top, CASTLE_FLAGS_INDEX, b.position.castle_flags & ~lost_rights);
}

}  // namespace

void Board::make_move(Move move) {
    assert(undo_top + MAX_UNDO_FRAME <= UNDO_STACK_SIZE);
    const int to = move_to(move), from = move_from(move);
    uint8_t* const board = position.board;
    uint8_t* top = undo_stack + undo_top;
    *top++ = UNDO_MARK;

    // An en passant chance lasts exactly one move.
    if (position.ep_square != 0) change_byte(*this, top, EP_SQUARE_INDEX, 0);

    if (is_castling(move) && !castling_squares_apart(*this, move)) {
        make_overlapping_castling(*this, top, move);
        ply++;
        undo_top = int(top - undo_stack);
        finish_board_change(*this);
        return;
    }

    if (move & SPECIAL_FLAG) {
        switch (rank_of(from)) {
        case 0:
        case 7: {
            // Castling with four different squares: the rook moves first,
            // by a nested make_move that writes its mark over this frame's,
            // so that rook and king end in one frame. Taking back what this
            // frame holds so far restores ep_square, which the nested call
            // records again.
            const int right = right_of_castling(move);
            undo_top = int(top - undo_stack);
            unmake_move();
            make_move(make_plain(castling.rook[right], castling_rook_target(right)));
            top = undo_stack + undo_top;
            break;
        }
        case 1:
            if (board[from] == WHITE_PAWN) {
                change_byte(*this, top, EP_SQUARE_INDEX, to);
            } else {  // a black pawn promoting on rank 1
                change_byte(*this, top, from, BLACK_QUEEN + move_promotion(move));
            }
            break;
        case 6:
            if (board[from] == BLACK_PAWN) {
                change_byte(*this, top, EP_SQUARE_INDEX, to);
            } else {  // a white pawn promoting on rank 8
                change_byte(*this, top, from, WHITE_QUEEN + move_promotion(move));
            }
            break;
        case 3:
        case 4:  // en passant: the taken pawn stands beside the origin
            change_byte(*this, top, (to & ~7) | (from & 7), EMPTY);
            break;
        default:
            break;
        }
    }

    ply++;

    const int mover = board[from];
    if (board[to] != EMPTY || mover == WHITE_PAWN || mover == BLACK_PAWN)
        change_byte(*this, top, IRREVERSIBLE_PLY_INDEX, ply & 0xFF);

    change_byte(*this, top, to, mover);
    change_byte(*this, top, from, EMPTY);

    const int lost_rights = castling.lost[to] | castling.lost[from];
    if (position.castle_flags & lost_rights)
        change_byte(*this, top, CASTLE_FLAGS_INDEX, position.castle_flags & ~lost_rights);

    undo_top = int(top - undo_stack);
    finish_board_change(*this);
}

void Board::unmake_move() {
    assert(undo_top > 0);
    uint8_t* const bytes = position_bytes();
    int top = undo_top;
    while (int8_t(undo_stack[top - 1]) >= 0) {
        const int index = undo_stack[top - 1], old = undo_stack[top - 2];
        if (index < 64)
            note_square_change(*this, index, bytes[index], old);
        else if (index == CASTLE_FLAGS_INDEX)
            board_keys ^= castling.keys[bytes[index]] ^ castling.keys[old];
        bytes[index] = uint8_t(old);
        top -= 2;
    }
    undo_top = top - 1;
    ply--;
    finish_board_change(*this);
}
