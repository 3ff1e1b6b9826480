// The checks of sanitizer and fuzz builds (OSTREL_CHECK_STATE): whatever the
// program finds by faster means is compared with a plain recomputation from
// the board, square by square, and a difference stops the program.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "position/bitboards.h"

namespace {

// Adds one attack for each listed target, whatever stands there: a piece on a target counts as
// attacked or defended alike.
void add_targets(AttackMaps& maps, const Targets& targets) {
    for (int i = 0; i < targets.count; i++) maps.attacks[targets.squares[i]]++;
}

// Each ray includes the first occupied square and stops behind it.
void add_rays(const Board& b, AttackMaps& maps, int square, int first, int step) {
    // With step 2, first 0 walks rays 0, 2, 4, 6 and first 1 walks rays 1, 3, 5, 7; step 1 walks
    // all eight.
    for (int i = first; i < 8; i += step) {
        const Ray& ray = RAYS.of[square][i];
        for (int k = 0; k < ray.length; k++) {
            // Counting comes before the test for a piece, so the blocker itself gets its attack,
            // whichever colour it has.
            maps.attacks[ray.squares[k]]++;
            if (b.position.board[ray.squares[k]] != EMPTY) break;
        }
    }
}

// The maps of one colour, piece by piece over the squares in increasing
// order.
AttackMaps recount_maps(const Board& b, bool white) {
    AttackMaps maps;
    // Only attacks, pawns and king are filled below. The attacked and more sets stay zero here, so
    // callers derive them with attacked_in and more_in.
    std::memset(&maps, 0, sizeof maps);
    // Knightmate swaps the two tables: the king code jumps and the knight code steps.
    const TargetTable& knight_targets = knightmate ? STEP_TARGETS : JUMP_TARGETS;
    const TargetTable& king_targets = knightmate ? JUMP_TARGETS : STEP_TARGETS;
    for (int s = 0; s < 64; s++) {
        const int piece = b.position.board[s];
        if (piece == EMPTY || piece >= PIECE_CODES || is_white(piece) != white) continue;
        // Black codes are shifted down to the white ones, so one switch serves both colours.
        switch (white ? piece : piece - BLACK_OFFSET) {
        case WHITE_PAWN: {
            maps.pawns[file_of(s) + 1]++;
            const int up = white ? 1 : -1;  // the rank the pawn takes towards
            // Squares are numbered file * 8 + rank, so without this test a pawn on its last rank
            // would spill into another file: a white pawn on e8 (39) would count g1 (39 + 8 + 1 =
            // 48).
            if (rank_of(s) + up >= 0 && rank_of(s) + up < 8) {
                // A white pawn on e4 is square 35: it attacks 35 + 8 + 1 = 44, f5, and 35 - 8 + 1
                // = 28, d5.
                if (file_of(s) < 7) maps.attacks[s + 8 + up]++;
                if (file_of(s) > 0) maps.attacks[s - 8 + up]++;
            }
            break;
        }
        case WHITE_KNIGHT: add_targets(maps, knight_targets.of[s]); break;
        case WHITE_KING:
            // With several kings the highest square wins; with none the field keeps the 0 of the
            // memset, which is also a1.
            maps.king = s;
            add_targets(maps, king_targets.of[s]);
            break;
        case WHITE_ROOK: add_rays(b, maps, s, 0, 2); break;
        case WHITE_BISHOP: add_rays(b, maps, s, 1, 2); break;
        case WHITE_QUEEN: add_rays(b, maps, s, 0, 1); break;
        default: break;
        }
    }
    return maps;
}

// The squares where the count of a is not 0, and where it is above b's.
uint64_t attacked_in(const AttackMaps& a) {
    uint64_t squares = 0;
    for (int s = 0; s < 64; s++)
        if (a.attacks[s] != 0) squares |= uint64_t(1) << s;
    return squares;
}
// Equal counts do not set the bit, so the argument order matters: a is the colour whose set is
// wanted.
uint64_t more_in(const AttackMaps& a, const AttackMaps& b) {
    uint64_t squares = 0;
    for (int s = 0; s < 64; s++)
        if (a.attacks[s] > b.attacks[s]) squares |= uint64_t(1) << s;
    return squares;
}

// What compute_attacks_if_legal writes: the sets and the king.
bool same_sets(const AttackMaps& a, const AttackMaps& recount, const AttackMaps& other_recount) {
    return a.attacked == attacked_in(recount) && a.more == more_in(recount, other_recount) && a.king == recount.king;
}

// The rest, which compute_attacks writes too: the counts and the pawns.
bool same_counts(const AttackMaps& a, const AttackMaps& b) {
    return std::memcmp(a.attacks, b.attacks, sizeof a.attacks) == 0 && std::memcmp(a.pawns, b.pawns, sizeof a.pawns) == 0;
}

// The pointers must name this Board's own maps, not those of a Board it was copied from;
// Board::operator= aims them anew for that reason.
void check_pointers(const Board& b) {
    const AttackMaps* const expected_side = b.side_to_move() == 0 ? &b.white_maps : &b.black_maps;
    const AttackMaps* const expected_xside = b.side_to_move() == 0 ? &b.black_maps : &b.white_maps;
    if (b.side_maps != expected_side || b.xside_maps != expected_xside)
        report_broken_state("side_maps does not name the side to move");
}

}  // namespace

// Does not return, so the checks need no error path and the first difference found is the one
// reported.
void report_broken_state(const char* what) {
    std::fprintf(stderr, "ostrel: internal state broken: %s\n", what);
    std::abort();
}

// The more set compares both colours, so both recounts are needed before either side can be
// judged.
void Board::check_attack_sets() const {
    const AttackMaps white = recount_maps(*this, true), black = recount_maps(*this, false);
    if (!same_sets(white_maps, white, black)) report_broken_state("White's attack sets differ from a recount");
    if (!same_sets(black_maps, black, white)) report_broken_state("Black's attack sets differ from a recount");
    check_pointers(*this);
}

// Leaves out the more sets, for a state in which only the attacked squares and kings need to be
// current.
void Board::check_attacked_sets() const {
    const AttackMaps white = recount_maps(*this, true), black = recount_maps(*this, false);
    if (white_maps.attacked != attacked_in(white) || white_maps.king != white.king)
        report_broken_state("White's attacked squares differ from a recount");
    if (black_maps.attacked != attacked_in(black) || black_maps.king != black.king)
        report_broken_state("Black's attacked squares differ from a recount");
    check_pointers(*this);
}

// Recomputes the sets, keys and sums that note_square_change keeps step by step. It may run only
// after finish_board_change has copied the empty squares into the second lane, since both lanes
// are compared.
void Board::check_board_state() {
    for (int kind = EMPTY; kind <= WHITE_PAWN; kind++) {
        // The empty squares have no black code: both lanes must hold the same set.
        const int black_code = kind == EMPTY ? EMPTY : kind + BLACK_OFFSET;
        if (piece_sets.of[kind][0] != squares_holding(*this, kind) || piece_sets.of[kind][1] != squares_holding(*this, black_code))
            report_broken_state("the piece sets differ from the board");
    }
    uint64_t keys = 0;
    int sum = 0;
    int64_t placement = 0;
    for (int s = 0; s < 64; s++) {
        const int piece = position.board[s];
        // Built from the key functions rather than square_keys, so a damaged table shows up too.
        // Empty squares contribute no key, though the sums below do add their table entries.
        if (piece != EMPTY) keys ^= uint64_t(wide_key_half(piece, s)) << 32 | zobrist_key(piece, s);
        sum += square_values[position.board[s]][s];
        placement += placement_values[position.board[s]][s];
    }
    // The castling rights are the only part beyond the board in these keys; side to move and
    // ep_square are not in them.
    keys ^= castling.keys[position.castle_flags];
    if (keys != board_keys) report_broken_state("the kept hash keys differ from the board's");
    if (sum != square_sum) report_broken_state("the kept sum of the square values differs from a full sum");
    if (placement != placement_sum) report_broken_state("the kept sum of the placement values differs from a full sum");
}

// Counts come first, then check_attack_sets compares the sets and pointers.
void Board::check_attack_maps() const {
    const AttackMaps white = recount_maps(*this, true), black = recount_maps(*this, false);
    if (!same_counts(white_maps, white)) report_broken_state("White's attack counts or pawns differ from a recount");
    if (!same_counts(black_maps, black)) report_broken_state("Black's attack counts or pawns differ from a recount");
    check_attack_sets();
}

void Board::check_hopeless_move(Move move) {
    // The move is really played and the king tested afterwards; the result is kept so that the
    // move can be taken back before any report.
    make_move(move);
    const bool illegal = king_left_attacked();
    unmake_move();
    if (!illegal) report_broken_state("a move ruled out before making it is legal");
}
