// The move encoding: sixteen bits that name a move by its squares and a
// flag. It is the one part of the moves layer below the position:
// make_move (position/position.h) reads moves, so the position includes
// this header, and this header includes nothing of the project but the
// square names (position/squares.h). Everything else about moves (the
// stack, the generator, notation) is in moves/move.h, above the position.
//
//   bit  15 | 14 13 | 12 | 11 10 9 8 7 6 | 5 4 3 2 1 0
//         0 | promo | sp |     from      |     to
//
//   to, from   destination and origin squares; from * 64 + to is the move's
//              plain index (it indexes `history_table`)
//   sp         SPECIAL_FLAG: castling, a pawn double step that opens an en
//              passant chance, an en passant capture, or a promotion
//   promo      promotion selector: 0 queen, 1 rook, 2 bishop, 3 knight
//              (PROMOTION_LETTERS); 0 in every other move
#pragma once

#include <cstdint>

#include "position/squares.h"

using Move = uint16_t;

constexpr Move NO_MOVE = 0;
constexpr Move SPECIAL_FLAG = 0x1000;
constexpr int PROMOTION_SHIFT = 13;
constexpr Move PLAIN_INDEX_MASK = 0x0FFF;
constexpr char PROMOTION_LETTERS[] = "QRBN";

constexpr int move_to(Move move) { return move & 63; }
constexpr int move_from(Move move) { return (move >> 6) & 63; }
constexpr int move_promotion(Move move) { return (move >> PROMOTION_SHIFT) & 3; }
constexpr Move make_plain(int from, int to) { return Move(from * 64 + to); }

// The four castling moves, each with SPECIAL_FLAG: the king's step.
constexpr Move CASTLE_WHITE_SHORT = SPECIAL_FLAG | make_plain(E1, G1);  // 6192
constexpr Move CASTLE_WHITE_LONG = SPECIAL_FLAG | make_plain(E1, C1);   // 6160
constexpr Move CASTLE_BLACK_SHORT = SPECIAL_FLAG | make_plain(E8, G8);  // 6647
constexpr Move CASTLE_BLACK_LONG = SPECIAL_FLAG | make_plain(E8, C8);   // 6615
