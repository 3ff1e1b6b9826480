// Annotating games: the marks of a game whose blunder and missed mate are
// planted, the thresholds, the evaluation comments, a game whose move is
// not legal, and the graph.
#include <gtest/gtest.h>

#include <string>

#include "shell/annotate.h"
#include "test_support.h"

namespace {

// Légal's trap with Black's queen-winning blunder and White's miss of the
// mate in one (8. Nd5#) that follows it.
constexpr char PLANTED[] =
    "[Event \"planted\"]\n[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n"
    "1. e4 e5 2. Nf3 Nc6 3. Bc4 d6 4. Nc3 Bg4 5. h3 Bh5 6. Nxe5 {the trap} Bxd1 7. Bxf7+ Ke7 8. Nxd1 *\n";

// Parses the text, annotates its first game and returns a copy with the marks and comments in it;
// the verdicts, the outcome and the fault text come back through the references. The text should
// hold exactly one game.
PgnGame annotated(const char* text, int depth, GameJudgement& judgement, GameOutcome& outcome, std::string& fault) {
    reset_engine();
    PgnFile file = read_pgn(text);
    EXPECT_EQ(file.games.size(), 1u);
    AnnotateOptions options;
    options.depth = depth;
    outcome = annotate_game(file.games[0], options, GameProgress{}, judgement, fault);
    // Whatever variant the game's tags asked for, the caller goes on under the normal one.
    choose_variant(NORMAL_VARIANT);
    return file.games[0];
}

// The items the annotation left after a move of the main line, as text.
std::string after_text(const PgnMove& move) {
    // Each item ends in a space, so a mark, a comment and a better line read as "$4 {text}
    // (Nd5#...) ". Items of other kinds are skipped.
    std::string text;
    for (const PgnItem& item : move.after) {
        if (item.kind == PgnItem::NAG) text += std::string(1, '$').append(std::to_string(item.nag)) + " ";
        if (item.kind == PgnItem::COMMENT) text += "{" + item.text + "} ";
        // Only the first move of the better line is shown, so expectations do not hang on how the
        // search continues it. The dots are added even when the line has one move.
        if (item.kind == PgnItem::VARIATION) text += "(" + item.variation[0].moves[0].text + "...) ";
    }
    return text;
}

}  // namespace

TEST(Annotate, ThresholdsAndComments) {
    struct Case {
        int loss;
        bool missed_mate;
        int nag;
    };
    // Both sides of each threshold: 59 gives no mark and 60 does, then 149 and 150, 299 and 300. A
    // missed mate counts as a mistake even at loss 0, but does not soften a loss of 400, which
    // stays a blunder.
    const Case cases[] = {{0, false, 0},        {59, false, 0},        {60, false, INACCURACY_NAG},
                          {149, false, 6},      {150, false, MISTAKE_NAG}, {299, false, 2},
                          {300, false, BLUNDER_NAG}, {2000, false, 4}, {0, true, MISTAKE_NAG},
                          {400, true, BLUNDER_NAG}};
    for (const Case& c : cases) EXPECT_EQ(nag_for_loss(c.loss, c.missed_mate), c.nag) << c.loss;
    // Mate scores of either sign are cut to the cap; ordinary scores such as -340 pass unchanged.
    EXPECT_EQ(capped_score(MATE_SCORE), SCORE_CAP);
    EXPECT_EQ(capped_score(-MATE_SCORE + 5), -SCORE_CAP);
    EXPECT_EQ(capped_score(-340), -340);

    MoveJudgement j;
    j.score = 34;
    EXPECT_EQ(eval_comment(j), "[%eval 0.34]");
    // Scores are in hundredths. In -5 the whole part is 0, so the minus sign has to be written
    // separately or it would be lost.
    j.score = -5;
    EXPECT_EQ(eval_comment(j), "[%eval -0.05]");
    j.score = -1234;
    EXPECT_EQ(eval_comment(j), "[%eval -12.34]");
    // The score still holds -1234, so this also shows that a mate takes the place of the number.
    j.mate = true;
    j.mate_moves = 3;
    EXPECT_EQ(eval_comment(j), "[%eval #3]");
    j.mate_moves = -2;
    EXPECT_EQ(eval_comment(j), "[%eval #-2]");
}

TEST(Annotate, PlantedBlunderAndMissedMate) {
    GameJudgement judgement;
    GameOutcome outcome;
    std::string fault;
    const PgnGame game = annotated(PLANTED, 5, judgement, outcome, fault);
    ASSERT_EQ(outcome, GAME_ANNOTATED) << fault;
    // Stops the test here if the count is off, because the indexes below run up to 14.
    ASSERT_EQ(judgement.moves.size(), 15u);
    // White's move n is at index 2(n - 1) and Black's reply one further, so 6... is 2 * 5 + 1 =
    // 11.
    const PgnMove& blunder = game.line.moves[11];  // 6... Bxd1
    const PgnMove& check = game.line.moves[12];    // 7. Bxf7+
    const PgnMove& forced = game.line.moves[13];   // 7... Ke7, the only move
    const PgnMove& miss = game.line.moves[14];     // 8. Nxd1
    EXPECT_EQ(blunder.text, "Bxd1");
    // The blunder lets White mate in two; the mark comes first, the game's
    // own comment stays on the move before.
    EXPECT_EQ(after_text(game.line.moves[10]).rfind("{the trap} {[%eval ", 0), 0u) << after_text(game.line.moves[10]);
    EXPECT_EQ(judgement.moves[11].nag, BLUNDER_NAG);
    // rfind with start 0 can match only at the front, which makes it a prefix test. What follows
    // "Blunder (" depends on the search and is left open.
    EXPECT_EQ(after_text(blunder).rfind("$4 {[%eval #2]} {Blunder (", 0), 0u) << after_text(blunder);
    EXPECT_NE(after_text(blunder).find("Best was 6... "), std::string::npos);
    // White has played one move of the mate in two, so one is left. Black's reply does not change
    // that count, and the sign stays positive for White whoever is to move.
    EXPECT_EQ(after_text(check).rfind("{[%eval #1]}", 0), 0u) << after_text(check);
    EXPECT_EQ(after_text(forced).rfind("{[%eval #1]}", 0), 0u) << after_text(forced);
    // A forced move has no better alternative to lose against, so it gets no mark although mate
    // follows.
    EXPECT_EQ(judgement.moves[13].nag, 0);
    // The mate in one missed: a blunder, with the mate as the better line.
    EXPECT_EQ(judgement.moves[14].nag, BLUNDER_NAG);
    // Pins the order on the last move: the advice, the better line, then the summary of the whole
    // game.
    EXPECT_NE(after_text(miss).find("Best was 8. Nd5#.} (Nd5#...) {Ostrel: White 8 moves analysed"),
              std::string::npos)
        << after_text(miss);
    EXPECT_EQ(judgement.sides[0].moves, 8);
    EXPECT_EQ(judgement.sides[1].moves, 7);
    // Only lower bounds, as the search may mark other moves as well.
    EXPECT_GE(judgement.sides[0].blunders, 1);
    EXPECT_GE(judgement.sides[1].blunders, 1);
    EXPECT_EQ(game.tag("Annotator"), std::string("Ostrel ") + VERSION);
    // Nothing of the game's own text is changed.
    for (size_t i = 0; i < game.line.moves.size(); i++) EXPECT_EQ(game.line.moves[i].ply, int(i));
}

TEST(Annotate, AMateOnTheBoardAndAStalemate) {
    GameJudgement judgement;
    GameOutcome outcome;
    std::string fault;
    const PgnGame mate = annotated("1. f3 e5 2. g4 Qh4# 0-1", 3, judgement, outcome, fault);
    ASSERT_EQ(outcome, GAME_ANNOTATED) << fault;
    EXPECT_EQ(judgement.moves[2].nag, BLUNDER_NAG);  // 2. g4 allows the mate
    EXPECT_TRUE(judgement.moves[3].game_over);
    // The mating move carries neither a mark nor an evaluation, so the summary comes first.
    EXPECT_EQ(after_text(mate.line.moves[3]).rfind("{Ostrel: ", 0), 0u) << after_text(mate.line.moves[3]);

    // Qf7 takes g7, g8 and h7 from the lone king without giving check. The judgement is passed in
    // again, so the checks on moves[0] also need the first game's entries to be gone.
    const PgnGame stalemate = annotated("[FEN \"7k/8/6Q1/8/8/8/8/K7 w - - 0 1\"]\n\n1. Qf7 1/2-1/2", 3, judgement,
                                        outcome, fault);
    ASSERT_EQ(outcome, GAME_ANNOTATED) << fault;
    EXPECT_TRUE(judgement.moves[0].game_over);
    EXPECT_EQ(judgement.moves[0].score, 0);
    EXPECT_EQ(judgement.moves[0].nag, BLUNDER_NAG);
    // Unlike the mate, the stalemate is given an evaluation, and throwing away a won game earns
    // the blunder mark.
    EXPECT_EQ(after_text(stalemate.line.moves[0]).rfind("$4 {[%eval 0.00]}", 0), 0u);
}

TEST(Annotate, FaultsLeaveTheGameUnchanged) {
    struct Case {
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"1. e4 e5 2. Ke3 Nc6 *", "move 2. Ke3 is not legal"},
        {"1. e4 e5 2. Nf3 N6 *", "move 2... N6 is not legal"},
        {"1. e4 e5 2. Nf3 Nc6 3. Nc3 Nf6 4. Ng5 Nb4 5. Nb5 *", ""},
        {"[Variant \"crazyhouse\"]\n\n1. e4 *", "the variant \"crazyhouse\" is not played here"},
        {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *",
         "the FEN tag is not a position that can be played: 8/8/8/8/8/8/8/8 w - - 0 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameJudgement judgement;
        GameOutcome outcome;
        std::string fault;
        // The game is read and written once before annotating, so two outputs of write_pgn are
        // compared and the layout of the literal does not matter.
        const std::string before = write_pgn(read_pgn(c.text).games[0]);
        const PgnGame game = annotated(c.text, 1, judgement, outcome, fault);
        EXPECT_EQ(fault, c.fault);
        // A case without a fault text is a legal game, which annotation is expected to change, so
        // its text is not compared.
        if (c.fault[0] != '\0') {
            EXPECT_EQ(outcome, GAME_FAULT);
            EXPECT_EQ(write_pgn(game), before);
        }
    }
}

// A Chess960 game as the console's pgn writes it: castling from its start.
TEST(Annotate, Chess960FromItsVariantTag) {
    GameJudgement judgement;
    GameOutcome outcome;
    std::string fault;
    // The king starts on g1 with rooks on b1 and h1. O-O leaves it there and brings the rook to
    // f1; Black's O-O-O takes the king from g8 to c8 and the rook from b8 to d8.
    const PgnGame game = annotated(
        "[SetUp \"1\"]\n[FEN \"1r4kr/pppppppp/8/8/8/8/PPPPPPPP/1R4KR w KQkq - 0 1\"]\n[Variant \"Chess960\"]\n\n"
        "1. O-O O-O-O *",
        1, judgement, outcome, fault);
    ASSERT_EQ(outcome, GAME_ANNOTATED) << fault;
    EXPECT_EQ(judgement.moves.size(), 2u);
    const std::string text = write_pgn(game);
    // The space after O-O keeps this from matching O-O-O.
    EXPECT_NE(text.find("1. O-O "), std::string::npos) << text;
    EXPECT_NE(text.find("O-O-O"), std::string::npos) << text;
    reset_engine();
}

TEST(Annotate, KnightmateFromItsVariantTag) {
    GameJudgement judgement;
    GameOutcome outcome;
    std::string fault;
    // The royal piece jumps (Kf3), M steps like a king.
    const PgnGame game = annotated("[Variant \"knightmate\"]\n\n1. g3 c6 2. Kf3 Kc7 3. d4 Ke6 4. Mg2 *", 2, judgement,
                                   outcome, fault);
    ASSERT_EQ(outcome, GAME_ANNOTATED) << fault;
    EXPECT_EQ(judgement.moves.size(), 7u);
    // Better lines are written in the game's letters: M, never N.
    const std::string text = write_pgn(game);
    // The first capital N may only be the one that begins "Nothing"; a move written with N before
    // it gives a smaller position. If the text has neither, both searches return npos and agree.
    EXPECT_EQ(text.find("N"), text.find("Nothing"));
}

TEST(Annotate, GraphShowsEveryMarkAndEscapesTheNames) {
    GameJudgement judgement;
    GameOutcome outcome;
    std::string fault;
    std::string text = PLANTED;
    // The quotes are part of the match, so the three characters replaced are the whole value of
    // the White tag.
    text.replace(text.find("\"A\""), 3, "\"<A & B>\"");
    const PgnGame game = annotated(text.c_str(), 5, judgement, outcome, fault);
    ASSERT_EQ(outcome, GAME_ANNOTATED) << fault;
    const std::string svg = graph_svg(game, judgement);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("&lt;A &amp; B&gt; - B"), std::string::npos);
    int marks = 0;
    for (const MoveJudgement& j : judgement.moves) marks += j.nag != 0;
    int dots = 0;
    // Every marked move should have one title element, so using that tag elsewhere in the picture
    // would upset the count.
    for (size_t at = svg.find("<title>"); at != std::string::npos; at = svg.find("<title>", at + 1)) dots++;
    EXPECT_EQ(dots, marks);
    EXPECT_NE(svg.find("<title>6... Bxd1: blunder"), std::string::npos);
    EXPECT_NE(svg.find("<polyline"), std::string::npos);
}
