// Attack and pawn maps.
//
// Along one direction a square is reached by at most one piece of a
// colour: the nearest occupied square behind it, when the piece there moves
// that way (a slider from any distance, a king step, a pawn capture). Each
// jump likewise comes from one square only. So a square's count is the
// number of the sixteen direction sets (eight steps, eight jumps) that hold
// it, and those sets are found for all pieces of a colour at once: step the
// movers of a direction, after filling the sliders' rays over the empty
// squares (a ray includes the first occupied square and stops behind it).
// The sets are then added square by square in bit-sliced form and spread
// into the byte counts. Steps that would leave the board are masked, so a
// pawn on its own last rank (which the FEN reader refuses anyway) attacks
// nothing off the board.
#include <cstring>
#include <utility>

#include "position/bitboards.h"

namespace {

// Direction indexes (STEP_DIRECTIONS) of the pawn captures: White's pawns
// take up-right and up-left, Black's down-right and down-left.
constexpr bool is_pawn_capture(int colour, int direction) {
    return colour == 0 ? direction == 1 || direction == 7 : direction == 3 || direction == 5;
}

// The pieces of both colours by the way they move, White in lane 0.
struct Movers {
    BitboardPair straight;  // rooks and queens: the rays of the even directions
    BitboardPair diagonal;  // bishops and queens: the odd directions
    BitboardPair steppers;  // one step in every direction
    BitboardPair jumpers;   // the eight jumps
    Bitboard pawns[2];
    Bitboard kings[2];      // the king-coded pieces, whatever they move like
};

Movers movers_of(const PieceSets& sets) {
    const BitboardPair queens = sets.of[WHITE_QUEEN];
    const BitboardPair kings = sets.of[WHITE_KING];
    const BitboardPair knights = sets.of[WHITE_KNIGHT];
    Movers movers;
    movers.straight = sets.of[WHITE_ROOK] | queens;
    movers.diagonal = sets.of[WHITE_BISHOP] | queens;
    movers.steppers = knightmate ? knights : kings;
    movers.jumpers = knightmate ? kings : knights;
    movers.pawns[0] = sets.of[WHITE_PAWN][0];
    movers.pawns[1] = sets.of[WHITE_PAWN][1];
    movers.kings[0] = kings[0];
    movers.kings[1] = kings[1];
    return movers;
}

// Adds three one-bit numbers on every square: sum gets the low bit, carry
// the high one.
inline void add_three(BitboardPair a, BitboardPair b, BitboardPair c, BitboardPair& sum, BitboardPair& carry) {
    const BitboardPair partial = a ^ b;
    sum = partial ^ c;
    carry = (a & b) | (partial & c);
}

// How many of the sixteen sets hold each square, as five bit planes:
// bit s of planes[k] is bit k of the count of square s (16 at most).
struct CountPlanes {
    BitboardPair planes[5];
};
CountPlanes count_sets(const BitboardPair (&sets)[16]) {
    const BitboardPair zero = {0, 0};
    BitboardPair ones = zero, twos = zero, fours = zero, eights_of_half[2];
    for (int half = 0; half < 2; half++) {
        const BitboardPair* x = sets + 8 * half;
        BitboardPair twos_a, twos_b, fours_a, fours_b;
        add_three(ones, x[0], x[1], ones, twos_a);
        add_three(ones, x[2], x[3], ones, twos_b);
        add_three(twos, twos_a, twos_b, twos, fours_a);
        add_three(ones, x[4], x[5], ones, twos_a);
        add_three(ones, x[6], x[7], ones, twos_b);
        add_three(twos, twos_a, twos_b, twos, fours_b);
        add_three(fours, fours_a, fours_b, fours, eights_of_half[half]);
    }
    return {{ones, twos, fours, eights_of_half[0] ^ eights_of_half[1], eights_of_half[0] & eights_of_half[1]}};
}

// 0xFF in byte i where bit i of the sixteen bits is set, 0 elsewhere.
inline __m128i spread_bits(uint32_t bits) {
    const __m128i bit_of_byte = _mm_set_epi8(-128, 64, 32, 16, 8, 4, 2, 1, -128, 64, 32, 16, 8, 4, 2, 1);
    __m128i spread = _mm_cvtsi32_si128(int(bits));
    spread = _mm_unpacklo_epi8(spread, spread);    // byte 0 twice, then byte 1 twice
    spread = _mm_unpacklo_epi16(spread, spread);   // each four times
    spread = _mm_unpacklo_epi32(spread, spread);   // each eight times
    return _mm_cmpeq_epi8(_mm_and_si128(spread, bit_of_byte), bit_of_byte);
}

// The counts of one colour (lane) into its 64 bytes.
void write_counts(const CountPlanes& counts, int lane, uint8_t* attacks) {
    int used = 5;  // planes above the highest non-zero one add nothing
    while (used > 0 && counts.planes[used - 1][lane] == 0) used--;
    for (int i = 0; i < 4; i++) {
        __m128i sum = _mm_setzero_si128();
        for (int k = 0; k < used; k++) {
            const uint32_t bits = uint32_t(counts.planes[k][lane] >> (16 * i)) & 0xFFFF;
            sum = _mm_add_epi8(sum, _mm_and_si128(spread_bits(bits), _mm_set1_epi8(char(1 << k))));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(attacks + 16 * i), sum);
    }
}

// The squares the movers reach by step I and by jump I (the indexes of
// STEP_DIRECTIONS and JUMP_DIRECTIONS).
template <int I>
inline void add_direction(const Movers& movers, BitboardPair empty, BitboardPair (&sets)[16]) {
    constexpr Direction step = STEP_DIRECTIONS.of[I];
    constexpr Direction jump = JUMP_DIRECTIONS.of[I];
    const BitboardPair sliders = I & 1 ? movers.diagonal : movers.straight;
    const BitboardPair pawns = {is_pawn_capture(0, I) ? movers.pawns[0] : 0, is_pawn_capture(1, I) ? movers.pawns[1] : 0};
    const BitboardPair from = fill_empty<step.offset, step.landing>(sliders, empty) | movers.steppers | pawns;
    sets[I] = step_from<step.offset, step.landing>(from);
    sets[8 + I] = step_from<jump.offset, jump.landing>(movers.jumpers);
}

template <int... I>
inline void add_directions(const Movers& movers, BitboardPair empty, BitboardPair (&sets)[16],
                           std::integer_sequence<int, I...>) {
    (add_direction<I>(movers, empty, sets), ...);
}

// The king square of both colours, White in lane 0.
void record_kings(Board& b, const Movers& movers) {
    AttackMaps* const maps[2] = {&b.white_maps, &b.black_maps};
    for (int lane = 0; lane < 2; lane++) {
        // With several king-coded pieces the highest square is the one recorded.
        const Bitboard kings = movers.kings[lane];
        maps[lane]->king = kings != 0 ? 63 - __builtin_clzll(kings) : 0;
    }
}

// Pawns per file of both colours.
void record_pawns(Board& b, const Movers& movers) {
    const BitboardPair per_file = count_by_file(BitboardPair{movers.pawns[0], movers.pawns[1]});
    AttackMaps* const maps[2] = {&b.white_maps, &b.black_maps};
    for (int lane = 0; lane < 2; lane++) {
        const uint64_t files = per_file[lane];
        maps[lane]->pawns[0] = 0;
        std::memcpy(maps[lane]->pawns + 1, &files, 8);  // little-endian: byte f is file f
        maps[lane]->pawns[9] = 0;
    }
}

void point_maps(Board& b) {
    if (b.side_to_move() == 0) {
        b.side_maps = &b.white_maps;
        b.xside_maps = &b.black_maps;
    } else {
        b.side_maps = &b.black_maps;
        b.xside_maps = &b.white_maps;
    }
}

// The sixteen direction sets of both colours for the current board, and
// the movers they come from.
struct DirectionSets {
    Movers movers;
    BitboardPair sets[16];
};
inline void find_direction_sets(const Board& b, DirectionSets& found) {
    found.movers = movers_of(b.piece_sets);
    add_directions(found.movers, b.piece_sets.of[EMPTY], found.sets, std::make_integer_sequence<int, 8>());
}

// The squares of each colour that at least one set holds: those whose
// count is not 0.
inline BitboardPair attacked_squares(const CountPlanes& counts) {
    return counts.planes[0] | counts.planes[1] | counts.planes[2] | counts.planes[3] | counts.planes[4];
}

// The squares where one colour's count is above the other's, compared
// from the highest bit plane down in bit-sliced form, both colours at once
// against the other lane.
// A count of 8 or more needs eight pieces of a colour on one square's
// lines, which hardly ever happens: without one, the two high planes are
// left out.
template <int HIGHEST_PLANE>
inline BitboardPair more_from(const CountPlanes& counts) {
    const auto other_lane = [](BitboardPair pair) { return BitboardPair{pair[1], pair[0]}; };
    BitboardPair more = {0, 0}, equal = {ALL_SQUARES, ALL_SQUARES};
    for (int k = HIGHEST_PLANE; k >= 0; k--) {
        const BitboardPair own = counts.planes[k], other = other_lane(counts.planes[k]);
        more |= equal & own & ~other;
        equal &= ~(own ^ other);
    }
    return more;
}
inline void record_more(Board& b, const CountPlanes& counts) {
    const BitboardPair high = counts.planes[3] | counts.planes[4];
    const BitboardPair more = (high[0] | high[1]) == 0 ? more_from<2>(counts) : more_from<4>(counts);
    b.white_maps.more = more[0];
    b.black_maps.more = more[1];
}

// The fields of the maps that the search reads, from what was found on
// the current board: all but the counts and the pawns per file.
inline void record_sets(Board& b, const DirectionSets& found, BitboardPair attacked, const CountPlanes& counts) {
    b.white_maps.attacked = attacked[0];
    b.black_maps.attacked = attacked[1];
    record_more(b, counts);
    record_kings(b, found.movers);
}

}  // namespace

void Board::compute_attacks() {
    point_maps(*this);
    DirectionSets found;
    find_direction_sets(*this, found);
    const CountPlanes counts = count_sets(found.sets);
    record_sets(*this, found, attacked_squares(counts), counts);
    record_pawns(*this, found.movers);
    write_counts(counts, 0, white_maps.attacks);
    write_counts(counts, 1, black_maps.attacks);
#ifdef OSTREL_CHECK_STATE
    check_attack_maps();
#endif
}

bool Board::compute_attacks_if_legal() {
    DirectionSets found;
    find_direction_sets(*this, found);
    const CountPlanes counts = count_sets(found.sets);
    const BitboardPair attacked = attacked_squares(counts);
    // The side to move attacks the king of the side that just moved, or a1
    // when that side has no king-coded piece, as the maps would record it.
    const int mover = side_to_move() ^ 1;
    const Bitboard kings = found.movers.kings[mover];
    const int king = kings != 0 ? 63 - __builtin_clzll(kings) : 0;
    if ((attacked[mover ^ 1] >> king) & 1) return false;
    point_maps(*this);
    record_sets(*this, found, attacked, counts);
#ifdef OSTREL_CHECK_STATE
    std::memset(white_maps.attacks, STALE_COUNT, sizeof white_maps.attacks);
    std::memset(black_maps.attacks, STALE_COUNT, sizeof black_maps.attacks);
    std::memset(white_maps.pawns, STALE_COUNT, sizeof white_maps.pawns);
    std::memset(black_maps.pawns, STALE_COUNT, sizeof black_maps.pawns);
    check_attack_sets();
#endif
    return true;
}

bool Board::compute_attacked_if_legal() {
    DirectionSets found;
    find_direction_sets(*this, found);
    BitboardPair attacked = found.sets[0];
    for (int i = 1; i < 16; i++) attacked |= found.sets[i];
    const int mover = side_to_move() ^ 1;
    const Bitboard kings = found.movers.kings[mover];
    const int king = kings != 0 ? 63 - __builtin_clzll(kings) : 0;
    if ((attacked[mover ^ 1] >> king) & 1) return false;
    point_maps(*this);
    white_maps.attacked = attacked[0];
    black_maps.attacked = attacked[1];
    record_kings(*this, found.movers);
#ifdef OSTREL_CHECK_STATE
    std::memset(white_maps.attacks, STALE_COUNT, sizeof white_maps.attacks);
    std::memset(black_maps.attacks, STALE_COUNT, sizeof black_maps.attacks);
    std::memset(white_maps.pawns, STALE_COUNT, sizeof white_maps.pawns);
    std::memset(black_maps.pawns, STALE_COUNT, sizeof black_maps.pawns);
    std::memset(&white_maps.more, STALE_COUNT, sizeof white_maps.more);
    std::memset(&black_maps.more, STALE_COUNT, sizeof black_maps.more);
    check_attacked_sets();
#endif
    return true;
}

namespace {

// The slider among sliders that attacks square along ray I, if one does,
// into attackers, and the ray up to it into lines. A ray without one of
// the sliders anywhere on it adds nothing, and most rays have none: those
// are not walked to their blocker.
template <int I>
inline void add_ray(int square, Bitboard occupied, Bitboard sliders, Bitboard& attackers, Bitboard& lines) {
    if ((RAY_SQUARES.of[square][I] & sliders) == 0) return;
    const Bitboard ray = ray_to_blocker<I>(square, occupied);
    if (ray & sliders) {
        attackers |= ray & sliders;
        lines |= ray;
    }
}

// The pieces of colour that attack square, from the board: jumps, steps,
// pawn captures and the first piece along each ray, with the ray itself.
// Returns the attackers and adds each ray from square to a slider that
// attacks along it (the slider included) to lines.
Bitboard attackers_among(const PieceSets& sets, int square, int colour, Bitboard& lines) {
    const Bitboard occupied = ~sets.of[EMPTY][0];
    const Bitboard straight = sets.of[WHITE_ROOK][colour] | sets.of[WHITE_QUEEN][colour];
    const Bitboard diagonal = sets.of[WHITE_BISHOP][colour] | sets.of[WHITE_QUEEN][colour];
    const Bitboard steppers = sets.of[knightmate ? WHITE_KNIGHT : WHITE_KING][colour];
    const Bitboard jumpers = sets.of[knightmate ? WHITE_KING : WHITE_KNIGHT][colour];
    // A white pawn attacks the square from below it, one file to either
    // side; a black pawn from above.
    const Bitboard target = Bitboard(1) << square;
    const Bitboard pawn_squares =
        colour == 0 ? step_from<-9, landing_of(-1)>(target) | step_from<7, landing_of(-1)>(target)
                    : step_from<9, landing_of(1)>(target) | step_from<-7, landing_of(1)>(target);
    Bitboard attackers = (STEP_SQUARES.of[square] & steppers) | (JUMP_SQUARES.of[square] & jumpers) |
                         (pawn_squares & sets.of[WHITE_PAWN][colour]);
    add_ray<0>(square, occupied, straight, attackers, lines);
    add_ray<2>(square, occupied, straight, attackers, lines);
    add_ray<4>(square, occupied, straight, attackers, lines);
    add_ray<6>(square, occupied, straight, attackers, lines);
    add_ray<1>(square, occupied, diagonal, attackers, lines);
    add_ray<3>(square, occupied, diagonal, attackers, lines);
    add_ray<5>(square, occupied, diagonal, attackers, lines);
    add_ray<7>(square, occupied, diagonal, attackers, lines);
    return attackers;
}
Bitboard attackers_of(const Board& b, int square, int colour, Bitboard& lines) {
    return attackers_among(b.piece_sets, square, colour, lines);
}

// The square of colour's king-coded piece as the maps record it: the
// highest of several, a1 with none.
int royal_square(const PieceSets& sets, int colour) {
    const Bitboard kings = sets.of[WHITE_KING][colour];
    return kings != 0 ? 63 - __builtin_clzll(kings) : 0;
}

}  // namespace

HopelessMoves Board::find_hopeless_moves() const {
    const int colour = side_to_move();
    const Bitboard kings = piece_sets.of[WHITE_KING][colour];
    if (kings == 0 || (kings & (kings - 1)) != 0) return {64, 0, ALL_SQUARES};
    const int king = __builtin_ctzll(kings);
    HopelessMoves hopeless = {king, xside_maps->attacked, ALL_SQUARES};
    if (side_in_check()) {
        Bitboard lines = 0;
        const Bitboard checkers = attackers_of(*this, king, colour ^ 1, lines);
        // Against two checking pieces only the king can move.
        hopeless.check_answers = (checkers & (checkers - 1)) != 0 ? 0 : checkers | lines;
    }
    return hopeless;
}

bool Board::square_attacked_by(int colour, int square) const {
    Bitboard lines = 0;
    return attackers_of(*this, square, colour, lines) != 0;
}

bool Board::king_left_attacked() const {
    const int mover = side_to_move() ^ 1;
    const Bitboard kings = piece_sets.of[WHITE_KING][mover];
    return square_attacked_by(side_to_move(), kings != 0 ? 63 - __builtin_clzll(kings) : 0);
}

QuietMoveTest Board::test_quiet_move(Move move) {
    const int mover = side_to_move();
    const int from = move_from(move), to = move_to(move);
    const int piece = position.board[from];
    if ((move & SPECIAL_FLAG) != 0 || position.board[to] != EMPTY || piece == WHITE_KING || piece == BLACK_KING) {
        make_move(move);
        const QuietMoveTest made = {!king_left_attacked(), king_attacked()};
        unmake_move();
        return made;
    }
    // One piece of the mover steps from one square to an empty one: the
    // sets change on those two squares only.
    PieceSets after = piece_sets;
    const Bitboard moved = Bitboard(1) << from | Bitboard(1) << to;
    after.of[EMPTY][0] ^= moved;
    after.of[piece > WHITE_PAWN ? piece - BLACK_OFFSET : piece][mover] ^= moved;
    Bitboard lines = 0;
    QuietMoveTest test;
    test.legal = attackers_among(after, royal_square(after, mover), mover ^ 1, lines) == 0;
    test.gives_check = attackers_among(after, royal_square(after, mover ^ 1), mover, lines) != 0;
#ifdef OSTREL_CHECK_STATE
    check_quiet_move_test(move, test);
#endif
    return test;
}

namespace {

// Whether the first occupied square along ray i from square holds one of
// sliders.
inline bool slider_first_on_ray(int square, int i, Bitboard occupied, Bitboard sliders) {
    const Bitboard blockers = RAY_SQUARES.of[square][i] & occupied;
    return blockers != 0 && ((sliders >> nearest_on_ray(i, blockers)) & 1) != 0;
}

inline bool one_square(Bitboard squares) { return squares != 0 && (squares & (squares - 1)) == 0; }

}  // namespace

QuietMoveTest Board::test_quiet_move_out_of_check(Move move) {
    const int mover = side_to_move();
    const int from = move_from(move), to = move_to(move);
    const int piece = position.board[from];
    const Bitboard own_royal = piece_sets.of[WHITE_KING][mover], other_royal = piece_sets.of[WHITE_KING][mover ^ 1];
    if ((move & SPECIAL_FLAG) != 0 || position.board[to] != EMPTY || !one_square(own_royal) || !one_square(other_royal))
        return test_quiet_move(move);
    const int king = __builtin_ctzll(own_royal), target = __builtin_ctzll(other_royal);
    const int kind = piece > WHITE_PAWN ? piece - BLACK_OFFSET : piece;
    const Bitboard moved = Bitboard(1) << from | Bitboard(1) << to;
    const Bitboard occupied = ~piece_sets.of[EMPTY][0] ^ moved;
    QuietMoveTest test;
    const PieceSets& sets = piece_sets;
    if (kind == WHITE_KING) {
        // No slider reaches the king, so none reaches to through the
        // square it leaves: to is attacked afterwards as it is now.
        Bitboard lines = 0;
        test.legal = attackers_among(sets, to, mover ^ 1, lines) == 0;
    } else {
        // The king was not attacked, and a step to an empty square only
        // blocks rays: an attack on it can come only through the square left.
        const int opened = RAY_INDEX.of[king][from];
        const Bitboard sliders = opened == NO_RAY ? 0
                                                  : sets.of[opened & 1 ? WHITE_BISHOP : WHITE_ROOK][mover ^ 1] |
                                                        sets.of[WHITE_QUEEN][mover ^ 1];
        test.legal = sliders == 0 || !slider_first_on_ray(king, opened, occupied, sliders);
    }
    // Nothing attacked the other royal piece either: a check comes from the
    // moved piece itself, or from a slider behind the square it left. Both
    // lie on the rays from that piece through to and through from.
    Bitboard straight = sets.of[WHITE_ROOK][mover] | sets.of[WHITE_QUEEN][mover];
    Bitboard diagonal = sets.of[WHITE_BISHOP][mover] | sets.of[WHITE_QUEEN][mover];
    if (kind == WHITE_ROOK || kind == WHITE_QUEEN) straight ^= moved;
    if (kind == WHITE_BISHOP || kind == WHITE_QUEEN) diagonal ^= moved;
    const auto gives_check_along = [&](int i) {
        return i != NO_RAY && slider_first_on_ray(target, i, occupied, i & 1 ? diagonal : straight);
    };
    const Bitboard landing = Bitboard(1) << to;
    if (kind == WHITE_PAWN) {
        const Bitboard reached = mover == 0 ? step_from<9, landing_of(1)>(landing) | step_from<-7, landing_of(1)>(landing)
                                            : step_from<7, landing_of(-1)>(landing) | step_from<-9, landing_of(-1)>(landing);
        test.gives_check = (reached >> target) & 1;
    } else if (kind == WHITE_KNIGHT) {
        test.gives_check = ((knightmate ? STEP_SQUARES : JUMP_SQUARES).of[to] >> target) & 1;
    } else if (kind == WHITE_KING) {
        test.gives_check = ((knightmate ? JUMP_SQUARES : STEP_SQUARES).of[to] >> target) & 1;
    } else {
        test.gives_check = false;
    }
    const int through_to = RAY_INDEX.of[target][to], through_from = RAY_INDEX.of[target][from];
    test.gives_check = test.gives_check || gives_check_along(through_to) || (through_from != through_to && gives_check_along(through_from));
#ifdef OSTREL_CHECK_STATE
    check_quiet_move_test(move, test);
#endif
    return test;
}

void Board::check_quiet_move_test(Move move, QuietMoveTest test) {
    make_move(move);
    const bool agree = test.legal == !king_left_attacked() && test.gives_check == king_attacked();
    unmake_move();
    if (!agree) report_broken_state("the test of a quiet move differs from making it");
}

bool Board::king_attacked() const {
    const Bitboard kings = piece_sets.of[WHITE_KING][side_to_move()];
    return square_attacked_by(side_to_move() ^ 1, kings != 0 ? 63 - __builtin_clzll(kings) : 0);
}
