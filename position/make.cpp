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
    piece_set_words()[1] = piece_set_words()[0];
}

namespace {

// The square changed from piece before to piece after: the kept keys, sum
// and sets follow. Until the move is made or taken back
// (finish_board_change), the empty squares are kept in lane 0 only.
inline void note_square_change(Board& b, int square, int before, int after) {
    const Bitboard bit = Bitboard(1) << square;
    Bitboard* const words = b.piece_set_words();
    words[PIECE_SET_WORD[before]] ^= bit;
    words[PIECE_SET_WORD[after]] ^= bit;
    b.board_keys ^= b.square_keys[before][square] ^ b.square_keys[after][square];
    b.square_sum += b.square_values[after][square] - b.square_values[before][square];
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
    if (index < 64) note_square_change(b, index, old, value);
}

constexpr Move WHITE_SHORT_ROOK = make_plain(H1, F1);
constexpr Move WHITE_LONG_ROOK = make_plain(A1, D1);
constexpr Move BLACK_SHORT_ROOK = make_plain(H8, F8);
constexpr Move BLACK_LONG_ROOK = make_plain(A8, D8);

}  // namespace

void Board::make_move(Move move) {
    assert(undo_top + MAX_UNDO_FRAME <= UNDO_STACK_SIZE);
    const int to = move_to(move), from = move_from(move);
    uint8_t* const board = position.board;
    uint8_t* top = undo_stack + undo_top;
    *top++ = UNDO_MARK;

    // An en passant chance lasts exactly one move.
    if (position.ep_square != 0) change_byte(*this, top, EP_SQUARE_INDEX, 0);

    if (move & SPECIAL_FLAG) {
        switch (rank_of(from)) {
        case 0:
        case 7: {
            // Castling: the rook moves first, by a nested make_move that
            // writes its mark over this frame's, so that rook and king end
            // in one frame. Taking back what this frame holds so far
            // restores ep_square, which the nested call records again.
            undo_top = int(top - undo_stack);
            unmake_move();
            if (rank_of(from) == 0)
                make_move(to == G1 ? WHITE_SHORT_ROOK : WHITE_LONG_ROOK);
            else
                make_move(to == G8 ? BLACK_SHORT_ROOK : BLACK_LONG_ROOK);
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

    const int lost_rights = castle_mask[to] | castle_mask[from];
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
        if (index < 64) note_square_change(*this, index, bytes[index], old);
        bytes[index] = uint8_t(old);
        top -= 2;
    }
    undo_top = top - 1;
    ply--;
    finish_board_change(*this);
}
