// The FEN reader.
//
// Only the placement is checked; everything after it is scanned letter by
// letter: the character after the placement is a separator, the next one
// the side letter ("b" alone means black), and every later K, Q, k, q sets
// a castling right while every later letter a to h names the file of the
// en passant pawn (on rank 5 with white to move, rank 4 with black to move).
// Clocks and other fields hold no such letters and are ignored.
#include <cstdio>

#include "position/position.h"

namespace {

bool is_fen_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The piece a placement letter names, or EMPTY for any other character.
// While Knightmate is on, M and m also name the king-stepping piece, as
// graphical interfaces write it.
int placement_piece(char c) {
    if (knightmate && c == 'M') return WHITE_KNIGHT;
    if (knightmate && c == 'm') return BLACK_KNIGHT;
    for (int piece = WHITE_KING; piece < PIECE_CODES; piece++)
        if (PIECE_LETTERS[piece] == c) return piece;
    return EMPTY;
}

bool pawn_on_edge_rank(int piece, int square) {
    return (piece == WHITE_PAWN || piece == BLACK_PAWN) &&
           (rank_of(square) == 0 || rank_of(square) == 7);
}

// Reads the placement from rank 8 down into board. Returns the character
// after the one that completes rank 1, or nullptr when the placement is
// malformed: an unknown character, a rank of more than eight squares, more
// than eight ranks, or a pawn on the first or last rank.
const char* read_placement(const char* p, uint8_t board[64]) {
    int rank = 7, file = 0;
    for (;; p++) {
        char c = *p;
        if (c == '/') {
            if (rank == 0) return nullptr;
            rank--;
            file = 0;
            continue;
        }
        if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8) return nullptr;
        } else {
            int piece = placement_piece(c);
            if (piece == EMPTY || file > 7) return nullptr;
            int square = file * 8 + rank;
            if (pawn_on_edge_rank(piece, square)) return nullptr;
            board[square] = uint8_t(piece);
            file++;
        }
        if (rank == 0 && file == 8) return p + 1;
    }
}

}  // namespace

bool setup_fen(const char* text) {
    if (read_fen(text)) return true;
    fputs("fen error\n\n", stdout);
    return false;
}

bool read_fen(const char* text) {
    while (is_fen_space(*text)) text++;

    // The placement is read into a scratch board first, so that a text the
    // reader refuses leaves the game exactly as it was.
    uint8_t board[64] = {};
    const char* p = read_placement(text, board);
    if (p == nullptr) return false;

    for (int s = 0; s < 64; s++) position.board[s] = board[s];
    position.castle_flags = 0;
    position.ep_square = 0;

    // p points at the separator; the side letter follows it.
    ply = 0;
    const char* rest = p;
    if (*p != '\0') {
        if (p[1] == 'b') ply = 1;
        rest = p[1] != '\0' ? p + 2 : p + 1;
    }
    position.irreversible_ply = uint8_t(ply);

    for (; *rest != '\0'; rest++) {
        char c = *rest;
        if (c == 'K') position.castle_flags |= CASTLE_WHITE_SHORT_RIGHT;
        if (c == 'Q') position.castle_flags |= CASTLE_WHITE_LONG_RIGHT;
        if (c == 'k') position.castle_flags |= CASTLE_BLACK_SHORT_RIGHT;
        if (c == 'q') position.castle_flags |= CASTLE_BLACK_LONG_RIGHT;
        if (c >= 'a' && c <= 'h') position.ep_square = uint8_t((c - 'a') * 8 + (ply == 0 ? 4 : 3));
    }

    reset_stacks();
    return true;
}
