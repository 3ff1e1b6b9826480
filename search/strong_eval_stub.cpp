// A small evaluation for the strong search: material and a centre term for
// each piece, tapered between middlegame and endgame by the pieces left,
// and a tempo for the side to move. In Knightmate the royal piece (the
// king codes) is worth nothing as material and the king-stepping piece
// (the knight codes) is valued as a minor piece.
#include "position/bitboards.h"
#include "search/strong_eval.h"

namespace {

// By piece kind (the white codes): middlegame and endgame material.
constexpr int MATERIAL_MG[PIECE_KINDS] = {0, 0, 1000, 480, 340, 320, 85};
constexpr int MATERIAL_EG[PIECE_KINDS] = {0, 0, 950, 520, 330, 300, 110};
// The phase each piece adds, out of PHASE_LIMIT at the start.
constexpr int PHASE_OF[PIECE_KINDS] = {0, 0, 4, 2, 1, 1, 0};
constexpr int PHASE_LIMIT = 24;
constexpr int TEMPO = 12;

// Distance of a square from the centre: 0 on d4..e5, 6 in a corner.
constexpr int centre_distance(int square) {
    const int f = file_of(square), r = rank_of(square);
    const int df = f < 4 ? 3 - f : f - 4, dr = r < 4 ? 3 - r : r - 4;
    return df + dr;
}

// Centre weights per kind (what one step nearer the centre is worth),
// middlegame and endgame; the king hides in the middlegame and comes out
// in the endgame.
constexpr int CENTRE_MG[PIECE_KINDS] = {0, -4, 2, 1, 4, 7, 2};
constexpr int CENTRE_EG[PIECE_KINDS] = {0, 9, 4, 1, 3, 5, 0};
// A pawn's bonus per rank advanced, middlegame and endgame.
constexpr int PAWN_RANK_MG = 3, PAWN_RANK_EG = 12;

struct Terms {
    int mg = 0, eg = 0, phase = 0;
};

// White's view of one colour's pieces (sign +1 White, -1 Black).
void add_colour(const Board& board, Terms& terms, int colour) {
    const int sign = colour == 0 ? 1 : -1;
    for (int kind = WHITE_KING; kind <= WHITE_PAWN; kind++) {
        for (Bitboard set = board.piece_sets.of[kind][colour]; set; set &= set - 1) {
            const int s = __builtin_ctzll(set);
            int mg = MATERIAL_MG[kind], eg = MATERIAL_EG[kind];
            const int near = 6 - centre_distance(s);
            int centre_mg = CENTRE_MG[kind], centre_eg = CENTRE_EG[kind];
            if (knightmate && kind == WHITE_KING) centre_mg = 3, centre_eg = 6;  // the royal knight wants the centre
            mg += centre_mg * near;
            eg += centre_eg * near;
            if (kind == WHITE_PAWN) {
                const int advanced = colour == 0 ? rank_of(s) - 1 : 6 - rank_of(s);
                mg += PAWN_RANK_MG * advanced;
                eg += PAWN_RANK_EG * advanced * advanced / 3;
            }
            terms.mg += sign * mg;
            terms.eg += sign * eg;
            terms.phase += PHASE_OF[kind];
        }
    }
}

}  // namespace

int strong_evaluate(const Board& board) {
    Terms terms;
    add_colour(board, terms, 0);
    add_colour(board, terms, 1);
    const int phase = terms.phase < PHASE_LIMIT ? terms.phase : PHASE_LIMIT;
    const int white = (terms.mg * phase + terms.eg * (PHASE_LIMIT - phase)) / PHASE_LIMIT;
    return (board.side_to_move() == 0 ? white : -white) + TEMPO;
}
