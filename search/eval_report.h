// The static evaluation explained: each term of the evaluation for White
// and for Black, as the evaluation itself computes it, and the total it
// returns. The `eval` command prints it.
//
// A term's values are from its side's own point of view (a penalty paid by
// Black is negative in Black's column); White's value less Black's is what
// the term adds to the evaluation, White's view. An evaluation that tapers
// between middlegame and endgame fills both parts and the phase; the
// classic one does not taper and fills the middlegame part alone. A term
// without sides (the classic noise) has its whole value in White's column
// and is marked unsided.
#pragma once

constexpr int EVAL_TERM_LIMIT = 16;  // more than any evaluation has terms

struct EvalTerm {
    const char* name = "";
    int middlegame[2] = {0, 0};  // [0] White, [1] Black, centipawns
    int endgame[2] = {0, 0};     // read only when the report is tapered
    bool unsided = false;
};

struct EvalReport {
    const char* evaluation = "";  // "classic"
    // What the piece tables are built from, for the reader: one line.
    const char* tables_note = "";
    EvalTerm terms[EVAL_TERM_LIMIT];
    int term_count = 0;
    bool tapered = false;
    // Tapered: the phase (0 endgame .. phase_limit middlegame) that weighs
    // the two parts.
    int phase = 0;
    int phase_limit = 0;
    // Above 0: the tapered sum is scaled by scale / scale_limit (a side
    // ahead that can hardly win).
    int scale = 0;
    int scale_limit = 0;
    // What the evaluation returns, White's view: the sum of the terms (of
    // the tapered parts weighed by the phase and scaled, rounded as the
    // evaluation rounds).
    int total = 0;
};

struct Board;
struct SearchThread;

// The classic evaluation of the thread's board, as a search from it would
// evaluate it at its root: builds the board's piece-square tables and
// attack maps, and fills report. report.total is what thread.evaluate()
// returns there.
void report_classic_evaluation(SearchThread& thread, EvalReport& report);

// The part of piece_square(board)[piece][s] that is the piece's material in
// the tables build_piece_square_tables makes for the board (the variant and
// the move number choose them), White's view (Black's pieces negative); the
// rest of the entry is its placement.
int material_value(const Board& board, int piece);
