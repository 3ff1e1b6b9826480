// The static evaluation, from White's point of view: the piece-square terms
// of the root, pawn structure and rook files of the current position, board
// control, and a small noise term that varies from search to search.
#include <emmintrin.h>

#include "position/bitboards.h"
#include "search/board_table.h"
#include "search/eval_report.h"
#include "search/search.h"

namespace {

// clang-format off
// Weight of controlling a square, from White's side; Black reads it mirrored.
constexpr SquareTable control_weights = by_square({{
    {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 2, 2, 2, 2, 2, 2},
    {2, 2, 3, 3, 3, 3, 2, 2},
    {2, 2, 3, 6, 6, 3, 2, 2},
    {1, 1, 2, 5, 5, 2, 1, 1},
    {1, 1, 2, 2, 2, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
}});
// clang-format on

// The weights in bit planes, for White and mirrored for Black: bit s of
// plane k is bit k of the weight of square s (the weights are 1 to 6).
constexpr int WEIGHT_PLANES = 3;
struct WeightPlanes {
    Bitboard white[WEIGHT_PLANES];
    Bitboard black[WEIGHT_PLANES];
};
constexpr WeightPlanes make_weight_planes() {
    WeightPlanes planes{};
    for (int s = 0; s < 64; s++)
        for (int k = 0; k < WEIGHT_PLANES; k++) {
            if (control_weights[s] >> k & 1) planes.white[k] |= Bitboard(1) << s;
            if (control_weights[s ^ 7] >> k & 1) planes.black[k] |= Bitboard(1) << s;
        }
    return planes;
}
constexpr WeightPlanes WEIGHT_BITS = make_weight_planes();
constexpr bool weights_fit_planes() {
    for (int s = 0; s < 64; s++)
        if (control_weights[s] < 0 || control_weights[s] >= 1 << WEIGHT_PLANES) return false;
    return true;
}
static_assert(weights_fit_planes(), "every weight has WEIGHT_PLANES bits");

// For every square, control_weights of the square when White attacks it
// more often, minus the mirrored weight when Black does; nothing on a tie.
// White's squares are weighed in lane 0, Black's in lane 1: per file
// (byte) at most 8 squares of weight 7, so the bytes never carry into each
// other.
int board_control(const AttackMaps& white, const AttackMaps& black) {
    BitboardPair per_file = {0, 0};
    for (int k = 0; k < WEIGHT_PLANES; k++)
        per_file += count_by_file(BitboardPair{white.more & WEIGHT_BITS.white[k], black.more & WEIGHT_BITS.black[k]}) << k;
    const __m128i sums = _mm_sad_epu8(__m128i(per_file), _mm_setzero_si128());
    return int(_mm_cvtsi128_si64(sums) - _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
}

constexpr int DOUBLED_PAWN_PENALTY = 15;  // paid by each pawn of a doubled file
constexpr int PAWN_WEAKNESS_WEIGHT = 5;   // times the square of the weaknesses
constexpr int ROOK_FILE_BONUS = 10;       // half-open file; twice on an open one
constexpr int NOISE_RANGE = 17;           // noise is -8..+8

// Eight files side by side, one 16-bit lane each (file a in lane 0): the
// bytes of counts, widened.
inline __m128i by_file(uint64_t counts) {
    return _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(counts)), _mm_setzero_si128());
}

// Pawns per file as eight bytes, file a in the lowest: the bytes of
// AttackMaps::pawns[1..8]. Shifted by a byte, a file reads its neighbour's
// count, and the files beyond a and h count no pawns.
inline uint64_t left_neighbours(uint64_t files) { return files << 8; }
inline uint64_t right_neighbours(uint64_t files) { return files >> 8; }

// What each pawn of own costs on each file: the doubled-pawn penalty when
// own has more than one there, and 5 * e * e for its weaknesses e (no own
// pawn on each neighbouring file, no enemy pawn on its own file).
inline __m128i pawn_costs(uint64_t own, uint64_t enemy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i mine = by_file(own);
    // Each weakness gives -1 in its lane, so the sum is -e.
    const __m128i minus_e = _mm_add_epi16(_mm_add_epi16(_mm_cmpeq_epi16(by_file(left_neighbours(own)), zero),
                                                        _mm_cmpeq_epi16(by_file(right_neighbours(own)), zero)),
                                          _mm_cmpeq_epi16(by_file(enemy), zero));
    const __m128i weakness = _mm_mullo_epi16(_mm_mullo_epi16(minus_e, minus_e), _mm_set1_epi16(PAWN_WEAKNESS_WEIGHT));
    const __m128i doubled = _mm_and_si128(_mm_cmpgt_epi16(mine, _mm_set1_epi16(1)), _mm_set1_epi16(DOUBLED_PAWN_PENALTY));
    return _mm_add_epi16(doubled, weakness);
}

// What each rook of own gains on each file: 10 on a file without own pawns,
// 20 when it has no enemy pawns either.
inline __m128i rook_bonuses(uint64_t own, uint64_t enemy) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i half_open = _mm_cmpeq_epi16(by_file(own), zero);
    const __m128i open = _mm_and_si128(half_open, _mm_cmpeq_epi16(by_file(enemy), zero));
    const __m128i bonus = _mm_set1_epi16(ROOK_FILE_BONUS);
    return _mm_add_epi16(_mm_and_si128(half_open, bonus), _mm_and_si128(open, bonus));
}

// The pawn and rook terms of all files at once: every pawn of a file pays
// the same, and every rook gains the same. A file's total stays far inside
// 16 bits (8 pawns of at most 60, or rooks of at most 20).
int file_terms(const FileInputs& in) {
    const BitboardPair rooks = count_by_file(BitboardPair{in.white_rooks, in.black_rooks});
    const __m128i white_rooks = by_file(rooks[0]);
    const __m128i black_rooks = by_file(rooks[1]);
    const uint64_t white = in.white_pawns, black = in.black_pawns;
    __m128i per_file = _mm_sub_epi16(_mm_mullo_epi16(by_file(black), pawn_costs(black, white)),
                                     _mm_mullo_epi16(by_file(white), pawn_costs(white, black)));
    per_file = _mm_add_epi16(per_file, _mm_mullo_epi16(white_rooks, rook_bonuses(white, black)));
    per_file = _mm_sub_epi16(per_file, _mm_mullo_epi16(black_rooks, rook_bonuses(black, white)));
    const __m128i pairs = _mm_madd_epi16(per_file, _mm_set1_epi16(1));  // four 32-bit sums
    const __m128i halves = _mm_add_epi32(pairs, _mm_unpackhi_epi64(pairs, pairs));
    return _mm_cvtsi128_si32(_mm_add_epi32(halves, _mm_srli_epi64(halves, 32)));
}

#ifdef OSTREL_CHECK_STATE
int file_terms_of_board(const Board& board) {
    FileInputs found = {};
    for (int s = 0; s < 64; s++) {
        const int piece = board.position.board[s];
        const int shift = 8 * file_of(s);
        if (piece == WHITE_PAWN) found.white_pawns += uint64_t(1) << shift;
        if (piece == BLACK_PAWN) found.black_pawns += uint64_t(1) << shift;
        if (piece == WHITE_ROOK) found.white_rooks |= Bitboard(1) << s;
        if (piece == BLACK_ROOK) found.black_rooks |= Bitboard(1) << s;
    }
    return file_terms(found);
}
#endif

// The pawns and rooks change in few moves: the thread keeps the terms of
// its last evaluation with what they were computed from.
int kept_file_terms_of_board(SearchThread& thread) {
    const PieceSets& sets = thread.board.piece_sets;
    const BitboardPair pawns = count_by_file(sets.of[WHITE_PAWN]);
    const BitboardPair rooks = sets.of[WHITE_ROOK];
    const FileInputs now = {pawns[0], pawns[1], rooks[0], rooks[1]};
    FileInputs& kept = thread.file_inputs;
    if (now.white_pawns != kept.white_pawns || now.black_pawns != kept.black_pawns ||
        now.white_rooks != kept.white_rooks || now.black_rooks != kept.black_rooks) {
        kept = now;
        thread.kept_file_terms = file_terms(now);
    }
#ifdef OSTREL_CHECK_STATE
    if (thread.kept_file_terms != file_terms_of_board(thread.board))
        report_broken_state("the kept file terms differ from a full computation");
#endif
    return thread.kept_file_terms;
}

}  // namespace

int SearchThread::evaluate() {
    int score = board.square_sum;
    score += kept_file_terms_of_board(*this);
    score += board_control(board.white_maps, board.black_maps);
    const uint32_t noise = (board.kept_position_hash() ^ uint32_t(random_state)) % NOISE_RANGE;
    return score + int(noise) - NOISE_RANGE / 2;
}

// ---------------------------------------------------------------------------
// The same terms side by side, square by square and file by file: slower
// than the evaluation, and written apart from it so that a test can hold
// the two against each other.

namespace {

constexpr int SIDES = 2;

// The noise term of the board: -8..+8.
int noise_term(const Board& board) {
    return int((board.kept_position_hash() ^ uint32_t(random_state)) % NOISE_RANGE) - NOISE_RANGE / 2;
}

// Pawns per file of one side, pawns[file + 1] as the maps keep them.
struct FileCounts {
    int pawns[10] = {};
    int rooks[10] = {};
};

// What side pays for its pawns (doubled files, weaknesses) and gains by
// its rooks' files, as the evaluation counts them.
void file_terms_of_side(const FileCounts& own, const FileCounts& enemy, int& pawn_cost, int& rook_gain) {
    pawn_cost = rook_gain = 0;
    for (int f = 1; f <= 8; f++) {
        if (own.pawns[f] > 0) {
            const int weaknesses = (own.pawns[f - 1] == 0) + (own.pawns[f + 1] == 0) + (enemy.pawns[f] == 0);
            const int each = (own.pawns[f] > 1 ? DOUBLED_PAWN_PENALTY : 0) + PAWN_WEAKNESS_WEIGHT * weaknesses * weaknesses;
            pawn_cost += own.pawns[f] * each;
        }
        if (own.rooks[f] > 0 && own.pawns[f] == 0)
            rook_gain += own.rooks[f] * ROOK_FILE_BONUS * (enemy.pawns[f] == 0 ? 2 : 1);
    }
}

// The control weights of the squares side attacks more often than the other.
int control_of_side(uint64_t more, int side) {
    int sum = 0;
    for (int s = 0; s < 64; s++)
        if (more >> s & 1) sum += control_weights[side == 0 ? s : s ^ 7];
    return sum;
}

EvalTerm& add_term(EvalReport& report, const char* name, int white, int black) {
    EvalTerm& term = report.terms[report.term_count++];
    term.name = name;
    term.middlegame[0] = white;
    term.middlegame[1] = black;
    return term;
}

}  // namespace

void report_classic_evaluation(SearchThread& thread, EvalReport& report) {
    Board& board = thread.board;
    report = EvalReport{};
    report.evaluation = "classic";
    report.tables_note =
        "piece tables built for this position as a search's root: material, square bonus, "
        "distance to the enemy king, pawns on files without enemy pawns";
    build_piece_square_tables(board);
    board.compute_attacks();

    int material[SIDES] = {0, 0}, placement[SIDES] = {0, 0};
    FileCounts files[SIDES];
    for (int s = 0; s < 64; s++) {
        const int piece = board.position.board[s];
        if (piece == EMPTY) continue;
        const int side = is_black(piece) ? 1 : 0;
        const int sign = side == 0 ? 1 : -1;
        const int base = sign * material_value(board, piece);
        material[side] += base;
        placement[side] += sign * piece_square(board)[piece][s] - base;
        if (piece == WHITE_PAWN || piece == BLACK_PAWN) files[side].pawns[file_of(s) + 1]++;
        if (piece == WHITE_ROOK || piece == BLACK_ROOK) files[side].rooks[file_of(s) + 1]++;
    }
    int pawn_cost[SIDES], rook_gain[SIDES];
    file_terms_of_side(files[0], files[1], pawn_cost[0], rook_gain[0]);
    file_terms_of_side(files[1], files[0], pawn_cost[1], rook_gain[1]);

    add_term(report, "material", material[0], material[1]);
    add_term(report, "placement", placement[0], placement[1]);
    add_term(report, "pawn structure", -pawn_cost[0], -pawn_cost[1]);
    add_term(report, "rook files", rook_gain[0], rook_gain[1]);
    add_term(report, "board control", control_of_side(board.white_maps.more, 0),
             control_of_side(board.black_maps.more, 1));
    add_term(report, "noise", noise_term(board), 0).unsided = true;
    report.total = thread.evaluate();
}
