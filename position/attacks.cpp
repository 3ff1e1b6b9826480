// Attack and pawn maps.
//
// One pass over the occupied squares: each piece adds 1 to every square it
// attacks, own pieces included. Every target comes from the direction masks
// (directly for pawns, through the lists of rays.h for the other pieces), so
// no square outside the board is ever formed; a pawn on its own last rank
// (which the FEN reader refuses anyway) attacks nothing off the board
// either, since the masks lack those directions.
#include <cstring>

#include "position/position.h"
#include "position/rays.h"

AttackMaps white_maps, black_maps;
AttackMaps* side_maps = &white_maps;
AttackMaps* xside_maps = &black_maps;

namespace {

constexpr int WHITE_PAWN_TAKES_RIGHT = 2;   // +9: one file right, one rank up
constexpr int WHITE_PAWN_TAKES_LEFT = 128;  // -7: one file left, one rank up
constexpr int BLACK_PAWN_TAKES_RIGHT = 8;   // +7: one file right, one rank down
constexpr int BLACK_PAWN_TAKES_LEFT = 32;   // -9: one file left, one rank down

inline void add_targets(AttackMaps& maps, const Targets& targets) {
    for (int i = 0; i < targets.count; i++) maps.attacks[targets.squares[i]]++;
}

// Each ray includes the first occupied square and stops behind it.
inline void add_ray(AttackMaps& maps, const Ray& ray, const uint8_t* board) {
    for (int i = 0; i < ray.length; i++) {
        const int t = ray.squares[i];
        maps.attacks[t]++;
        if (board[t] != EMPTY) break;
    }
}

inline void add_rook_rays(AttackMaps& maps, int square, const uint8_t* board) {
    const Ray* rays = RAYS.of[square];
    add_ray(maps, rays[0], board);
    add_ray(maps, rays[2], board);
    add_ray(maps, rays[4], board);
    add_ray(maps, rays[6], board);
}

inline void add_bishop_rays(AttackMaps& maps, int square, const uint8_t* board) {
    const Ray* rays = RAYS.of[square];
    add_ray(maps, rays[1], board);
    add_ray(maps, rays[3], board);
    add_ray(maps, rays[5], board);
    add_ray(maps, rays[7], board);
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
    const TargetTable& knight_targets = knightmate ? STEP_TARGETS : JUMP_TARGETS;
    const TargetTable& king_targets = knightmate ? JUMP_TARGETS : STEP_TARGETS;
    // Squares in increasing order, so that with several king-coded pieces
    // the highest square is the one recorded.
    for (uint64_t occupied = occupied_squares(); occupied; occupied &= occupied - 1) {
        const int s = __builtin_ctzll(occupied);
        const int piece = board[s];
        AttackMaps& maps = is_white(piece) ? white_maps : black_maps;
        switch (piece) {
        case WHITE_PAWN:
            maps.pawns[file_of(s) + 1]++;
            if (king_steps[s] & WHITE_PAWN_TAKES_RIGHT) maps.attacks[s + 9]++;
            if (king_steps[s] & WHITE_PAWN_TAKES_LEFT) maps.attacks[s - 7]++;
            break;
        case BLACK_PAWN:
            maps.pawns[file_of(s) + 1]++;
            if (king_steps[s] & BLACK_PAWN_TAKES_RIGHT) maps.attacks[s + 7]++;
            if (king_steps[s] & BLACK_PAWN_TAKES_LEFT) maps.attacks[s - 9]++;
            break;
        case WHITE_KNIGHT:
        case BLACK_KNIGHT:
            add_targets(maps, knight_targets.of[s]);
            break;
        case WHITE_KING:
        case BLACK_KING:
            maps.king = s;
            add_targets(maps, king_targets.of[s]);
            break;
        case WHITE_ROOK:
        case BLACK_ROOK:
            add_rook_rays(maps, s, board);
            break;
        case WHITE_BISHOP:
        case BLACK_BISHOP:
            add_bishop_rays(maps, s, board);
            break;
        case WHITE_QUEEN:
        case BLACK_QUEEN:
            add_rook_rays(maps, s, board);
            add_bishop_rays(maps, s, board);
            break;
        default:  // a byte that is no piece code attacks nothing
            break;
        }
    }
}
