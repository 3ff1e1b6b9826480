// Attack and pawn maps.
//
// One pass over the board: each piece adds 1 to every square it attacks,
// own pieces included. Every step is taken through a direction mask of the
// origin square, so no square outside the board is ever formed; a pawn on
// its own last rank (which the FEN reader refuses anyway) attacks nothing
// off the board either, since the masks lack those directions.
#include <cstring>

#include "position/position.h"

AttackMaps white_maps, black_maps;
AttackMaps* side_maps = &white_maps;
AttackMaps* xside_maps = &black_maps;

namespace {

// Forward diagonals: white pawns take towards rank 8, black towards rank 1.
constexpr int WHITE_PAWN_TAKES = 2 | 128;  // +9 and -7
constexpr int BLACK_PAWN_TAKES = 8 | 32;   // +7 and -9

inline void add_steps(AttackMaps& maps, int square, int directions) {
    for (; directions; directions &= directions - 1)
        maps.attacks[square + step_offset[directions & -directions]]++;
}

inline void add_jumps(AttackMaps& maps, int square, int jumps) {
    for (; jumps; jumps &= jumps - 1) maps.attacks[square + jump_offset[jumps & -jumps]]++;
}

// Each ray includes the first occupied square and stops behind it.
inline void add_rays(AttackMaps& maps, int square, int directions, const uint8_t* board) {
    for (; directions; directions &= directions - 1) {
        const int d = directions & -directions;
        const int offset = step_offset[d];
        int t = square;
        do {
            t += offset;
            maps.attacks[t]++;
        } while (board[t] == EMPTY && (king_steps[t] & d));
    }
}

}  // namespace

void compute_attacks() {
    std::memset(&white_maps, 0, sizeof white_maps);
    std::memset(&black_maps, 0, sizeof black_maps);
    if (side_to_move() == 0) {
        side_maps = &white_maps;
        xside_maps = &black_maps;
    } else {
        side_maps = &black_maps;
        xside_maps = &white_maps;
    }

    const uint8_t* board = position.board;
    for (int s = 0; s < 64; s++) {
        const int piece = board[s];
        if (piece == EMPTY) continue;
        AttackMaps& maps = is_white(piece) ? white_maps : black_maps;
        switch (piece) {
        case WHITE_PAWN:
            maps.pawns[file_of(s) + 1]++;
            add_steps(maps, s, king_steps[s] & WHITE_PAWN_TAKES);
            break;
        case BLACK_PAWN:
            maps.pawns[file_of(s) + 1]++;
            add_steps(maps, s, king_steps[s] & BLACK_PAWN_TAKES);
            break;
        case WHITE_KNIGHT:
        case BLACK_KNIGHT:
            if (knightmate)
                add_steps(maps, s, king_steps[s]);
            else
                add_jumps(maps, s, knight_jumps[s]);
            break;
        case WHITE_KING:
        case BLACK_KING:
            maps.king = s;
            if (knightmate)
                add_jumps(maps, s, knight_jumps[s]);
            else
                add_steps(maps, s, king_steps[s]);
            break;
        case WHITE_ROOK:
        case BLACK_ROOK:
            add_rays(maps, s, king_steps[s] & ORTHOGONAL, board);
            break;
        case WHITE_BISHOP:
        case BLACK_BISHOP:
            add_rays(maps, s, king_steps[s] & DIAGONAL, board);
            break;
        case WHITE_QUEEN:
        case BLACK_QUEEN:
            add_rays(maps, s, king_steps[s], board);
            break;
        default:  // a byte that is no piece code attacks nothing
            break;
        }
    }
}
