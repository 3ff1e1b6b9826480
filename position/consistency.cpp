// The checks of sanitizer and fuzz builds (OSTREL_CHECK_STATE): whatever the
// program finds by faster means is compared with a plain recomputation from
// the board, square by square, and a difference stops the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "position/position.h"
#include "position/rays.h"

namespace {

void add_targets(AttackMaps& maps, const Targets& targets) {
    for (int i = 0; i < targets.count; i++) maps.attacks[targets.squares[i]]++;
}

// Each ray includes the first occupied square and stops behind it.
void add_rays(AttackMaps& maps, int square, int first, int step) {
    for (int i = first; i < 8; i += step) {
        const Ray& ray = RAYS.of[square][i];
        for (int k = 0; k < ray.length; k++) {
            maps.attacks[ray.squares[k]]++;
            if (position.board[ray.squares[k]] != EMPTY) break;
        }
    }
}

// The maps of one colour, piece by piece over the squares in increasing
// order.
AttackMaps recount_maps(bool white) {
    AttackMaps maps;
    std::memset(&maps, 0, sizeof maps);
    const TargetTable& knight_targets = knightmate ? STEP_TARGETS : JUMP_TARGETS;
    const TargetTable& king_targets = knightmate ? JUMP_TARGETS : STEP_TARGETS;
    for (int s = 0; s < 64; s++) {
        const int piece = position.board[s];
        if (piece == EMPTY || piece >= PIECE_CODES || is_white(piece) != white) continue;
        switch (white ? piece : piece - BLACK_OFFSET) {
        case WHITE_PAWN: {
            maps.pawns[file_of(s) + 1]++;
            const int up = white ? 1 : -1;  // the rank the pawn takes towards
            if (rank_of(s) + up >= 0 && rank_of(s) + up < 8) {
                if (file_of(s) < 7) maps.attacks[s + 8 + up]++;
                if (file_of(s) > 0) maps.attacks[s - 8 + up]++;
            }
            break;
        }
        case WHITE_KNIGHT: add_targets(maps, knight_targets.of[s]); break;
        case WHITE_KING:
            maps.king = s;
            add_targets(maps, king_targets.of[s]);
            break;
        case WHITE_ROOK: add_rays(maps, s, 0, 2); break;
        case WHITE_BISHOP: add_rays(maps, s, 1, 2); break;
        case WHITE_QUEEN: add_rays(maps, s, 0, 1); break;
        default: break;
        }
    }
    return maps;
}

bool same_maps(const AttackMaps& a, const AttackMaps& b) {
    return std::memcmp(a.attacks, b.attacks, sizeof a.attacks) == 0 && a.king == b.king &&
           std::memcmp(a.pawns, b.pawns, sizeof a.pawns) == 0;
}

}  // namespace

void report_broken_state(const char* what) {
    std::fprintf(stderr, "ostrel: internal state broken: %s\n", what);
    std::abort();
}

void check_attack_maps() {
    if (!same_maps(white_maps, recount_maps(true))) report_broken_state("White's attack maps differ from a recount");
    if (!same_maps(black_maps, recount_maps(false))) report_broken_state("Black's attack maps differ from a recount");
    AttackMaps* const expected_side = side_to_move() == 0 ? &white_maps : &black_maps;
    if (side_maps != expected_side) report_broken_state("side_maps does not name the side to move");
}
