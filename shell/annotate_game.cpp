// Annotating one game: its start from the tags, its moves played and
// checked, a search of every position it passes through, and the
// judgements, comments and better lines written into its record.
#include <cstdio>
#include <cctype>
#include <cstdlib>

#include "shell/annotate.h"
#include "shell/game.h"
#include "shell/time_control.h"

namespace {

// The variant a [Variant] tag names, nullptr when it names none played here.
const Variant* variant_of_tag(const std::string& tag) {
    std::string name;
    for (char c : tag) name += char(std::tolower(static_cast<unsigned char>(c)));
    if (name.empty() || name == "standard" || name == "chess" || name == "normal") return &NORMAL_VARIANT;
    for (const Variant& variant : VARIANTS) {
        if (name == variant.name) return &variant;
        if (variant.uci_name != nullptr && name == variant.uci_name) return &variant;
        if (variant.other_name != nullptr && name == variant.other_name) return &variant;
    }
    return nullptr;
}

// The move a text of the game names in the current position, NO_MOVE when
// it names no legal move or more than one, or has more text after it.
// Under Knightmate a GUI writes the king-stepping piece M.
Move move_of_text(const std::string& text) {
    std::string move = text;
    if (knightmate && !move.empty() && move[0] == 'M') move[0] = 'N';
    int consumed = 0;
    const Move found = parse_move(game_board, game_stack, move.c_str(), &consumed);
    return consumed == int(move.size()) ? found : NO_MOVE;
}

// Standard notation of move in the current position, in the letters of
// the game's own text: M for Knightmate's king-stepping piece when the
// game writes it so.
std::string san_of(Move move, bool knightmate_letters) {
    char text[SAN_TEXT_SIZE];
    write_san(game_board, game_stack, move, text);
    std::string san = text;
    if (knightmate_letters) {
        if (san[0] == 'N') san[0] = 'M';
        const size_t promotion = san.find("=N");
        if (promotion != std::string::npos) san[promotion + 1] = 'M';
    }
    return san;
}

// "12. Nf3" or "12... Nf6" for move at ply.
std::string numbered(const std::string& san, int ply) {
    return std::to_string(ply / 2 + 1) + (ply % 2 == 0 ? ". " : "... ") + san;
}

// What one search of a position of the game found.
struct PositionSearch {
    bool searched = false;  // false: no legal move, or the search was stopped
    bool stopped = false;
    int score = 0;          // the side to move's view
    Move best = NO_MOVE;
    Variation pv;
};

// The one legal move of the current position, NO_MOVE when it has none
// or several.
Move only_legal_move() {
    game_board.compute_attacks();
    const int base = game_stack.move_top;
    generate_moves(game_board, game_stack, 0);
    Move only = NO_MOVE;
    int legal = 0;
    for (int i = base; i < game_stack.move_top; i++)
        if (!is_illegal(game_board, game_stack.move_stack[i].move)) {
            only = game_stack.move_stack[i].move;
            legal++;
        }
    game_stack.move_top = base;
    game_board.compute_attacks();
    return legal == 1 ? only : NO_MOVE;
}

SearchLimits annotation_limits(const AnnotateOptions& options) {
    SearchLimits limits;
    limits.style = SearchStyle(search_style);
    if (options.depth > 0) {
        limits.depth = options.depth;
        return limits;
    }
    // The whole time is the search's: no GUI or pipe takes a share. It
    // does not stop early before half of it.
    limits.budget_ms = limits.hard_ms = options.move_time_ms;
    limits.least_ms = options.move_time_ms / MOVE_TIME_SHARE;
    return limits;
}

PositionSearch search_position(const AnnotateOptions& options) {
    PositionSearch found;
    game_board.compute_attacks();
    if (!has_legal_move(game_board, game_stack)) {
        game_board.compute_attacks();
        found.score = game_board.royal_piece_in_check() ? -MATE_SCORE : 0;
        return found;
    }
    // Every search starts from empty tables but a sized one, as the game
    // driver's do.
    clear_search_tables();
    SearchHooks hooks;
    hooks.poll = poll_annotation_stop;
    SearchLimits limits = annotation_limits(options);
    // A root with one move would be answered at once, with a score that
    // tells nothing; held to that move, the search deepens it.
    const Move only = only_legal_move();
    if (only != NO_MOVE) {
        limits.only_chosen = true;
        limits.chosen[0] = only;
        limits.chosen_count = 1;
    }
    const SearchResult result = run_search(game_board, game_stack.history_table, limits, hooks);
    if (result.end == END_ABANDONED || result.move == NO_MOVE) {
        found.stopped = true;
        return found;
    }
    found.searched = true;
    found.score = result.score;
    found.best = result.move;
    found.pv = result.pv;
    if (found.pv.length == 0 || found.pv.moves[0] != result.move) {
        found.pv.moves[0] = result.move;
        found.pv.length = 1;
    }
    return found;
}

// The variation of the better move: the engine's line from the current
// position, at most BETTER_LINE_PLIES plies, with the evaluation of its
// first position after its end as a comment. The position comes back.
PgnLine better_line(const PositionSearch& search, int first_ply, bool knightmate_letters) {
    PgnLine line;
    const int length = search.pv.length < BETTER_LINE_PLIES ? search.pv.length : BETTER_LINE_PLIES;
    int made = 0;
    for (int i = 0; i < length; i++) {
        const Move move = search.pv.moves[i];
        if (!is_legal_move(game_board, game_stack, move)) break;
        PgnMove written;
        written.text = san_of(move, knightmate_letters);
        written.ply = first_ply + i;
        line.moves.push_back(written);
        game_board.make_move(move);
        made++;
    }
    while (made-- > 0) game_board.unmake_move();
    return line;
}

MoveJudgement judge(int ply, int before_score, bool had_mate, const PositionSearch& after, bool chosen_move) {
    MoveJudgement judgement;
    judgement.ply = ply;
    const int mover_sign = ply % 2 == 0 ? 1 : -1;
    // The position after the move is searched for the other side.
    const int after_for_mover = -after.score;
    judgement.score = mover_sign * after_for_mover;
    judgement.game_over = !after.searched;
    judgement.mate = is_mate_score(after_for_mover) && !(judgement.game_over && after.score == 0);
    if (judgement.mate) {
        const int moves = judgement.game_over ? 0 : mate_in_moves(after.score);
        // after.score > 0: the side to move after the move mates.
        const bool white_mates = (after.score > 0) == (ply % 2 == 1);
        judgement.mate_moves = white_mates ? moves : -moves;
    }
    if (!chosen_move) {
        const int loss = capped_score(before_score) - capped_score(after_for_mover);
        judgement.loss = loss > 0 ? loss : 0;
        const bool missed_mate = had_mate && !(is_mate_score(after_for_mover) && after_for_mover > 0);
        judgement.nag = nag_for_loss(judgement.loss, missed_mate);
    }
    return judgement;
}

std::string pawns_text(int centipawns) {
    char text[32];
    const int size = centipawns < 0 ? -centipawns : centipawns;
    std::snprintf(text, sizeof text, "%s%d.%02d", centipawns < 0 ? "-" : "", size / 100, size % 100);
    return text;
}

const char* mark_name(int nag) {
    return nag == BLUNDER_NAG ? "Blunder" : nag == MISTAKE_NAG ? "Mistake" : "Inaccuracy";
}

void add_comment(std::vector<PgnItem>& items, const std::string& text) {
    PgnItem item;
    item.kind = PgnItem::COMMENT;
    item.text = text;
    items.push_back(item);
}

std::string summary_text(const GameJudgement& judgement) {
    std::string text = "Ostrel";
    const char* names[2] = {"White", "Black"};
    for (int side = 0; side < 2; side++) {
        const SideSummary& s = judgement.sides[side];
        const int64_t average = s.moves > 0 ? (s.loss + s.moves / 2) / s.moves : 0;
        text += std::string(side == 0 ? ": " : "; ") + names[side] + " " + std::to_string(s.moves) +
                " moves analysed, average loss " + std::to_string(average) + " cp, inaccuracies " +
                std::to_string(s.inaccuracies) + ", mistakes " + std::to_string(s.mistakes) + ", blunders " +
                std::to_string(s.blunders);
    }
    return text + ".";
}

}  // namespace

int nag_for_loss(int loss, bool missed_mate) {
    if (loss >= BLUNDER_LOSS) return BLUNDER_NAG;
    if (loss >= MISTAKE_LOSS || missed_mate) return MISTAKE_NAG;
    if (loss >= INACCURACY_LOSS) return INACCURACY_NAG;
    return 0;
}

int capped_score(int score) {
    if (score > SCORE_CAP) return SCORE_CAP;
    if (score < -SCORE_CAP) return -SCORE_CAP;
    return score;
}

std::string eval_comment(const MoveJudgement& judgement) {
    if (judgement.mate) return "[%eval #" + std::to_string(judgement.mate_moves) + "]";
    return "[%eval " + pawns_text(judgement.score) + "]";
}

std::string set_up_game(const PgnGame& game) {
    const Variant* variant = variant_of_tag(game.tag("Variant"));
    if (variant == nullptr) return "the variant \"" + game.tag("Variant") + "\" is not played here";
    choose_variant(*variant);
    const std::string& fen = game.tag("FEN");
    if (fen.empty()) {
        game_board.setup_fen(START_FEN);
        return "";
    }
    if (!game_board.fen_is_playable(fen.c_str())) return "the FEN tag is not a position that can be played: " + fen;
    game_board.read_fen(fen.c_str());
    return "";
}

std::string play_game_moves(const PgnGame& game, std::vector<Move>& moves) {
    moves.clear();
    if (int(game.line.moves.size()) >= GAME_PLY_LIMIT - 1)
        return "the game is longer than " + std::to_string(GAME_PLY_LIMIT - 2) + " plies";
    for (const PgnMove& written : game.line.moves) {
        const Move move = move_of_text(written.text);
        if (move == NO_MOVE) {
            const std::string where = numbered(written.text, written.ply);
            for (size_t i = 0; i < moves.size(); i++) game_board.unmake_move();
            return "move " + where + " is not legal";
        }
        moves.push_back(move);
        game_board.make_move(move);
        game_board.hash_history[game_board.ply] = game_board.position_hash();
    }
    for (size_t i = 0; i < moves.size(); i++) game_board.unmake_move();
    return "";
}

GameOutcome annotate_game(PgnGame& game, const AnnotateOptions& options, const GameProgress& progress,
                          GameJudgement& judgement, std::string& fault) {
    judgement = GameJudgement{};
    fault = set_up_game(game);
    std::vector<Move> moves;
    if (fault.empty()) fault = play_game_moves(game, moves);
    if (!fault.empty()) return GAME_FAULT;

    bool knightmate_letters = false;
    if (knightmate)
        for (const PgnMove& written : game.line.moves)
            if (written.text[0] == 'M') knightmate_letters = true;

    // Every position of the game is searched, the one after the last move
    // too; the better line of a move is taken while the position before it
    // stands.
    const int count = int(moves.size());
    std::vector<PositionSearch> searches(count + 1);
    std::vector<PgnLine> better(count);
    for (int i = 0; i <= count; i++) {
        report_progress(progress, i, count);
        searches[i] = search_position(options);
        if (searches[i].stopped) {
            for (int k = 0; k < i; k++) game_board.unmake_move();
            return GAME_STOPPED;
        }
        if (i == count) break;
        if (searches[i].best != moves[i]) better[i] = better_line(searches[i], game.line.moves[i].ply, knightmate_letters);
        game_board.make_move(moves[i]);
        game_board.hash_history[game_board.ply] = game_board.position_hash();
    }
    for (int k = 0; k < count; k++) game_board.unmake_move();

    for (int i = 0; i < count; i++) {
        PgnMove& written = game.line.moves[i];
        const PositionSearch& before = searches[i];
        const bool had_mate = is_mate_score(before.score) && before.score > 0;
        const MoveJudgement j = judge(written.ply, before.score, had_mate, searches[i + 1], before.best == moves[i]);
        judgement.moves.push_back(j);
        SideSummary& side = judgement.sides[written.ply % 2];
        side.moves++;
        side.loss += j.loss;
        side.inaccuracies += j.nag == INACCURACY_NAG;
        side.mistakes += j.nag == MISTAKE_NAG;
        side.blunders += j.nag == BLUNDER_NAG;

        // The mark follows the move at once, before what the game had.
        if (j.nag != 0) {
            PgnItem nag;
            nag.kind = PgnItem::NAG;
            nag.nag = j.nag;
            written.after.insert(written.after.begin(), nag);
        }
        // A mate on the board needs no evaluation.
        if (!(j.game_over && j.mate)) add_comment(written.after, eval_comment(j));
        if (j.nag != 0 && !better[i].moves.empty()) {
            add_comment(written.after, std::string(mark_name(j.nag)) + " (" + pawns_text(j.loss) + " lost). Best was " +
                                           numbered(better[i].moves[0].text, written.ply) + ".");
            PgnItem better_variation;
            better_variation.kind = PgnItem::VARIATION;
            better_variation.variation.push_back(better[i]);
            written.after.push_back(std::move(better_variation));
        }
    }
    add_comment(count > 0 ? game.line.moves.back().after : game.line.before, summary_text(judgement));
    if (game.tag("Annotator").empty()) game.set_tag("Annotator", std::string("Ostrel ") + VERSION);
    return GAME_ANNOTATED;
}
