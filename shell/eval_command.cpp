// `eval`: the static evaluation of the current position, term by term, at
// the console, under xboard and under UCI (where it is a command of this
// engine's own, outside the protocol).
#include <cstdio>
#include <memory>

#include "search/eval_report.h"
#include "search/strong_eval.h"
#include "shell/console.h"
#include "shell/game.h"

namespace {

// One row: the term's name, then White's, Black's and the difference; an
// unsided term shows only the difference.
void print_row(const char* name, const int* white, const int* black, int parts, bool unsided) {
    printf("%-16s", name);
    for (int p = 0; p < parts; p++) {
        if (unsided)
            printf(" %7s", "");
        else
            printf(" %7d", white[p]);
    }
    for (int p = 0; p < parts; p++) {
        if (unsided)
            printf(" %7s", "");
        else
            printf(" %7d", black[p]);
    }
    for (int p = 0; p < parts; p++) printf(" %7d", unsided ? white[p] : white[p] - black[p]);
    putchar('\n');
}

}  // namespace

void report_strong_terms(const Board& board, EvalReport& report) {
    StrongEvalReport strong;
    report_strong_evaluation(board, strong);
    report = EvalReport{};
    report.evaluation = "strong";
    report.tapered = true;
    report.phase = strong.phase;
    report.phase_limit = PHASE_LIMIT;
    report.scale = strong.scale;
    report.scale_limit = SCALE_LIMIT;
    report.term_count = STRONG_TERMS;
    for (int t = 0; t < STRONG_TERMS; t++) {
        EvalTerm& term = report.terms[t];
        term.name = STRONG_TERM_NAMES[t];
        for (int side = 0; side < 2; side++) {
            term.middlegame[side] = strong.middlegame[t][side];
            term.endgame[side] = strong.endgame[t][side];
        }
    }
    report.total = strong.total;
}

void print_evaluation_report(const EvalReport& report) {
    const int parts = report.tapered ? 2 : 1;
    printf("%s evaluation in centipawns; each side's terms from its own view\n", report.evaluation);
    if (report.tapered) {
        printf("%-16s %15s %15s %15s\n", "", "White", "Black", "White-Black");
        printf("%-16s %7s %7s %7s %7s %7s %7s\n", "term", "mg", "eg", "mg", "eg", "mg", "eg");
    } else {
        printf("%-16s %7s %7s %11s\n", "term", "White", "Black", "White-Black");
    }
    int sums[2][2] = {{0, 0}, {0, 0}};  // [part][side]
    for (int t = 0; t < report.term_count; t++) {
        const EvalTerm& term = report.terms[t];
        const int white[2] = {term.middlegame[0], term.endgame[0]};
        const int black[2] = {term.middlegame[1], term.endgame[1]};
        print_row(term.name, white, black, parts, term.unsided);
        for (int p = 0; p < 2; p++) {
            sums[p][0] += white[p];
            sums[p][1] += term.unsided ? 0 : black[p];
        }
    }
    if (report.tapered) {
        const int white[2] = {sums[0][0] - sums[0][1], sums[1][0] - sums[1][1]};
        const int zero[2] = {0, 0};
        print_row("sum", white, zero, parts, true);
        printf("phase %d of %d: tapered = (mg * %d + eg * %d) / %d\n", report.phase, report.phase_limit,
               report.phase, report.phase_limit - report.phase, report.phase_limit);
        if (report.scale_limit > 0)
            printf("scale %d of %d: total = tapered * %d / %d\n", report.scale, report.scale_limit, report.scale,
                   report.scale_limit);
    } else {
        printf("no middlegame and endgame parts: this evaluation does not taper\n");
    }
    printf("total (White's view) %d\n", report.total);
    const int side = game_board.side_to_move();
    printf("side to move: %s, whose search reads %d\n", side == 0 ? "White" : "Black",
           side == 0 ? report.total : -report.total);
    if (report.tables_note[0] != '\0') printf("%s\n", report.tables_note);
}

void cmd_eval(const char*) {
    // A thread of its own, so that the game's board and the search's
    // threads are left as they are.
    const auto thread = std::make_unique<SearchThread>();
    thread->board = game_board;
    EvalReport report;
    report_classic_evaluation(*thread, report);
    print_evaluation_report(report);
    // The strong search's own evaluation, tapered, of the same position.
    putchar('\n');
    report_strong_terms(game_board, report);
    print_evaluation_report(report);
}
