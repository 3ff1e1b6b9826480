// Games in PGN: the reader, the record it fills and the writer.
//
// The reader takes a whole file: tag pairs, then movetext of move numbers,
// moves, NAGs ("$6", and the suffixes "!", "?", "!!", "??", "!?", "?!",
// which it reads as $1 to $6), comments ("{...}" and ";..." to the end of
// the line), recursive variations and the result. Lines that start with
// "%" are escape lines and are skipped. It knows no chess: a move is kept
// as the text it was written in, and its ply is counted from the game's
// FEN tag and the lines' structure, so that the writer numbers it. The
// moves are checked by whoever plays them (shell/annotate.h).
//
// A game whose text breaks the syntax is reported with the line of the
// fault and skipped up to the next tag section; the games around it are
// read.
//
// Writing a game read gives the same tags, moves, NAGs, comments and
// variations in the same order; only the layout (spaces, line breaks, move
// numbers, suffixes written as NAGs) may change.
#pragma once

#include <string>
#include <vector>

struct PgnLine;

// What follows a move (or opens a line, before its first move): a NAG, a
// comment, or a variation that replaces the move.
struct PgnItem {
    enum Kind { NAG, COMMENT, VARIATION };
    Kind kind = COMMENT;
    int nag = 0;                     // NAG: 0..255
    std::string text;                // COMMENT: the text between the braces, or after the ';'
    bool to_line_end = false;        // COMMENT: written as ";..." to the end of the line
    std::vector<PgnLine> variation;  // VARIATION: exactly one line
};

struct PgnMove {
    std::string text;            // as written, without its suffix ("Nbd7", "exd8=Q+", "O-O-O#", "e2e4")
    int ply = 0;                 // plies from the standard start: ply / 2 + 1 is its move number, odd for Black
    std::vector<PgnItem> after;  // in the order they came
};

struct PgnLine {
    std::vector<PgnItem> before;  // comments (and NAGs) before the first move
    std::vector<PgnMove> moves;
};

struct PgnTag {
    std::string name, value;
};

struct PgnGame {
    std::vector<PgnTag> tags;
    PgnLine line;             // the moves of the game
    std::string result = "*"; // "1-0", "0-1", "1/2-1/2" or "*"
    int first_line = 0;       // the file's line the game begins on, from 1
    // The value of the tag, "" when the game has none.
    const std::string& tag(const std::string& name) const;
    void set_tag(const std::string& name, const std::string& value);
};

// A fault of the syntax: the file's line (from 1) and what was wrong.
struct PgnError {
    int line = 0;
    std::string message;
};

struct PgnFile {
    std::vector<PgnGame> games;
    std::vector<PgnError> errors;  // one per game skipped, in the file's order
};

// Reads every game of the text.
PgnFile read_pgn(const std::string& text);

// The game as PGN: the tags, an empty line, the movetext in lines of at
// most PGN_LINE_WIDTH characters (a longer comment stands on a line of its
// own), the result and an empty line.
constexpr int PGN_LINE_WIDTH = 79;
std::string write_pgn(const PgnGame& game);

// The ply of the first move of a game that starts from fen ("" for the
// start position): 2 * (move number - 1), plus 1 with Black to move.
int first_ply_of_fen(const std::string& fen);
