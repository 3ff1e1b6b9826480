// The strong search's static evaluation: a score tapered between a
// middlegame and an endgame part by the material on the board, made of the
// terms below, each worked out for White and for Black from its own side's
// view. The weights are in search/strong_weights.h.
//
// For every term, White's part less Black's, summed over the terms, gives
// a middlegame sum mg and an endgame sum eg (White's view); then
//   tapered = (mg * phase + eg * (PHASE_LIMIT - phase)) / PHASE_LIMIT
//   total   = tapered * scale / SCALE_LIMIT
// both divisions rounding toward zero, so that a position and its colour
// mirror score exactly opposite. phase counts the pieces (0 to
// PHASE_LIMIT); scale is below SCALE_LIMIT where the side ahead cannot
// or can hardly win (0 for a lone minor piece, or nothing, against the
// king). strong_evaluate returns total from the side to move's view.
//
// The evaluation reads the board's piece sets and the side to move and
// nothing else: the attacks it weighs it finds itself, and it keeps no
// tables between calls and allocates nothing.
#pragma once

#include "position/bitboards.h"
#include "search/strong_weights.h"

enum StrongTerm : uint8_t {
    TERM_MATERIAL,
    TERM_PLACEMENT,       // the placement tables
    TERM_MOBILITY,        // squares reached that neither own pieces nor enemy pawns hold
    TERM_PAWN_STRUCTURE,  // isolated, doubled and backward pawns
    TERM_PASSED_PAWNS,    // by rank, and the royal pieces' distance to them
    TERM_KING_SAFETY,     // pieces reaching the royal piece's zone, safe checks, and the pawns in front of it
    TERM_BISHOP_PAIR,
    TERM_ROOK_FILES,      // rooks on open and half-open files
    TERM_THREATS,         // pieces attacked by enemy pawns or lesser pieces, and those left undefended
    TERM_OUTPOSTS,        // minor pieces on squares no enemy pawn can attack
    TERM_SEVENTH_RANK,    // rooks on the enemy's second rank
    TERM_TEMPO,           // the side to move's
};
constexpr int STRONG_TERMS = TERM_TEMPO + 1;
constexpr const char* STRONG_TERM_NAMES[STRONG_TERMS] = {
    "material", "placement", "mobility", "pawn structure", "passed pawns",
    "king safety", "bishop pair", "rook files", "threats", "outposts", "seventh rank", "tempo",
};

constexpr int SCALE_LIMIT = 64;  // a scale that leaves the tapered score whole
constexpr int SCALE_HARD_TO_WIN = 16;           // no pawns, and a minor piece or less ahead
constexpr int SCALE_OPPOSITE_BISHOPS = 32;      // one bishop each, on squares of different colours, and pawns

// The evaluation term by term. middlegame[t][c] is the middlegame part of
// term t for colour c (0 White, 1 Black), from that colour's view.
struct StrongEvalReport {
    int middlegame[STRONG_TERMS][2];
    int endgame[STRONG_TERMS][2];
    int phase;  // 0 (bare royal pieces and pawns) to PHASE_LIMIT
    int scale;  // 0 to SCALE_LIMIT
    int total;  // White's view, by the formula above
};

// What the evaluation finds from the pawns alone, for both colours (0
// White, 1 Black): the pawn structure term (isolated, doubled and backward
// pawns) from each colour's view, and the pawns that count as passed (no
// enemy pawn in front on their own or a neighbouring file, and no own pawn
// in front on their own), whose worth the other pieces decide.
struct PawnStructure {
    int middlegame[2];
    int endgame[2];
    Bitboard passed[2];
};

// The pawn structures of positions evaluated before, which come up again
// and again while the pieces move around them. Entry i holds the last
// structure stored there whose pawns mix to i; an empty entry (all zero)
// is the right one for a board without pawns. 4,096 entries of 48 bytes,
// 192 kB.
constexpr int PAWN_CACHE_BITS = 12;
struct PawnCacheEntry {
    Bitboard pawns[2];  // the key: White's pawns and Black's
    PawnStructure structure;
};
struct PawnCache {
    PawnCacheEntry entries[1 << PAWN_CACHE_BITS];
};

// The material and placement terms as a Board keeps them: for piece p on
// square s, placement_values[p][s] is the middlegame part of what it adds
// (its value and its placement, White's view: Black's pieces count
// negative) times 2^32 plus the endgame part, so that placement_sum holds
// both sums at once. fill_strong_placement fills them by STRONG_WEIGHTS
// for the variant in force, which placement_meaning then names, and takes
// their sum afresh; make_move and unmake_move keep it from there.
constexpr int STRONG_PLACEMENT_CHESS = 1;
constexpr int STRONG_PLACEMENT_KNIGHTMATE = 2;
void fill_strong_placement(Board& board);

// The evaluation of board, from its side to move's view.
int strong_evaluate(const Board& board);
// The same, with the pawn terms of structures met before taken from pawns,
// and the material and placement from the board's placement_sum when
// placement_meaning names the variant in force.
int strong_evaluate(const Board& board, PawnCache& pawns);
// The evaluation of a board given by its piece sets, from side's view
// (0 White, 1 Black), with the given weights (the tuner's), under the
// rules of the variant in force.
int evaluate_piece_sets(const PieceSets& sets, int side, const StrongWeights& weights);
// Fills report for board; report.total is strong_evaluate(board) with
// White to move and its negative with Black to move.
void report_strong_evaluation(const Board& board, StrongEvalReport& report);
