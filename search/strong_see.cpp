// Static exchange evaluation: the captures on one square in order of the
// capturing piece's value, each side free to stop, from the board's piece
// sets. Pieces behind a capturer join in as it leaves (its ray from the
// square is read again with the capturer gone).
#include <algorithm>

#include "position/bitboards.h"
#include "search/strong.h"

namespace {

// Exchange values by piece kind (white codes). The royal piece is worth
// more than everything else together, so that it takes last.
constexpr int EXCHANGE_VALUE[PIECE_KINDS] = {0, 20000, 950, 500, 330, 320, 100};
struct CodeValues {
    int of[PIECE_CODES];
};
constexpr CodeValues code_values() {
    CodeValues values{};
    for (int piece = 0; piece < PIECE_CODES; piece++)
        values.of[piece] = EXCHANGE_VALUE[piece > WHITE_PAWN ? piece - BLACK_OFFSET : piece];
    return values;
}
// EXCHANGE_VALUE by piece code, either colour.
constexpr CodeValues CODE_VALUES = code_values();
constexpr int exchange_value(int piece) { return CODE_VALUES.of[piece]; }

// PAWN_ORIGINS.of[c][s]: the squares from which a pawn of colour c attacks
// s (a white pawn on d4 attacks c5 and e5, so c5's white origins are b4 and
// d4).
struct PawnOrigins {
    Bitboard of[2][64];
};
constexpr PawnOrigins pawn_origins() {
    PawnOrigins origins{};
    for (int s = 0; s < 64; s++) {
        const int f = file_of(s), r = rank_of(s);
        for (int df = -1; df <= 1; df += 2) {
            const int from_file = f + df;
            if (from_file < 0 || from_file > 7) continue;
            if (r > 0) origins.of[0][s] |= Bitboard(1) << (from_file * 8 + r - 1);
            if (r < 7) origins.of[1][s] |= Bitboard(1) << (from_file * 8 + r + 1);
        }
    }
    return origins;
}
constexpr PawnOrigins PAWN_ORIGINS = pawn_origins();

// Every piece of either colour on occupied that attacks square.
Bitboard attackers_to(const Board& board, int square, Bitboard occupied) {
    const PieceSets& sets = board.piece_sets;
    const auto both = [&](int kind) { return sets.of[kind][0] | sets.of[kind][1]; };
    const SquareSets& royal = knightmate ? JUMP_SQUARES : STEP_SQUARES;
    const SquareSets& knight = knightmate ? STEP_SQUARES : JUMP_SQUARES;
    const Bitboard queens = both(WHITE_QUEEN);
    const Bitboard straight = (both(WHITE_ROOK) | queens) & occupied;
    const Bitboard diagonal = (both(WHITE_BISHOP) | queens) & occupied;
    Bitboard found = (straight_targets(square, occupied) & straight) | (diagonal_targets(square, occupied) & diagonal);
    found |= both(WHITE_KNIGHT) & knight.of[square];
    found |= both(WHITE_KING) & royal.of[square];
    found |= sets.of[WHITE_PAWN][0] & PAWN_ORIGINS.of[0][square];
    found |= sets.of[WHITE_PAWN][1] & PAWN_ORIGINS.of[1][square];
    return found & occupied;
}

// The slider of either colour that reaches to once the capturer on square
// has left, if one does. The capturer stood first on its ray from to, so
// only the first piece behind it on that ray can join; the other rays, and
// every jump and step, stay as they were.
Bitboard slider_uncovered(const Board& board, int to, int square, Bitboard occupied) {
    const int i = RAY_INDEX.of[to][square];
    if (i == NO_RAY) return 0;
    const Bitboard beyond = RAY_SQUARES.of[square][i] & occupied;
    if (beyond == 0) return 0;
    const PieceSets& sets = board.piece_sets;
    const int kind = i & 1 ? WHITE_BISHOP : WHITE_ROOK;
    const Bitboard sliders = sets.of[kind][0] | sets.of[kind][1] | sets.of[WHITE_QUEEN][0] | sets.of[WHITE_QUEEN][1];
    return sliders & (Bitboard(1) << nearest_on_ray(i, beyond));
}

// The square of the least valuable piece of colour among attackers, or -1,
// and its kind (a white code) into kind.
int least_valuable(const Board& board, Bitboard attackers, int colour, int& kind) {
    static constexpr int CHEAPEST_FIRST[] = {WHITE_PAWN, WHITE_KNIGHT, WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KING};
    for (const int cheapest : CHEAPEST_FIRST) {
        const Bitboard mine = attackers & board.piece_sets.of[cheapest][colour];
        if (mine) {
            kind = cheapest;
            return __builtin_ctzll(mine);
        }
    }
    return -1;
}

constexpr int EXCHANGE_DEPTH = 40;  // captures on one square: at most 32 pieces

}  // namespace

int static_exchange(const Board& board, Move move) {
    const uint8_t* squares = board.position.board;
    const int from = move_from(move), to = move_to(move);
    const int mover = squares[from];
    const bool pawn = mover == WHITE_PAWN || mover == BLACK_PAWN;
    Bitboard occupied = board.occupied_squares();
    int gain[EXCHANGE_DEPTH];
    int on_square = exchange_value(mover);  // what stands on the square after the capture
    gain[0] = exchange_value(squares[to]);
    if (move & SPECIAL_FLAG) {
        const bool castling = mover == WHITE_KING || mover == BLACK_KING;
        if (castling) return 0;
        if (pawn && squares[to] == EMPTY && file_of(from) != file_of(to)) {
            // En passant: the pawn taken stands beside the mover.
            gain[0] = EXCHANGE_VALUE[WHITE_PAWN];
            occupied &= ~(Bitboard(1) << (file_of(to) * 8 + rank_of(from)));
        }
        if (pawn && (rank_of(to) == 0 || rank_of(to) == 7)) {
            static constexpr int PROMOTED[4] = {WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT};
            const int promoted = EXCHANGE_VALUE[PROMOTED[move_promotion(move)]];
            gain[0] += promoted - EXCHANGE_VALUE[WHITE_PAWN];
            on_square = promoted;
        }
    }
    occupied &= ~(Bitboard(1) << from);
    int colour = is_white(mover) ? 1 : 0;  // the side to capture next
    int depth = 0;
    Bitboard attackers = attackers_to(board, to, occupied);
    while (depth + 1 < EXCHANGE_DEPTH) {
        int kind = EMPTY;
        const int square = least_valuable(board, attackers, colour, kind);
        if (square < 0) break;
        depth++;
        gain[depth] = on_square - gain[depth - 1];
        // Neither side can do better than stop here, whatever follows.
        if (std::max(-gain[depth - 1], gain[depth]) < 0) break;
        on_square = EXCHANGE_VALUE[kind];
        occupied &= ~(Bitboard(1) << square);
        attackers = (attackers & ~(Bitboard(1) << square)) | slider_uncovered(board, to, square, occupied);
        colour ^= 1;
    }
    while (depth > 0) {
        gain[depth - 1] = -std::max(-gain[depth - 1], gain[depth]);
        depth--;
    }
    return gain[0];
}

namespace {

// With nothing at stake but the mover, a move wins at least what it takes
// (nothing, on an empty square) less the mover: whoever takes the mover
// gains no more than its worth from there on. 1 when that settles it, 0
// when it does not.
inline bool settled_by_the_mover(const Board& board, Move move, int threshold) {
    const uint8_t* squares = board.position.board;
    return (move & SPECIAL_FLAG) == 0 &&
           exchange_value(squares[move_to(move)]) - exchange_value(squares[move_from(move)]) >= threshold;
}

// Whether a slider of colour stands on the ray from to through from, first
// behind from, so that it reaches to once from is left.
bool slider_behind(const Board& board, int to, int from, int colour) {
    const int i = RAY_INDEX.of[to][from];
    if (i == NO_RAY) return false;
    const Bitboard beyond = RAY_SQUARES.of[from][i] & ~board.piece_sets.of[EMPTY][0];
    if (beyond == 0) return false;
    const PieceSets& sets = board.piece_sets;
    const Bitboard sliders = sets.of[i & 1 ? WHITE_BISHOP : WHITE_ROOK][colour] | sets.of[WHITE_QUEEN][colour];
    return ((sliders >> nearest_on_ray(i, beyond)) & 1) != 0;
}

}  // namespace

bool exchange_at_least(const Board& board, Move move, int threshold) {
    if (settled_by_the_mover(board, move, threshold)) return true;
    return static_exchange(board, move) >= threshold;
}

bool exchange_at_least(const Board& board, Move move, int threshold, Bitboard other_side_attacks) {
    if (settled_by_the_mover(board, move, threshold)) return true;
    const int from = move_from(move), to = move_to(move);
    const int mover = board.position.board[from];
    // When the other side reaches the target neither now nor once the
    // mover has left, nobody takes back: the mover keeps what it takes.
    if ((move & SPECIAL_FLAG) == 0 && ((other_side_attacks >> to) & 1) == 0 &&
        !slider_behind(board, to, from, is_white(mover) ? 1 : 0)) {
        const bool kept = exchange_value(board.position.board[to]) >= threshold;
#ifdef OSTREL_CHECK_STATE
        if (kept != (static_exchange(board, move) >= threshold))
            report_broken_state("an exchange answered from the attacked map differs from the whole exchange");
#endif
        return kept;
    }
    return static_exchange(board, move) >= threshold;
}
