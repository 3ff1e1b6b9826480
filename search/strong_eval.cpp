// The strong evaluation's terms, found from the piece sets of both colours.
// Every term is worked out for one colour at a time by the same code; what
// differs between the colours is only which way is forward.
#include "search/strong_eval.h"

namespace {

constexpr Bitboard file_squares(int file) { return Bitboard(0xFF) << (8 * file); }

constexpr Bitboard neighbour_files(int file) {
    return (file > 0 ? file_squares(file - 1) : 0) | (file < 7 ? file_squares(file + 1) : 0);
}

// The rank of a square counted from colour's own side: 0 is its first rank.
constexpr int own_rank(int colour, int square) { return colour == 0 ? rank_of(square) : 7 - rank_of(square); }

// Squares that pawn structure is measured on, for each colour and square.
struct PawnSpans {
    Bitboard front[2][64];       // the squares in front on the same file
    Bitboard passed[2][64];      // the squares in front on the same and the neighbouring files
    Bitboard support[2][64];     // the squares beside and behind on the neighbouring files
};
constexpr PawnSpans pawn_spans() {
    PawnSpans spans{};
    for (int colour = 0; colour < 2; colour++)
        for (int s = 0; s < 64; s++)
            for (int t = 0; t < 64; t++) {
                const Bitboard bit = Bitboard(1) << t;
                const int file_gap = file_of(t) - file_of(s);
                const bool ahead = own_rank(colour, t) > own_rank(colour, s);
                if (file_gap == 0 && ahead) spans.front[colour][s] |= bit;
                if (file_gap >= -1 && file_gap <= 1 && ahead) spans.passed[colour][s] |= bit;
                if ((file_gap == -1 || file_gap == 1) && !ahead) spans.support[colour][s] |= bit;
            }
    return spans;
}
constexpr PawnSpans PAWN_SPANS = pawn_spans();

// The squares a colour's pawns attack.
inline Bitboard pawn_attacks(int colour, Bitboard pawns) {
    return colour == 0 ? step_from<9, landing_of(1)>(pawns) | step_from<-7, landing_of(1)>(pawns)
                       : step_from<7, landing_of(-1)>(pawns) | step_from<-9, landing_of(-1)>(pawns);
}

constexpr int distance(int a, int b) {
    const int files = file_of(a) > file_of(b) ? file_of(a) - file_of(b) : file_of(b) - file_of(a);
    const int ranks = rank_of(a) > rank_of(b) ? rank_of(a) - rank_of(b) : rank_of(b) - rank_of(a);
    return files > ranks ? files : ranks;
}

// The number of squares in a set, counted in place: the build targets
// processors without a population count instruction, where the builtin
// becomes a library call.
inline int count_of(Bitboard squares) {
    squares -= (squares >> 1) & 0x5555555555555555ULL;
    squares = (squares & 0x3333333333333333ULL) + ((squares >> 2) & 0x3333333333333333ULL);
    squares = (squares + (squares >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((squares * 0x0101010101010101ULL) >> 56);
}

constexpr Bitboard LIGHT_SQUARES = 0x55AA55AA55AA55AAULL;  // a2, b1 ...: file + rank odd

// What every term reads, found once per evaluation.
struct EvalInputs {
    Bitboard own[2];         // the squares of each colour's pieces
    Bitboard occupied;
    Bitboard pawns[2];
    Bitboard pawn_attacks[2];
    int royal[2];            // square of each colour's king-coded piece; 64 when it has none
    Bitboard zone[2];        // the squares around it that attacks on it count on
    const PieceSets* sets;
    bool knightmate;
};

// The squares of colour's pieces of kind, a white piece code.
inline Bitboard pieces(const EvalInputs& b, int kind, int colour) { return b.sets->of[kind][colour]; }

inline Role role_of(int kind, bool variant_knightmate) {
    if (kind == WHITE_KING) return variant_knightmate ? ROLE_ROYAL_KNIGHT : ROLE_KING;
    if (kind == WHITE_KNIGHT) return variant_knightmate ? ROLE_COMMONER : ROLE_KNIGHT;
    return Role(kind);  // queen, rook, bishop and pawn keep their codes
}

EvalInputs inputs_of(const PieceSets& sets, bool variant_knightmate) {
    EvalInputs b;
    b.sets = &sets;
    b.knightmate = variant_knightmate;
    b.occupied = ~sets.of[EMPTY][0];
    for (int colour = 0; colour < 2; colour++) {
        Bitboard all = 0;
        for (int kind = WHITE_KING; kind <= WHITE_PAWN; kind++) all |= sets.of[kind][colour];
        b.own[colour] = all;
        b.pawns[colour] = sets.of[WHITE_PAWN][colour];
        b.pawn_attacks[colour] = pawn_attacks(colour, b.pawns[colour]);
        const Bitboard royals = sets.of[WHITE_KING][colour];
        b.royal[colour] = royals ? __builtin_ctzll(royals) : 64;
        Bitboard zone = 0;
        if (royals) {
            const int k = b.royal[colour];
            zone = STEP_SQUARES.of[k] | (Bitboard(1) << k);
            // A royal knight is hunted on the squares it would flee to.
            if (variant_knightmate) zone |= JUMP_SQUARES.of[k];
        }
        b.zone[colour] = zone;
    }
    return b;
}

inline void add(StrongEvalReport& r, int term, int colour, Tapered weight, int times = 1) {
    r.middlegame[term][colour] += weight.mg * times;
    r.endgame[term][colour] += weight.eg * times;
}

// The squares a piece of ROLE on square reaches, among the occupied ones.
template <Role ROLE>
inline Bitboard reach(int square, Bitboard occupied) {
    if constexpr (ROLE == ROLE_QUEEN) return straight_targets(square, occupied) | diagonal_targets(square, occupied);
    if constexpr (ROLE == ROLE_ROOK) return straight_targets(square, occupied);
    if constexpr (ROLE == ROLE_BISHOP) return diagonal_targets(square, occupied);
    if constexpr (ROLE == ROLE_KNIGHT) return JUMP_SQUARES.of[square];
    if constexpr (ROLE == ROLE_COMMONER) return STEP_SQUARES.of[square];
}

// The squares each colour attacks, gathered while mobility is counted, and
// its attack on the enemy royal piece's zone.
struct AttackMaps {
    Bitboard by_role[2][ROLES];  // by the pieces of each role, pawns and the royal piece among them
    Bitboard all[2];             // by any piece
    Bitboard twice[2];           // by two pieces at least (or one pawn from either side)
    int zone_units[2];           // king_attack units of the colour's pieces on the enemy zone
};

// The attacks of colour's pawns and royal piece, which have no mobility.
void start_attacks(const EvalInputs& b, int colour, AttackMaps& a) {
    const Bitboard pawns = b.pawns[colour];
    const Bitboard left = colour == 0 ? step_from<-7, landing_of(1)>(pawns) : step_from<-9, landing_of(-1)>(pawns);
    const Bitboard right = colour == 0 ? step_from<9, landing_of(1)>(pawns) : step_from<7, landing_of(-1)>(pawns);
    const int k = b.royal[colour];
    const Role royal_role = b.knightmate ? ROLE_ROYAL_KNIGHT : ROLE_KING;
    const Bitboard royal = k == 64 ? 0 : b.knightmate ? JUMP_SQUARES.of[k] : STEP_SQUARES.of[k];
    for (int role = 0; role < ROLES; role++) a.by_role[colour][role] = 0;
    a.by_role[colour][ROLE_PAWN] = left | right;
    a.by_role[colour][royal_role] = royal;
    a.all[colour] = left | right | royal;
    a.twice[colour] = (left & right) | ((left | right) & royal);
    a.zone_units[colour] = 0;
}

// The mobility of colour's pieces of ROLE on the given squares, and their
// attacks.
template <Role ROLE>
void add_mobility(const EvalInputs& b, int colour, Bitboard squares, const StrongWeights& w, StrongEvalReport& r,
                  AttackMaps& a) {
    const Bitboard area = ~b.own[colour] & ~b.pawn_attacks[colour ^ 1];
    const Bitboard enemy_zone = b.zone[colour ^ 1];
    int reached_squares = 0, zone_squares = 0, count = 0;
    Bitboard attacked = 0;
    for (; squares; squares &= squares - 1) {
        const Bitboard reached = reach<ROLE>(__builtin_ctzll(squares), b.occupied);
        reached_squares += count_of(reached & area);
        const Bitboard on_zone = reached & enemy_zone;  // mostly none: pieces far from the royal piece
        if (on_zone) zone_squares += count_of(on_zone);
        a.twice[colour] |= a.all[colour] & reached;
        a.all[colour] |= reached;
        attacked |= reached;
        count++;
    }
    a.by_role[colour][ROLE] = attacked;
    add(r, TERM_MOBILITY, colour, w.mobility[ROLE], reached_squares - count * MOBILITY_BASE[ROLE]);
    a.zone_units[colour] += w.king_attack[ROLE] * zone_squares;
}

// Material and placement of colour's pieces, whose counts by kind are
// given. Out of line: the search's evaluation reads their sum from the
// board instead.
__attribute__((noinline)) void add_placement(const EvalInputs& b, int colour, const StrongWeights& w,
                                             const int (&counts)[PIECE_KINDS], StrongEvalReport& r) {
    const int mirror = colour == 0 ? 0 : 7;
    for (int kind = WHITE_KING; kind <= WHITE_PAWN; kind++) {
        const Role role = role_of(kind, b.knightmate);
        add(r, TERM_MATERIAL, colour, w.value[role], counts[kind]);
        const SquareTable& mg = w.placement_mg[role];
        const SquareTable& eg = w.placement_eg[role];
        for (Bitboard left = pieces(b, kind, colour); left; left &= left - 1) {
            const int s = __builtin_ctzll(left) ^ mirror;
            r.middlegame[TERM_PLACEMENT][colour] += mg[s];
            r.endgame[TERM_PLACEMENT][colour] += eg[s];
        }
    }
}

// Material and placement of colour's pieces (unless the board keeps their
// sum), their part of the phase, and the mobility and attacks of those
// that move.
void add_pieces(const EvalInputs& b, int colour, const StrongWeights& w, StrongEvalReport& r, int& phase, AttackMaps& a,
                bool placement_kept) {
    int counts[PIECE_KINDS];
    for (int kind = WHITE_KING; kind <= WHITE_PAWN; kind++) {
        counts[kind] = count_of(pieces(b, kind, colour));
        phase += PHASE_OF_ROLE[role_of(kind, b.knightmate)] * counts[kind];
    }
    if (!placement_kept) add_placement(b, colour, w, counts, r);
    start_attacks(b, colour, a);
    const Bitboard knights = pieces(b, WHITE_KNIGHT, colour);
    add_mobility<ROLE_QUEEN>(b, colour, pieces(b, WHITE_QUEEN, colour), w, r, a);
    add_mobility<ROLE_ROOK>(b, colour, pieces(b, WHITE_ROOK, colour), w, r, a);
    add_mobility<ROLE_BISHOP>(b, colour, pieces(b, WHITE_BISHOP, colour), w, r, a);
    if (b.knightmate)
        add_mobility<ROLE_COMMONER>(b, colour, knights, w, r, a);
    else
        add_mobility<ROLE_KNIGHT>(b, colour, knights, w, r, a);
}

// Whether colour's passed pawn on square s, the enemy having only pawns
// beside its royal piece, runs to its last rank before that piece can
// catch it: the rule of the square, a move granted to the side to move.
bool outruns_royal(const EvalInputs& b, int colour, int s, int side) {
    const int enemy_royal = b.royal[colour ^ 1];
    if (b.knightmate || enemy_royal == 64) return false;  // a royal knight does not walk the square
    if ((b.own[colour ^ 1] & ~b.pawns[colour ^ 1] & ~pieces(b, WHITE_KING, colour ^ 1)) != 0) return false;
    if ((PAWN_SPANS.front[colour][s] & b.own[colour]) != 0) return false;  // its own pieces stand in the way
    const int rank = own_rank(colour, s);
    const int steps = rank == 1 ? 5 : 7 - rank;  // from its first square it steps two at once
    const int last_square = file_of(s) * 8 + (colour == 0 ? 7 : 0);
    const int chase = distance(enemy_royal, last_square) - (side == colour ? 0 : 1);
    return chase > steps;
}

// The pawn-only part of the pawn terms of both colours: isolated, doubled
// and backward pawns, and which pawns are passed.
__attribute__((noinline)) PawnStructure pawn_structure_of(const EvalInputs& b, const StrongWeights& w) {
    PawnStructure found{};
    for (int colour = 0; colour < 2; colour++) {
        const Bitboard own = b.pawns[colour], enemy = b.pawns[colour ^ 1];
        for (Bitboard left = own; left; left &= left - 1) {
            const int s = __builtin_ctzll(left);
            const bool isolated = (neighbour_files(file_of(s)) & own) == 0;
            const bool doubled = (PAWN_SPANS.front[colour][s] & own) != 0;
            // A pawn on its last rank (which a lenient set-up allows) looks at a
            // square of the board all the same.
            const int stop = (colour == 0 ? s + 1 : s - 1) & 63;
            const auto count = [&](Tapered weight) {
                found.middlegame[colour] += weight.mg;
                found.endgame[colour] += weight.eg;
            };
            if (isolated) count(w.isolated);
            if (doubled) count(w.doubled);
            if (!isolated && (PAWN_SPANS.support[colour][s] & own) == 0 && (b.pawn_attacks[colour ^ 1] >> stop & 1))
                count(w.backward);
            if (!doubled && (PAWN_SPANS.passed[colour][s] & enemy) == 0) found.passed[colour] |= Bitboard(1) << s;
        }
    }
    return found;
}

// The pawn structure of b's pawns from the cache, found and stored there
// when the entry holds another.
const PawnStructure& cached_pawn_structure(const EvalInputs& b, PawnCache& cache) {
    const uint64_t mixed = b.pawns[0] * 0x9E3779B97F4A7C15ULL ^ b.pawns[1] * 0xC2B2AE3D27D4EB4FULL;
    PawnCacheEntry& entry = cache.entries[mixed >> (64 - PAWN_CACHE_BITS)];
    if (entry.pawns[0] != b.pawns[0] || entry.pawns[1] != b.pawns[1]) {
        entry.pawns[0] = b.pawns[0];
        entry.pawns[1] = b.pawns[1];
        entry.structure = pawn_structure_of(b, STRONG_WEIGHTS);
    }
    return entry.structure;
}

// The pawn terms of colour: its part of the structure, and for each passed
// pawn what the pieces around it make of it.
void add_pawn_structure(const EvalInputs& b, int colour, int side, const AttackMaps& a, const StrongWeights& w,
                        const PawnStructure& structure, StrongEvalReport& r) {
    r.middlegame[TERM_PAWN_STRUCTURE][colour] += structure.middlegame[colour];
    r.endgame[TERM_PAWN_STRUCTURE][colour] += structure.endgame[colour];
    const int enemy_royal = b.royal[colour ^ 1], own_royal = b.royal[colour];
    for (Bitboard left = structure.passed[colour]; left; left &= left - 1) {
        const int s = __builtin_ctzll(left);
        const int stop = (colour == 0 ? s + 1 : s - 1) & 63;
        const int rank = own_rank(colour, s);
        add(r, TERM_PASSED_PAWNS, colour, w.passed[rank]);
        if (b.occupied >> stop & 1) add(r, TERM_PASSED_PAWNS, colour, w.passed_blocked);
        // The royal pieces' race to the pawn counts more the further it has run.
        if (enemy_royal < 64) add(r, TERM_PASSED_PAWNS, colour, w.passed_enemy_king, distance(enemy_royal, stop) * (rank - 1));
        if (own_royal < 64) add(r, TERM_PASSED_PAWNS, colour, w.passed_own_king, distance(own_royal, stop) * (rank - 1));
        const Bitboard path = PAWN_SPANS.front[colour][s];
        if ((path & b.occupied) == 0) add(r, TERM_PASSED_PAWNS, colour, w.passed_free, rank - 1);
        if ((path & a.all[colour ^ 1]) == 0) add(r, TERM_PASSED_PAWNS, colour, w.passed_safe, rank - 1);
        if (a.by_role[colour][ROLE_PAWN] >> s & 1) add(r, TERM_PASSED_PAWNS, colour, w.passed_supported);
        if (outruns_royal(b, colour, s, side)) add(r, TERM_PASSED_PAWNS, colour, w.passed_unstoppable);
    }
}

void add_rook_files(const EvalInputs& b, int colour, const StrongWeights& w, StrongEvalReport& r) {
    for (Bitboard left = pieces(b, WHITE_ROOK, colour); left; left &= left - 1) {
        const Bitboard file = file_squares(file_of(__builtin_ctzll(left)));
        if ((file & b.pawns[colour]) != 0) continue;
        add(r, TERM_ROOK_FILES, colour, (file & b.pawns[colour ^ 1]) == 0 ? w.rook_open_file : w.rook_half_open_file);
    }
}

// The attack units of the enemy on colour's royal piece: pieces reaching
// its zone, safe checks, and zone squares that only the royal piece holds.
int attack_units_on(const EvalInputs& b, int colour, const AttackMaps& a, const StrongWeights& w) {
    const int enemy = colour ^ 1;
    const int k = b.royal[colour];
    int units = a.zone_units[enemy];
    const Bitboard* by = a.by_role[colour];
    const Bitboard held = by[ROLE_PAWN] | by[ROLE_QUEEN] | by[ROLE_ROOK] | by[ROLE_BISHOP] | by[ROLE_KNIGHT] |
                          by[ROLE_COMMONER];  // by every defender but the royal piece
    units += w.weak_zone_square * count_of(b.zone[colour] & a.all[enemy] & ~held);
    const Bitboard safe = ~b.own[enemy] & ~a.all[colour];
    const Bitboard* from = a.by_role[enemy];
    if (from[ROLE_QUEEN] | from[ROLE_ROOK] | from[ROLE_BISHOP]) {
        const Bitboard straight = straight_targets(k, b.occupied), diagonal = diagonal_targets(k, b.occupied);
        if ((straight | diagonal) & from[ROLE_QUEEN] & safe) units += w.safe_check[ROLE_QUEEN];
        if (straight & from[ROLE_ROOK] & safe) units += w.safe_check[ROLE_ROOK];
        if (diagonal & from[ROLE_BISHOP] & safe) units += w.safe_check[ROLE_BISHOP];
    }
    if (JUMP_SQUARES.of[k] & from[ROLE_KNIGHT] & safe) units += w.safe_check[ROLE_KNIGHT];
    if (STEP_SQUARES.of[k] & from[ROLE_COMMONER] & safe) units += w.safe_check[ROLE_COMMONER];
    // Without its queen the attack seldom breaks through.
    if (pieces(b, WHITE_QUEEN, enemy) == 0) units /= 2;
    return units;
}

// The pawns in front of colour's royal piece, on its file and beside it,
// and the danger of the enemy's attack units on it.
void add_king_safety(const EvalInputs& b, int colour, const AttackMaps& a, const StrongWeights& w, StrongEvalReport& r) {
    const int royal = b.royal[colour];
    if (royal == 64) return;
    const int forward = colour == 0 ? 1 : -1;
    const int rank = rank_of(royal);
    for (int file = file_of(royal) - 1; file <= file_of(royal) + 1; file++) {
        if (file < 0 || file > 7) continue;
        const int base = file * 8 + rank;  // the royal piece's rank on this file
        const Bitboard shield = PAWN_SPANS.front[colour][base] & b.pawns[colour];
        if (shield == 0) {
            add(r, TERM_KING_SAFETY, colour, w.shield_missing);
            continue;
        }
        const int near = rank + forward, far = rank + 2 * forward;
        if (near >= 0 && near < 8 && (shield >> (file * 8 + near) & 1))
            add(r, TERM_KING_SAFETY, colour, w.shield_near);
        else if (far >= 0 && far < 8 && (shield >> (file * 8 + far) & 1))
            add(r, TERM_KING_SAFETY, colour, w.shield_far);
    }
    const int units = attack_units_on(b, colour, a, w);
    const int danger = units < KING_DANGER_LIMIT ? units : KING_DANGER_LIMIT;
    r.middlegame[TERM_KING_SAFETY][colour] -= w.king_danger * danger * danger / 64;
}

// The pieces that threaten greater ones as THREAT_CLASS orders them (the
// pawns have a weight of their own).
constexpr Role THREATENING_ROLES[] = {ROLE_ROOK, ROLE_BISHOP, ROLE_KNIGHT, ROLE_COMMONER};

// colour's pieces that enemy pawns attack, pieces attacked by enemy pieces
// of a lower class, and pieces and pawns attacked and not defended; the
// royal piece is left out.
void add_threats(const EvalInputs& b, int colour, const AttackMaps& a, const StrongWeights& w, StrongEvalReport& r) {
    const int enemy = colour ^ 1;
    const Bitboard targets = b.own[colour] & ~b.pawns[colour] & ~pieces(b, WHITE_KING, colour);
    const Bitboard pieces_attacked = targets & b.pawn_attacks[enemy];
    if (pieces_attacked) add(r, TERM_THREATS, colour, w.pawn_threat, count_of(pieces_attacked));
    const Bitboard loose = ~a.all[colour] & a.all[enemy];
    const Bitboard hanging = targets & loose;
    if (hanging) add(r, TERM_THREATS, colour, w.hanging, count_of(hanging));
    const Bitboard pawns_hanging = b.pawns[colour] & loose;
    if (pawns_hanging) add(r, TERM_THREATS, colour, w.pawn_hanging, count_of(pawns_hanging));
    if ((targets & a.all[enemy]) == 0) return;
    for (int kind = WHITE_QUEEN; kind <= WHITE_KNIGHT; kind++) {
        const Role role = role_of(kind, b.knightmate);
        const Bitboard attacked = pieces(b, kind, colour) & a.all[enemy];
        if (attacked == 0) continue;
        Bitboard lesser = 0;
        for (const Role by : THREATENING_ROLES)
            if (THREAT_CLASS[by] < THREAT_CLASS[role]) lesser |= a.by_role[enemy][by];
        if (attacked & lesser) add(r, TERM_THREATS, colour, w.threat_by_lesser[role], count_of(attacked & lesser));
    }
}

constexpr int MINOR_KINDS[] = {WHITE_BISHOP, WHITE_KNIGHT};

// Knights (commoners in Knightmate) and bishops on the 4th to 6th rank
// that an own pawn defends and no enemy pawn can ever attack.
void add_outposts(const EvalInputs& b, int colour, const AttackMaps& a, const StrongWeights& w, StrongEvalReport& r) {
    const Bitboard defended = a.by_role[colour][ROLE_PAWN];
    for (const int kind : MINOR_KINDS) {
        const Role role = role_of(kind, b.knightmate);
        for (Bitboard left = pieces(b, kind, colour) & defended; left; left &= left - 1) {
            const int s = __builtin_ctzll(left);
            const int rank = own_rank(colour, s);
            if (rank < 3 || rank > 5) continue;
            const Bitboard attack_span = PAWN_SPANS.passed[colour][s] & ~PAWN_SPANS.front[colour][s];
            if ((attack_span & b.pawns[colour ^ 1]) == 0) add(r, TERM_OUTPOSTS, colour, w.outpost[role]);
        }
    }
}

// Rooks on the 7th rank where enemy pawns stand or that hem in the enemy
// king on its 8th.
void add_rook_seventh(const EvalInputs& b, int colour, const StrongWeights& w, StrongEvalReport& r) {
    const Bitboard seventh = colour == 0 ? RANK_7_SQUARES : RANK_2_SQUARES;
    const Bitboard rooks = pieces(b, WHITE_ROOK, colour) & seventh;
    if (rooks == 0) return;
    const Bitboard eighth = colour == 0 ? RANK_8_SQUARES : RANK_1_SQUARES;
    const bool hemmed = !b.knightmate && (pieces(b, WHITE_KING, colour ^ 1) & eighth) != 0;
    if (hemmed || (b.pawns[colour ^ 1] & seventh) != 0) add(r, TERM_SEVENTH_RANK, colour, w.rook_seventh, count_of(rooks));
}

void add_bishop_pair(const EvalInputs& b, int colour, const StrongWeights& w, StrongEvalReport& r) {
    const Bitboard bishops = pieces(b, WHITE_BISHOP, colour);
    if ((bishops & LIGHT_SQUARES) && (bishops & ~LIGHT_SQUARES)) add(r, TERM_BISHOP_PAIR, colour, w.bishop_pair);
}

// Material in pawns for the draw rules: a minor piece or a commoner 3, a
// rook 5, a queen 9.
int piece_material(const EvalInputs& b, int colour) {
    return 3 * count_of(pieces(b, WHITE_BISHOP, colour) | pieces(b, WHITE_KNIGHT, colour)) +
           5 * count_of(pieces(b, WHITE_ROOK, colour)) + 9 * count_of(pieces(b, WHITE_QUEEN, colour));
}
constexpr int MINOR_MATERIAL = 3;

// How much of the score the side ahead (colour) keeps, out of SCALE_LIMIT.
int scale_for(const EvalInputs& b, int colour) {
    const int material[2] = {piece_material(b, 0), piece_material(b, 1)};
    const int own = material[colour], other = material[colour ^ 1];
    if (b.pawns[colour] == 0) {
        if (own == 0) return 0;
        if (!b.knightmate) {
            // A lone minor piece cannot mate; two knights cannot force it.
            if (own <= MINOR_MATERIAL) return 0;
            const Bitboard knights = pieces(b, WHITE_KNIGHT, colour);
            if (own == 2 * MINOR_MATERIAL && count_of(knights) == 2 && b.pawns[colour ^ 1] == 0) return 0;
        }
        if (own - other <= MINOR_MATERIAL) return SCALE_HARD_TO_WIN;
    }
    const Bitboard white_bishops = pieces(b, WHITE_BISHOP, 0), black_bishops = pieces(b, WHITE_BISHOP, 1);
    if (material[0] == MINOR_MATERIAL && material[1] == MINOR_MATERIAL &&
        count_of(white_bishops) == 1 && count_of(black_bishops) == 1 &&
        ((white_bishops & LIGHT_SQUARES) != 0) != ((black_bishops & LIGHT_SQUARES) != 0))
        return SCALE_OPPOSITE_BISHOPS;
    return SCALE_LIMIT;
}

// A board's placement values for the strong evaluation, and their sum
// back as its two parts.
constexpr int64_t PLACEMENT_MIDDLEGAME_UNIT = int64_t(1) << 32;
constexpr int64_t pack_placement(int mg, int eg) { return mg * PLACEMENT_MIDDLEGAME_UNIT + eg; }
inline Tapered unpack_placement(int64_t sum) {
    const int eg = int32_t(uint32_t(uint64_t(sum)));
    return {int((sum - eg) / PLACEMENT_MIDDLEGAME_UNIT), eg};
}

// What the report holds beside the terms when the board keeps the
// material and placement: their sum, White's part less Black's, which the
// report puts in White's material.
struct KeptPlacement {
    bool kept;
    Tapered sum;
};

// Built twice: with the population count instruction that count_of
// becomes, and without (position/bitboards.h). With a pawn cache, which
// holds structures weighed by STRONG_WEIGHTS, or a kept placement, which
// is theirs too, w must be those.
COUNTING_CLONES
void evaluate_terms(const PieceSets& sets, int side, const StrongWeights& w, StrongEvalReport& r, PawnCache* pawns,
                    KeptPlacement placement) {
    r = StrongEvalReport{};
    const EvalInputs b = inputs_of(sets, knightmate != 0);
    int phase = 0;
    AttackMaps a;
    add_pieces(b, 0, w, r, phase, a, placement.kept);
    add_pieces(b, 1, w, r, phase, a, placement.kept);
    if (placement.kept) add(r, TERM_MATERIAL, 0, placement.sum);
    PawnStructure found;
    const PawnStructure& structure = pawns ? cached_pawn_structure(b, *pawns) : (found = pawn_structure_of(b, w));
    for (int colour = 0; colour < 2; colour++) {
        add_pawn_structure(b, colour, side, a, w, structure, r);
        add_rook_files(b, colour, w, r);
        add_king_safety(b, colour, a, w, r);
        add_bishop_pair(b, colour, w, r);
        add_threats(b, colour, a, w, r);
        add_outposts(b, colour, a, w, r);
        add_rook_seventh(b, colour, w, r);
    }
    add(r, TERM_TEMPO, side, w.tempo);

    int mg = 0, eg = 0;
    for (int t = 0; t < STRONG_TERMS; t++) {
        mg += r.middlegame[t][0] - r.middlegame[t][1];
        eg += r.endgame[t][0] - r.endgame[t][1];
    }
    r.phase = phase < PHASE_LIMIT ? phase : PHASE_LIMIT;
    const int tapered = (mg * r.phase + eg * (PHASE_LIMIT - r.phase)) / PHASE_LIMIT;
    r.scale = scale_for(b, tapered >= 0 ? 0 : 1);
    r.total = tapered * r.scale / SCALE_LIMIT;
}

inline int from_side_to_move(const StrongEvalReport& r, int side) { return side == 0 ? r.total : -r.total; }

}  // namespace

int evaluate_piece_sets(const PieceSets& sets, int side, const StrongWeights& weights) {
    StrongEvalReport report;
    evaluate_terms(sets, side, weights, report, nullptr, {false, {0, 0}});
    return from_side_to_move(report, side);
}

int strong_evaluate(const Board& board) {
    return evaluate_piece_sets(board.piece_sets, board.side_to_move(), STRONG_WEIGHTS);
}

int strong_evaluate(const Board& board, PawnCache& pawns) {
    StrongEvalReport report;
    const bool kept = board.placement_meaning == (knightmate ? STRONG_PLACEMENT_KNIGHTMATE : STRONG_PLACEMENT_CHESS);
    evaluate_terms(board.piece_sets, board.side_to_move(), STRONG_WEIGHTS, report, &pawns,
                   {kept, unpack_placement(board.placement_sum)});
    return from_side_to_move(report, board.side_to_move());
}

void report_strong_evaluation(const Board& board, StrongEvalReport& report) {
    evaluate_terms(board.piece_sets, board.side_to_move(), STRONG_WEIGHTS, report, nullptr, {false, {0, 0}});
}

void fill_strong_placement(Board& board) {
    const StrongWeights& w = STRONG_WEIGHTS;
    for (int kind = WHITE_KING; kind <= WHITE_PAWN; kind++) {
        const Role role = role_of(kind, knightmate != 0);
        for (int s = 0; s < 64; s++) {
            // Black reads the square with its rank mirrored, and counts
            // against White.
            board.placement_values[kind][s] =
                pack_placement(w.value[role].mg + w.placement_mg[role][s], w.value[role].eg + w.placement_eg[role][s]);
            board.placement_values[kind + BLACK_OFFSET][s] = -pack_placement(
                w.value[role].mg + w.placement_mg[role][s ^ 7], w.value[role].eg + w.placement_eg[role][s ^ 7]);
        }
    }
    board.placement_meaning = knightmate ? STRONG_PLACEMENT_KNIGHTMATE : STRONG_PLACEMENT_CHESS;
    board.refresh_placement_sum();
}
