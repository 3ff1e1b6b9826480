// The weights of the strong evaluation (search/strong_eval.h), in
// centipawns: one record of plain ints, so that the tuner (tools/) can read
// and write every weight as one array and the evaluation reads them as
// constants.
//
// Pieces are weighed by their role, which the piece code and the variant
// give together: in normal chess the king codes are the king and the
// knight codes the knight; in Knightmate the king codes are the royal
// knight and the knight codes the commoner, which steps like a king.
// Placement tables are White's view in square order; Black reads the
// square with its rank mirrored (square ^ 7).
#pragma once

#include <cstdint>

#include "search/board_table.h"

enum Role : uint8_t {
    ROLE_NONE,
    ROLE_KING,          // the royal piece of normal chess, which steps
    ROLE_QUEEN,
    ROLE_ROOK,
    ROLE_BISHOP,
    ROLE_KNIGHT,
    ROLE_PAWN,
    ROLE_ROYAL_KNIGHT,  // Knightmate's royal piece, which jumps
    ROLE_COMMONER,      // Knightmate's king-stepping piece
};
constexpr int ROLES = ROLE_COMMONER + 1;

// A middlegame and an endgame part, mixed by the phase.
struct Tapered {
    int mg;
    int eg;
};

// How much each role's presence moves the phase from the endgame (0) to
// the middlegame (PHASE_LIMIT: the pieces of the start position).
constexpr int PHASE_OF_ROLE[ROLES] = {0, 0, 4, 2, 1, 1, 0, 0, 1};
constexpr int PHASE_LIMIT = 24;

// The squares a piece reaches on an average board, which its mobility is
// counted from: fewer cost, more gain.
constexpr int MOBILITY_BASE[ROLES] = {0, 0, 12, 6, 6, 4, 0, 0, 4};

// The royal piece's attack units above which the danger no longer grows.
constexpr int KING_DANGER_LIMIT = 56;

// The order in which pieces threaten each other: a piece attacked by an
// enemy piece of a lower class is in danger whether it is defended or not.
// The commoner, worth a minor piece and a pawn's part, stands between the
// minor pieces and the rook; the royal pieces threaten nothing this way.
constexpr int THREAT_CLASS[ROLES] = {0, 0, 4, 3, 1, 1, 0, 0, 2};

struct StrongWeights {
    Tapered value[ROLES];              // material; the royal pieces 0
    SquareTable placement_mg[ROLES];   // bonus by square, White's view
    SquareTable placement_eg[ROLES];
    Tapered mobility[ROLES];           // per square reached above MOBILITY_BASE
    Tapered passed[8];                 // a passed pawn by its rank, counted from its own side (0 first rank)
    // Times the distance (in king steps) of the enemy and of the own royal
    // piece to the square in front of a passed pawn, times the pawn's rank less 1.
    Tapered passed_enemy_king;
    Tapered passed_own_king;
    Tapered passed_blocked;            // a passed pawn with any piece on the square in front
    Tapered isolated;                  // no own pawn on a neighbouring file
    Tapered doubled;                   // an own pawn in front on the same file
    Tapered backward;                  // no own pawn beside or behind on a neighbouring file, and
                                       // the square in front attacked by an enemy pawn
    Tapered bishop_pair;
    Tapered rook_open_file;            // no pawn on the rook's file
    Tapered rook_half_open_file;       // enemy pawns only
    int king_attack[ROLES];            // attack units for each square of the enemy king zone a piece reaches
    int king_danger;                   // middlegame penalty: king_danger * units^2 / 64
    Tapered shield_near;               // an own pawn one rank in front of the royal piece, on its file or beside
    Tapered shield_far;                // two ranks in front
    Tapered shield_missing;            // a file at or beside the royal piece without own pawns in front
    Tapered pawn_threat;               // a piece other than a pawn or the royal one that an enemy pawn attacks
    Tapered tempo;                     // the side to move
    // More attack units on the royal piece: a role's safe check (a square
    // from which a piece of that role would attack the royal piece, which
    // one does reach, and which no defending piece holds), and each square
    // of the zone the enemy attacks that only the royal piece defends.
    int safe_check[ROLES];
    int weak_zone_square;
    Tapered threat_by_lesser[ROLES];   // a piece of this role attacked by an enemy piece of a lower class
    Tapered hanging;                   // a piece other than a pawn or the royal one, attacked and not defended
    Tapered pawn_hanging;              // a pawn attacked and not defended
    // A passed pawn times its rank less 1: nothing on the squares in front
    // of it, no enemy attack on them.
    Tapered passed_free;
    Tapered passed_safe;
    Tapered passed_supported;          // a passed pawn that an own pawn defends
    Tapered passed_unstoppable;        // a passed pawn the enemy royal piece cannot catch, and no enemy piece but pawns
    Tapered outpost[ROLES];            // a piece an own pawn defends, on the 4th to 6th rank, that no enemy pawn can attack
    Tapered rook_seventh;              // a rook on the 7th rank, with enemy pawns there or the enemy king on the 8th
};

// The count of ints in StrongWeights, which holds nothing else.
constexpr int STRONG_WEIGHT_COUNT = int(sizeof(StrongWeights) / sizeof(int));
static_assert(sizeof(StrongWeights) % sizeof(int) == 0, "the weights are ints only");

// The weights the engine plays with (search/strong_weights.cpp).
extern const StrongWeights STRONG_WEIGHTS;
