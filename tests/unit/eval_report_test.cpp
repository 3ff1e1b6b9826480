// The evaluation explained term by term: the terms of the classic and of
// the strong evaluation add up to what each returns, position after
// position of both variants, and the `eval` command prints those totals.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "board_helpers.h"
#include "search/eval_report.h"
#include "search/strong_eval.h"
#include "shell/console.h"
#include "test_support.h"

namespace {

// White's value less Black's over the terms (an unsided term by itself).
int sum_of_terms(const EvalReport& report) {
    int sum = 0;
    for (int t = 0; t < report.term_count; t++) {
        const EvalTerm& term = report.terms[t];
        sum += term.unsided ? term.middlegame[0] : term.middlegame[0] - term.middlegame[1];
    }
    return sum;
}

const EvalTerm* term_named(const EvalReport& report, const std::string& name) {
    for (int t = 0; t < report.term_count; t++)
        if (name == report.terms[t].name) return &report.terms[t];
    return nullptr;
}

// The evaluation as a search from the game's position reads it at its
// root, on a thread of its own.
int root_evaluation() { return start_search_here().evaluate(); }

// The report of the game's position, on a thread of its own.
EvalReport report_of_game() {
    const auto thread = std::make_unique<SearchThread>();
    thread->board = game_board;
    EvalReport report;
    report_classic_evaluation(*thread, report);
    return report;
}

// The strong report of the game's position against the strong evaluation:
// its terms, tapered and scaled as the evaluation does, give its total.
void expect_strong_report_matches() {
    EvalReport report;
    report_strong_terms(game_board, report);
    ASSERT_TRUE(report.tapered);
    int mg = 0, eg = 0;
    for (int t = 0; t < report.term_count; t++) {
        mg += report.terms[t].middlegame[0] - report.terms[t].middlegame[1];
        eg += report.terms[t].endgame[0] - report.terms[t].endgame[1];
    }
    const int tapered = (mg * report.phase + eg * (report.phase_limit - report.phase)) / report.phase_limit;
    EXPECT_EQ(tapered * report.scale / report.scale_limit, report.total);
    const int own = strong_evaluate(game_board);
    EXPECT_EQ(game_board.side_to_move() == 0 ? own : -own, report.total);
}

// Checks the report of the game's position against the evaluation.
void expect_report_matches() {
    expect_strong_report_matches();
    const EvalReport report = report_of_game();
    EXPECT_FALSE(report.tapered);
    EXPECT_EQ(sum_of_terms(report), report.total);
    EXPECT_EQ(report.total, root_evaluation());
}

// Plays random legal moves from the start position of the variant, checking
// the report before every move; returns the positions checked.
int check_random_games(int variant_knightmate, int games, uint32_t seed) {
    int checked = 0;
    for (int game = 0; game < games; game++) {
        reset_engine(START_FEN, variant_knightmate);
        random_state = int32_t(seed + game);
        for (int move = 0; move < 60; move++) {
            SCOPED_TRACE("game " + std::to_string(game) + ", ply " + std::to_string(game_board.ply));
            expect_report_matches();
            checked++;
            const std::vector<Move> legal = helpers::legal_moves();
            if (legal.empty()) break;
            seed = seed * 1103515245u + 12345u;
            game_board.make_move(legal[(seed >> 16) % legal.size()]);
        }
    }
    return checked;
}

}  // namespace

TEST(EvalReport, TermsAddUpToTheEvaluationInBothVariants) {
    EXPECT_GE(check_random_games(0, 5, 11), 250);
    EXPECT_GE(check_random_games(1, 5, 23), 250);
    // Knightmate's tables change after its opening: positions past move 39.
    reset_engine("r1b1k2r/ppp2ppp/2n5/3q4/3P4/2N5/PP3PPP/R2QKB1R w KQkq -", 1);
    game_board.ply = 90;
    game_board.reset_stacks();
    expect_report_matches();
}

TEST(EvalReport, TermsOfKnownPositions) {
    struct Case {
        const char* fen;
        const char* term;
        int white, black;
    };
    const Case cases[] = {
        // 8 pawns, 2 knights, 2 bishops, 2 rooks, a queen (920 for White,
        // 900 for Black) and the king (400).
        {START_FEN, "material", 4460, 4440},
        // The edge pawns lack a neighbour file: 5 each.
        {START_FEN, "pawn structure", -10, -10},
        {"4k3/p7/8/8/8/P7/P7/4K3 w - -", "pawn structure", -70, -20},
        {"4k2r/3p4/8/8/8/8/1P6/3RK3 w - -", "rook files", 10, 20},
        {"7k/8/8/8/4K3/8/8/8 w - -", "board control", 28, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.term);
        reset_engine(c.fen);
        const EvalReport report = report_of_game();
        const EvalTerm* term = term_named(report, c.term);
        ASSERT_NE(term, nullptr);
        EXPECT_EQ(term->middlegame[0], c.white);
        EXPECT_EQ(term->middlegame[1], c.black);
        EXPECT_EQ(sum_of_terms(report), report.total);
    }
}

TEST(EvalReport, CommandPrintsTheEvaluationsTotal) {
    for (const char* fen : {START_FEN, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq -",
                            "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"}) {
        SCOPED_TRACE(fen);
        reset_engine(fen);
        const Position before = game_board.position;
        const std::string text = output_of([] { cmd_eval("eval"); });
        char expected[64];
        std::snprintf(expected, sizeof expected, "\ntotal (White's view) %d\n", root_evaluation());
        EXPECT_NE(text.find(expected), std::string::npos) << text;
        EXPECT_EQ(std::memcmp(&before, &game_board.position, sizeof before), 0);
    }
}

TEST(EvalReport, TaperedReportShowsBothPartsPhaseAndScale) {
    // A report as a tapered evaluation fills it: two terms, phase 18 of 24,
    // scale 32 of 64.
    EvalReport report;
    report.evaluation = "tapered";
    report.tapered = true;
    report.phase = 18;
    report.phase_limit = 24;
    report.scale = 32;
    report.scale_limit = 64;
    report.term_count = 2;
    report.terms[0].name = "material";
    report.terms[0].middlegame[0] = 900, report.terms[0].middlegame[1] = 800;
    report.terms[0].endgame[0] = 1000, report.terms[0].endgame[1] = 900;
    report.terms[1].name = "tempo";
    report.terms[1].middlegame[0] = 10, report.terms[1].endgame[0] = 5;
    report.terms[1].unsided = true;
    report.total = ((110 * 18 + 105 * 6) / 24) * 32 / 64;
    reset_engine();
    const std::string text = output_of([&] { print_evaluation_report(report); });
    EXPECT_EQ(text,
              "tapered evaluation in centipawns; each side's terms from its own view\n"
              "                           White           Black     White-Black\n"
              "term                  mg      eg      mg      eg      mg      eg\n"
              "material             900    1000     800     900     100     100\n"
              "tempo                                                 10       5\n"
              "sum                                                  110     105\n"
              "phase 18 of 24: tapered = (mg * 18 + eg * 6) / 24\n"
              "scale 32 of 64: total = tapered * 32 / 64\n"
              "total (White's view) 54\n"
              "side to move: White, whose search reads 54\n");
}
