// Reading a typed move.
//
// The text is read into a pattern of up to six one-character fields, which
// is then matched against the legal moves of the position; syntax alone
// never decides. "Nbd7" sets piece N, origin file b, destination d7;
// "exd5" origin file e, destination d5; "e8=Q" destination e8, promotion Q.
#include <cctype>
#include <cstring>

#include "moves/move.h"

namespace {

struct Pattern {
    char piece = 0;  // "KQRBNP"
    char from_file = 0, from_rank = 0;
    char to_file = 0, to_rank = 0;
    char promotion = 0;  // "QRBNqrbn"
    char castling = 0;   // Chess960: 'S' for O-O, 'L' for O-O-O

    bool empty() const {
        return !piece && !from_file && !from_rank && !to_file && !to_rank && !promotion && !castling;
    }
};

// Consumes one character of set; returns it, or 0 when the next character is
// not in the set (the terminating NUL never is).
char take(const char*& p, const char* set) {
    if (*p == '\0' || std::strchr(set, *p) == nullptr) return 0;
    return *p++;
}

bool starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Reads the pattern and returns the characters consumed.
int read_pattern(const char* text, Pattern& pattern) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) p++;

    // In Chess960 the king may start on any file, and castling is named
    // by its side alone.
    if (starts_with(p, "o-o-o") || starts_with(p, "O-O-O") || starts_with(p, "0-0-0")) {
        if (chess960)
            pattern.castling = 'L';
        else
            pattern.piece = 'K', pattern.from_file = 'e', pattern.to_file = 'c';
        p += 5;
    } else if (starts_with(p, "o-o") || starts_with(p, "O-O") || starts_with(p, "0-0")) {
        if (chess960)
            pattern.castling = 'S';
        else
            pattern.piece = 'K', pattern.from_file = 'e', pattern.to_file = 'g';
        p += 3;
    } else {
        pattern.piece = take(p, "KQRBNP");
        char file = take(p, "abcdefgh");
        char rank = take(p, "12345678");
        take(p, "-x");
        char second_file = take(p, "abcdefgh");
        if (second_file) {
            pattern.from_file = file, pattern.from_rank = rank, pattern.to_file = second_file;
        } else {
            pattern.to_file = file, pattern.to_rank = rank;
        }
        if (char second_rank = take(p, "12345678")) pattern.to_rank = second_rank;
        take(p, "=");
        // Under Knightmate, interfaces write the king-stepping piece as M.
        pattern.promotion = take(p, knightmate ? "QRBNMqrbnm" : "QRBNqrbn");
        if (pattern.promotion == 'M' || pattern.promotion == 'm') pattern.promotion = 'N';
    }
    while (take(p, "+#!?")) {
    }
    return int(p - text);
}

// Whether a coordinate pattern names the Chess960 castling move: from the
// king's square to its own rook's, or to the king's target where that is
// no king step (two files or more away).
bool names_chess960_castling(const Board& board, const Pattern& pattern, Move move) {
    const int from = move_from(move);
    if (!pattern.from_file || !pattern.from_rank || !pattern.to_file || !pattern.to_rank || pattern.promotion)
        return false;
    if (pattern.piece && pattern.piece != 'K') return false;
    if (pattern.from_file != 'a' + file_of(from) || pattern.from_rank != '1' + rank_of(from)) return false;
    const int square = (pattern.to_file - 'a') * 8 + (pattern.to_rank - '1');
    if (square == board.castling.rook[right_of_castling(move)]) return true;
    const int files = file_of(move_to(move)) - file_of(from);
    return square == move_to(move) && (files >= 2 || files <= -2);
}

// In Chess960, O-O and O-O-O name castling by its side alone, and
// coordinates name it as names_chess960_castling says; no other pattern
// names a castling move there, and those name nothing else.
bool matches_chess960_castling(const Board& board, const Pattern& pattern, Move move) {
    if (pattern.castling)
        return pattern.castling == (is_long_castling_right(right_of_castling(move)) ? 'L' : 'S');
    return names_chess960_castling(board, pattern, move);
}

bool matches(Board& board, const Pattern& pattern, Move move) {
    const bool chess960_castling = chess960 && is_castling(move);
    if (pattern.castling || chess960_castling)
        return chess960_castling && matches_chess960_castling(board, pattern, move) && !is_illegal(board, move);
    const int from = move_from(move), to = move_to(move);
    if (pattern.piece && pattern.piece != piece_letter(board.position.board[from])) return false;
    if (pattern.from_file && pattern.from_file != 'a' + file_of(from)) return false;
    if (pattern.from_rank && pattern.from_rank != '1' + rank_of(from)) return false;
    if (pattern.to_file && pattern.to_file != 'a' + file_of(to)) return false;
    if (pattern.to_rank && pattern.to_rank != '1' + rank_of(to)) return false;
    if (pattern.promotion &&
        std::toupper(static_cast<unsigned char>(pattern.promotion)) != PROMOTION_LETTERS[move_promotion(move)])
        return false;
    return !is_illegal(board, move);
}

}  // namespace

Move parse_move(Board& board, MoveStack& moves, const char* text, int* consumed) {
    Pattern pattern;
    *consumed = read_pattern(text, pattern);
    if (pattern.empty()) return NO_MOVE;

    const int base = moves.move_top;
    board.compute_attacks();
    generate_moves(board, moves, 0);

    // Without a piece letter a pawn move wins over piece moves; two matches
    // of the deciding kind make the text ambiguous.
    Move pawn_match = NO_MOVE, piece_match = NO_MOVE;
    int pawn_matches = 0, piece_matches = 0;
    while (moves.move_top > base) {
        const Move move = moves.move_stack[--moves.move_top].move;
        if (!matches(board, pattern, move)) continue;
        const int piece = board.position.board[move_from(move)];
        if (!pattern.piece && (piece == WHITE_PAWN || piece == BLACK_PAWN)) {
            pawn_match = move;
            pawn_matches++;
        } else {
            piece_match = move;
            piece_matches++;
        }
    }
    moves.move_top = base;

    if (pawn_matches > 0) return pawn_matches == 1 ? pawn_match : NO_MOVE;
    return piece_matches == 1 ? piece_match : NO_MOVE;
}
