// `ostrel annotate`: every game of a PGN file searched move by move and
// written back with the evaluation after each move, marks for the moves
// that lose much against the engine's choice with the better line as a
// variation, a summary per side, and a graph of the evaluation per game.
//
// A move's loss is what the side that made it stood to get by the
// engine's choice, less what it stands to get after the move, both by
// searches of the same limits: the search of the position before the move
// gives the first, the search of the position after it the second. Scores
// are held within SCORE_CAP centipawns, a mate counting as the cap, so
// that a won position that stays won loses little. The move the search
// chose loses nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "moves/move.h"
#include "shell/pgn.h"

// Losses in centipawns from which a move gets its mark.
constexpr int INACCURACY_LOSS = 60;   // $6
constexpr int MISTAKE_LOSS = 150;     // $2
constexpr int BLUNDER_LOSS = 300;     // $4
constexpr int SCORE_CAP = 1000;       // scores are held within +-10 pawns; a mate is the cap
// A move that lets a mate the mover had slip, with the mover still ahead
// after it, is at least a mistake.
constexpr int INACCURACY_NAG = 6, MISTAKE_NAG = 2, BLUNDER_NAG = 4;
// The longest better line written as a variation, in plies.
constexpr int BETTER_LINE_PLIES = 8;
constexpr int64_t DEFAULT_MOVE_TIME_MS = 500;

struct AnnotateOptions {
    std::string input;
    std::string output;        // "": standard output
    int64_t move_time_ms = DEFAULT_MOVE_TIME_MS;
    int depth = 0;             // above 0: every search to this depth, without a time limit
    int threads = 1;
    bool strong = false;       // the strong search
};

// What the search made of one move of a game.
struct MoveJudgement {
    int ply = 0;             // as PgnMove::ply
    int score = 0;           // after the move, White's view, centipawns (mates: +-MATE_SCORE less the distance)
    bool mate = false;       // score is a mate score
    int mate_moves = 0;      // then: moves to mate, negative when Black mates
    bool game_over = false;  // no legal move after it (score 0 for stalemate, a mate otherwise)
    int loss = 0;            // centipawns the mover lost against the engine's choice
    int nag = 0;             // 0, INACCURACY_NAG, MISTAKE_NAG or BLUNDER_NAG
};

// Per side: moves judged, the sum of their losses and the marks.
struct SideSummary {
    int moves = 0;
    int64_t loss = 0;
    int inaccuracies = 0, mistakes = 0, blunders = 0;
};

// The ratings of a whole game.
struct GameJudgement {
    std::vector<MoveJudgement> moves;  // one per move of the game, in order
    SideSummary sides[2];              // [0] White, [1] Black
};

// The mark of a loss: 0, INACCURACY_NAG, MISTAKE_NAG or BLUNDER_NAG. A mate
// that the move let slip counts as at least a mistake.
int nag_for_loss(int loss, bool missed_mate);
// A score of the side to move held within the cap: mates are +-SCORE_CAP.
int capped_score(int score);
// "[%eval 0.34]", "[%eval #3]", "[%eval #-3]" for a score from White's view.
std::string eval_comment(const MoveJudgement& judgement);

// The graph of a game as an SVG document: the evaluation after each move,
// held within +-GRAPH_PAWNS pawns, White's advantage above the middle, and
// a dot for each mark in its colour.
constexpr int GRAPH_PAWNS = 6;
std::string graph_svg(const PgnGame& game, const GameJudgement& judgement);

// ---------------------------------------------------------------------------
// The run over a file (shell/annotate.cpp) and one game (shell/annotate_game.cpp).

// Where the run stands, for the progress on standard error.
struct GameProgress {
    int game = 1;              // from 1
    int games = 1;
    int64_t plies_done = 0;    // positions of the earlier games searched
    int64_t plies_total = 0;   // positions of all games to search
    int64_t start_ms = 0;      // wall clock at the run's start
};
// Shows on standard error that move (0 to moves: the position after that
// many moves) of the game is searched now, with the time the run has left.
void report_progress(const GameProgress& progress, int move, int moves);
// The searches' poll: abandons the search once the run is asked to stop.
void poll_annotation_stop();

// Puts the game's variant in force and sets up its first position; "" or
// what is wrong with the tags.
std::string set_up_game(const PgnGame& game);
// The game's moves, each checked legal in turn, into moves; the position is
// left at the start. "" or which move is not legal ("move 12... Nf6 is not
// legal").
std::string play_game_moves(const PgnGame& game, std::vector<Move>& moves);

enum GameOutcome { GAME_ANNOTATED, GAME_FAULT, GAME_STOPPED };
// Annotates the game in place (a fault or a stop leave it unchanged) and
// fills judgement; fault says what was wrong with it.
GameOutcome annotate_game(PgnGame& game, const AnnotateOptions& options, const GameProgress& progress,
                          GameJudgement& judgement, std::string& fault);

// The command: arguments after "annotate"; returns the exit status (0 when
// every game was annotated, 1 when a game had a fault or the run was
// stopped, 2 for bad arguments or a file that cannot be read or written).
int annotate_main(int argc, char** argv);
