// The strong search's evaluation: its report adds up to what it returns,
// colours mirror, the draw rules, passed pawns and the Knightmate pieces.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "search/strong_eval.h"
#include "test_support.h"

namespace {

std::vector<std::string> fixture_positions() {
    std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/tests/fixtures/strong_eval_positions.txt");
    std::vector<std::string> fens;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') fens.push_back(line);
    return fens;
}

// The same position with the colours exchanged: ranks reflected, pieces of
// the other colour, the other side to move, rights and en passant square
// reflected too.
std::string colour_mirror(const std::string& fen) {
    std::istringstream fields(fen);
    std::string placement, side, castling = "-", ep = "-";
    fields >> placement >> side >> castling >> ep;
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : placement + "/") {
        if (c == '/') {
            ranks.insert(ranks.begin(), rank);
            rank.clear();
        } else {
            rank += std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c));
        }
    }
    std::string mirrored;
    for (size_t i = 0; i < ranks.size(); i++) mirrored += (i ? "/" : "") + ranks[i];
    std::string rights;
    for (char c : castling) rights += c == '-' ? c : std::isupper(c) ? char(std::tolower(c)) : char(std::toupper(c));
    if (ep != "-") ep[1] = ep[1] == '3' ? '6' : '3';
    return mirrored + (side == "w" ? " b " : " w ") + rights + " " + ep;
}

// What the report's formula gives, White's view.
int total_of(const StrongEvalReport& r) {
    int mg = 0, eg = 0;
    for (int t = 0; t < STRONG_TERMS; t++) {
        mg += r.middlegame[t][0] - r.middlegame[t][1];
        eg += r.endgame[t][0] - r.endgame[t][1];
    }
    const int tapered = (mg * r.phase + eg * (PHASE_LIMIT - r.phase)) / PHASE_LIMIT;
    return tapered * r.scale / SCALE_LIMIT;
}

int evaluation_of(const char* fen, int variant_knightmate = 0) {
    reset_engine(fen, variant_knightmate);
    return strong_evaluate(game_board);
}

StrongEvalReport report_of(const char* fen, int variant_knightmate = 0) {
    reset_engine(fen, variant_knightmate);
    StrongEvalReport report;
    report_strong_evaluation(game_board, report);
    return report;
}

}  // namespace

TEST(StrongEval, ReportAddsUpToTheEvaluationInBothVariants) {
    const std::vector<std::string> fens = fixture_positions();
    ASSERT_GE(fens.size(), 300u);
    for (int variant = 0; variant < 2; variant++)
        for (const std::string& fen : fens) {
            const int score = evaluation_of(fen.c_str(), variant);
            StrongEvalReport report;
            report_strong_evaluation(game_board, report);
            EXPECT_EQ(report.total, game_board.side_to_move() == 0 ? score : -score) << fen << " variant " << variant;
            EXPECT_EQ(total_of(report), report.total) << fen << " variant " << variant;
            EXPECT_GE(report.phase, 0);
            EXPECT_LE(report.phase, PHASE_LIMIT);
        }
}

TEST(StrongEval, ColourMirrorScoresTheSameForTheSideToMove) {
    for (int variant = 0; variant < 2; variant++)
        for (const std::string& fen : fixture_positions()) {
            const std::string mirror = colour_mirror(fen);
            const StrongEvalReport a = report_of(fen.c_str(), variant);
            const int score = strong_evaluate(game_board);
            const StrongEvalReport b = report_of(mirror.c_str(), variant);
            EXPECT_EQ(strong_evaluate(game_board), score) << fen << " / " << mirror << " variant " << variant;
            // Term by term too: White's part in one is Black's in the other.
            for (int t = 0; t < STRONG_TERMS; t++) {
                EXPECT_EQ(a.middlegame[t][0], b.middlegame[t][1]) << STRONG_TERM_NAMES[t] << " " << fen;
                EXPECT_EQ(a.endgame[t][1], b.endgame[t][0]) << STRONG_TERM_NAMES[t] << " " << fen;
            }
        }
}

TEST(StrongEval, MaterialThatCannotMateScoresZero) {
    const struct {
        const char* fen;
        int knightmate;
    } cases[] = {
        {"8/8/8/3k4/8/8/2B5/4K3 w - -", 0},      // a lone bishop
        {"8/8/8/3k4/8/8/2B5/4K3 b - -", 0},
        {"8/8/8/3K4/8/8/2b5/4k3 w - -", 0},      // Black's lone bishop
        {"7k/8/8/8/8/8/8/N3K3 w - -", 0},        // a lone knight in the corner
        {"8/8/4k3/8/8/8/8/4K3 w - -", 0},        // kings alone
        {"8/8/4k3/8/2n5/8/8/3BK3 w - -", 0},     // a minor piece each
        {"8/8/4k3/8/8/8/8/1N2KN2 w - -", 0},     // two knights against the bare king
        {"8/8/4k3/8/8/8/8/4K3 w - -", 1},        // Knightmate: royal pieces alone
    };
    for (const auto& c : cases) EXPECT_EQ(evaluation_of(c.fen, c.knightmate), 0) << c.fen;
    // Two knights win against pawns; a bishop and a knight mate.
    EXPECT_GT(evaluation_of("8/8/4k3/8/8/5p2/8/1N2KN2 w - -"), 0);
    EXPECT_GT(evaluation_of("8/8/4k3/8/8/8/8/1N2KB2 w - -"), 0);
}

TEST(StrongEval, HardWinsAndOppositeBishopsAreScaledDown) {
    const StrongEvalReport rook_against_bishop = report_of("8/8/4k3/8/3b4/8/8/R3K3 w - -");
    EXPECT_EQ(rook_against_bishop.scale, SCALE_HARD_TO_WIN);
    EXPECT_GT(rook_against_bishop.total, 0);
    // c3 and g2 differ in colour; c3 and f2 do not.
    const StrongEvalReport opposite = report_of("8/5k2/4p3/3pP3/3P4/2B5/6b1/4K3 w - -");
    EXPECT_EQ(opposite.scale, SCALE_OPPOSITE_BISHOPS);
    EXPECT_EQ(report_of("8/5k2/4p3/3pP3/3P4/2B5/5b2/4K3 w - -").scale, SCALE_LIMIT);
    EXPECT_EQ(report_of(START_FEN).scale, SCALE_LIMIT);
}

TEST(StrongEval, PassedPawnTermGrowsWithEveryRank) {
    // A pawn ending: the e-pawn escorted by its king beside it, the enemy
    // king left behind on a1 (on a8 in the colour mirror, for Black).
    int last_white = -1000, last_black = -1000;
    for (int rank = 2; rank <= 7; rank++) {
        std::string rows[8] = {"8", "8", "8", "8", "8", "8", "8", "8"};  // rank 8 first
        rows[8 - rank] = "3KP3";
        rows[7] = "k7";
        std::string white;
        for (int i = 0; i < 8; i++) white += (i ? "/" : "") + rows[i];
        white += " w - -";
        const std::string black = colour_mirror(white);
        const StrongEvalReport w = report_of(white.c_str());
        const StrongEvalReport b = report_of(black.c_str());
        EXPECT_EQ(w.phase, 0) << white;
        EXPECT_GT(w.endgame[TERM_PASSED_PAWNS][0], last_white) << white;
        EXPECT_GT(b.endgame[TERM_PASSED_PAWNS][1], last_black) << black;
        EXPECT_GT(w.total, 0) << white;
        last_white = w.endgame[TERM_PASSED_PAWNS][0];
        last_black = b.endgame[TERM_PASSED_PAWNS][1];
    }
    for (int rank = 1; rank < 6; rank++) {  // ranks 1 to 6 hold pawns that can be passed
        EXPECT_LE(STRONG_WEIGHTS.passed[rank].mg, STRONG_WEIGHTS.passed[rank + 1].mg) << rank;
        EXPECT_LT(STRONG_WEIGHTS.passed[rank].eg, STRONG_WEIGHTS.passed[rank + 1].eg) << rank;
    }
}

TEST(StrongEval, PawnStructureTermsAreFoundForBothColours) {
    // Each side: two pawns on the e-file, both isolated, the rear one doubled.
    const StrongEvalReport r = report_of("4k3/4p3/4p3/8/8/4P3/4P3/4K3 w - -");
    EXPECT_EQ(r.middlegame[TERM_PAWN_STRUCTURE][0], 2 * STRONG_WEIGHTS.isolated.mg + STRONG_WEIGHTS.doubled.mg);
    EXPECT_EQ(r.endgame[TERM_PAWN_STRUCTURE][1], 2 * STRONG_WEIGHTS.isolated.eg + STRONG_WEIGHTS.doubled.eg);
    // c3 is backward: no pawn beside or behind it on the b- or d-file, and
    // Black's b5 holds c4. b4 has c3 behind it and is not.
    const StrongEvalReport backward = report_of("4k3/8/8/1p6/1P6/2P5/8/4K3 w - -");
    EXPECT_EQ(backward.middlegame[TERM_PAWN_STRUCTURE][0], STRONG_WEIGHTS.backward.mg);
    // With b2 behind it, c3 can be defended.
    const StrongEvalReport held = report_of("4k3/8/8/1p6/8/2P5/1P6/4K3 w - -");
    EXPECT_EQ(held.middlegame[TERM_PAWN_STRUCTURE][0], 0);
}

TEST(StrongEval, KnightmateWeighsTheCommonerAndTheRoyalKnight) {
    const StrongWeights& w = STRONG_WEIGHTS;
    // A commoner is worth a knight and a bit, less than a knight and a pawn.
    for (const auto part : {&Tapered::mg, &Tapered::eg}) {
        EXPECT_GT(w.value[ROLE_COMMONER].*part, w.value[ROLE_KNIGHT].*part);
        EXPECT_LT(w.value[ROLE_COMMONER].*part, w.value[ROLE_KNIGHT].*part + w.value[ROLE_PAWN].*part);
        EXPECT_EQ(w.value[ROLE_ROYAL_KNIGHT].*part, 0);
    }
    // The same board read in both variants: the N-coded piece is a
    // commoner in Knightmate, and the royal pieces count no material.
    const char* fen = "4k3/8/8/8/8/8/8/1N2K3 w - -";
    const StrongEvalReport chess = report_of(fen, 0);
    const StrongEvalReport knightmate_report = report_of(fen, 1);
    EXPECT_EQ(chess.middlegame[TERM_MATERIAL][0], w.value[ROLE_KNIGHT].mg);
    EXPECT_EQ(knightmate_report.middlegame[TERM_MATERIAL][0], w.value[ROLE_COMMONER].mg);
    EXPECT_EQ(knightmate_report.middlegame[TERM_MATERIAL][1], 0);
    EXPECT_GT(knightmate_report.total, 0);  // a commoner and the royal knight can mate

    // A black rook on f3 reaches f2, f1 and d3, squares beside the white
    // royal knight on e1 or a jump away: an attack on its zone.
    const char* attacked = "4k3/8/8/8/8/5r2/8/4K3 w - -";
    const char* quiet = "r3k3/8/8/8/8/8/8/4K3 w - -";
    const int danger_attacked = report_of(attacked, 1).middlegame[TERM_KING_SAFETY][0];
    const int danger_quiet = report_of(quiet, 1).middlegame[TERM_KING_SAFETY][0];
    EXPECT_LT(danger_attacked, danger_quiet);
    // The commoner attacks the enemy royal knight's zone as a piece does.
    const StrongEvalReport commoner_near = report_of("8/8/8/8/8/3k4/1N6/4K3 w - -", 1);
    const StrongEvalReport commoner_far = report_of("7N/8/8/8/8/3k4/8/4K3 w - -", 1);
    EXPECT_LT(commoner_near.middlegame[TERM_KING_SAFETY][1], commoner_far.middlegame[TERM_KING_SAFETY][1]);
}

TEST(StrongEval, BishopPairNeedsBishopsOfBothColours) {
    EXPECT_EQ(report_of("4k3/8/8/8/8/8/8/2B1KB2 w - -").middlegame[TERM_BISHOP_PAIR][0], STRONG_WEIGHTS.bishop_pair.mg);
    EXPECT_EQ(report_of("4k3/8/8/8/8/8/8/B1B1K3 w - -").middlegame[TERM_BISHOP_PAIR][0], 0);  // a1 and c1: both dark
}

TEST(StrongEval, RookFilesOpenAndHalfOpen) {
    // a1 open, d1 half-open (Black's d-pawn only), h1 closed.
    const StrongEvalReport r = report_of("4k3/3p3p/8/8/8/8/7P/R2RK2R w - -");
    EXPECT_EQ(r.middlegame[TERM_ROOK_FILES][0], STRONG_WEIGHTS.rook_open_file.mg + STRONG_WEIGHTS.rook_half_open_file.mg);
}

namespace {

// A term of one colour in a position, and the same term of the other
// colour in its colour mirror, which must agree.
struct TermCase {
    const char* fen;
    int variant_knightmate;
    int term;
    int expected_mg;
};

void expect_term_in_both_colours(const TermCase& c) {
    const StrongEvalReport white = report_of(c.fen, c.variant_knightmate);
    EXPECT_EQ(white.middlegame[c.term][0], c.expected_mg) << STRONG_TERM_NAMES[c.term] << " " << c.fen;
    const std::string mirror = colour_mirror(c.fen);
    const StrongEvalReport black = report_of(mirror.c_str(), c.variant_knightmate);
    EXPECT_EQ(black.middlegame[c.term][1], c.expected_mg) << STRONG_TERM_NAMES[c.term] << " " << mirror;
}

}  // namespace

TEST(StrongEval, ThreatsByLesserPiecesAndLoosePieces) {
    const StrongWeights& w = STRONG_WEIGHTS;
    const TermCase cases[] = {
        // The king holds the rook on e2, which Black's knight on d4 attacks.
        {"4k3/8/8/8/3n4/8/4R3/4K3 w - -", 0, TERM_THREATS, w.threat_by_lesser[ROLE_ROOK].mg},
        // A queen attacking a defended rook threatens nothing.
        {"4k3/4q3/8/8/8/8/4R3/4K3 w - -", 0, TERM_THREATS, 0},
        // The rook on e2 attacks the queen on e7, which the king defends.
        {"4k3/4q3/8/8/8/8/4R3/4K3 b - -", 0, TERM_THREATS, 0},
        // The knight on c3 stands undefended in the line of the rook on c8;
        // the pawn on b2 defends it.
        {"2r1k3/8/8/8/8/2N5/8/4K3 w - -", 0, TERM_THREATS, w.hanging.mg},
        {"2r1k3/8/8/8/8/2N5/1P6/4K3 w - -", 0, TERM_THREATS, 0},
        // The bishop on e5 attacks the pawn on b2, which nothing defends.
        {"4k3/8/8/4b3/8/8/1P6/4K3 w - -", 0, TERM_THREATS, w.pawn_hanging.mg},
        // In Knightmate the N-coded piece is the commoner, which outranks a
        // bishop: b4 attacks the commoner on d2 though the royal knight on
        // b1 defends it.
        {"4k3/8/8/8/1b6/8/3N4/1K6 w - -", 1, TERM_THREATS, w.threat_by_lesser[ROLE_COMMONER].mg},
        // The same board in chess: a bishop attacking a defended knight.
        {"4k3/8/8/8/1b6/8/3N4/2K5 w - -", 0, TERM_THREATS, 0},
    };
    for (const TermCase& c : cases) expect_term_in_both_colours(c);
}

TEST(StrongEval, OutpostsAndRooksOnTheSeventh) {
    const StrongWeights& w = STRONG_WEIGHTS;
    const TermCase cases[] = {
        // The knight on d5 is held by e4; no black pawn on the c- or e-file
        // ahead of it can ever attack it, until one stands on c7.
        {"4k3/8/8/3N4/4P3/8/8/4K3 w - -", 0, TERM_OUTPOSTS, w.outpost[ROLE_KNIGHT].mg},
        {"4k3/2p5/8/3N4/4P3/8/8/4K3 w - -", 0, TERM_OUTPOSTS, 0},
        {"4k3/8/8/3B4/4P3/8/8/4K3 w - -", 0, TERM_OUTPOSTS, w.outpost[ROLE_BISHOP].mg},
        {"4k3/8/8/3N4/8/8/8/4K3 w - -", 0, TERM_OUTPOSTS, 0},              // not defended
        {"4k3/8/8/8/8/3N4/4P3/4K3 w - -", 0, TERM_OUTPOSTS, 0},            // the 3rd rank is home ground
        {"4k3/8/8/3N4/4P3/8/8/4K3 w - -", 1, TERM_OUTPOSTS, w.outpost[ROLE_COMMONER].mg},
        // A rook on the 7th counts with enemy pawns there or the enemy king
        // on the 8th, a royal knight being no king to hem in.
        {"4k3/R6p/8/8/8/8/8/4K3 w - -", 0, TERM_SEVENTH_RANK, w.rook_seventh.mg},
        {"4k3/R7/8/8/8/8/8/4K3 w - -", 0, TERM_SEVENTH_RANK, w.rook_seventh.mg},
        {"8/R7/4k3/8/8/8/8/4K3 w - -", 0, TERM_SEVENTH_RANK, 0},
        {"4k3/R7/8/8/8/8/8/4K3 w - -", 1, TERM_SEVENTH_RANK, 0},
        {"4k3/7p/8/8/8/8/8/R3K3 w - -", 0, TERM_SEVENTH_RANK, 0},
    };
    for (const TermCase& c : cases) expect_term_in_both_colours(c);
}

TEST(StrongEval, UnstoppablePassedPawnFollowsTheRuleOfTheSquare) {
    StrongWeights without = STRONG_WEIGHTS;
    without.passed_unstoppable = {0, 0};
    const int bonus = STRONG_WEIGHTS.passed_unstoppable.eg;
    ASSERT_GT(bonus, 0);
    const struct {
        const char* fen;
        bool unstoppable;
        int variant_knightmate = 0;  // where a royal knight does not walk the square
    } cases[] = {
        {"8/6k1/8/8/1P6/8/8/K7 w - -", true},    // g7 is five steps from b8, the pawn four
        {"8/6k1/8/8/1P6/8/8/K7 b - -", false},   // Black to move steps into the square
        {"8/7k/8/8/8/8/1P6/K7 w - -", true},     // from b2 the pawn steps two at once
        {"8/6k1/8/8/8/8/1P6/K7 w - -", false},
        {"8/6k1/1K6/8/1P6/8/8/8 w - -", false},  // its own king stands in its way
        {"7n/6k1/8/8/1P6/8/8/K7 w - -", false},  // a knight may stop it
        {"8/6k1/8/8/1P6/8/8/K7 w - -", false, 1},
    };
    for (const auto& c : cases)
        for (const std::string& fen : {std::string(c.fen), colour_mirror(c.fen)}) {
            reset_engine(fen.c_str(), c.variant_knightmate);
            const int side = game_board.side_to_move();
            const int gain = evaluate_piece_sets(game_board.piece_sets, side, STRONG_WEIGHTS) -
                             evaluate_piece_sets(game_board.piece_sets, side, without);
            // From the side to move's view: the pawn's side gains.
            const int pawn_side = fen == c.fen ? 0 : 1;
            const int expected = !c.unstoppable ? 0 : side == pawn_side ? bonus : -bonus;
            EXPECT_EQ(gain, expected) << fen << " variant " << c.variant_knightmate;
        }
}

// One pawn cache serves every fixture position and every position a move
// from them, in both variants, met the first time or again, with the
// material and placement computed and then kept by the board from the
// root through the move: each evaluates as strong_evaluate does without
// them. Thousands of structures share the entries, so that most are found,
// replaced and found again.
TEST(StrongEval, PawnCacheAndKeptPlacementGiveTheUncachedEvaluation) {
    const auto cache = std::make_unique<PawnCache>();
    *cache = PawnCache{};
    const auto check = [&](const std::string& here) {
        const int uncached = strong_evaluate(game_board);
        EXPECT_EQ(strong_evaluate(game_board, *cache), uncached) << here;
        EXPECT_EQ(strong_evaluate(game_board, *cache), uncached) << here << " again";
    };
    for (int variant = 0; variant < 2; variant++)
        for (const std::string& fen : fixture_positions()) {
            reset_engine(fen.c_str(), variant);
            const std::string here = fen + " variant " + std::to_string(variant);
            check(here);
            fill_strong_placement(game_board);
            check(here + " kept");
            game_board.compute_attacks();
            const int base = game_stack.move_top;
            generate_moves(game_board, game_stack, 0);
            for (int i = base; i < game_stack.move_top; i++) {
                game_board.make_move(game_stack.move_stack[i].move);
                check(here + " kept, after " + std::to_string(game_stack.move_stack[i].move));
                game_board.unmake_move();
            }
            game_stack.move_top = base;
            // Values kept for one variant are not read under the other's rules.
            knightmate = !variant;
            check(here + " kept for the other variant");
            knightmate = variant;
        }
}
