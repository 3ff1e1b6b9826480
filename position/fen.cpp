// The FEN reader.
//
// Only the placement is checked; everything after it is scanned letter by
// letter: the character after the placement is a separator, the next one
// the side letter ("b" alone means black), and every later K, Q, k, q sets
// a castling right while every later letter a to h names the file of the
// en passant pawn (on rank 5 with white to move, rank 4 with black to move).
// Clocks and other fields hold no such letters and are ignored.
//
// The writer puts out what the reader takes in, plus the two clocks.
#include <cstdio>

#include "position/position.h"

namespace {

// Castling letters by right: bit 1 << i of castle_flags is CASTLING_LETTERS[i].
constexpr char CASTLING_LETTERS[] = "KQkq";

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

// Writes the placement from rank 8 down; returns the end of what it wrote.
char* write_placement(char* out) {
    for (int rank = 7; rank >= 0; rank--) {
        int empty_run = 0;
        for (int file = 0; file < 8; file++) {
            const int piece = position.board[file * 8 + rank];
            if (piece == EMPTY) {
                empty_run++;
                continue;
            }
            if (empty_run > 0) *out++ = char('0' + empty_run);
            empty_run = 0;
            *out++ = PIECE_LETTERS[piece];
        }
        if (empty_run > 0) *out++ = char('0' + empty_run);
        if (rank > 0) *out++ = '/';
    }
    return out;
}

// The square an en passant capture moves to, or -1. The reader puts the
// pawn on rank 5 with white to move and on rank 4 with black to move, and
// so does a double step; an ep_square on the other rank (`white` and `black`
// change the side to move alone) cannot be written so that it reads back.
int en_passant_target() {
    const int pawn = position.ep_square;
    if (pawn == 0) return -1;
    if (side_to_move() == 0) return rank_of(pawn) == 4 ? pawn + 1 : -1;
    return rank_of(pawn) == 3 ? pawn - 1 : -1;
}

// Plies since the latest capture or pawn move. irreversible_ply holds the
// low 8 bits of that ply; one above the current ply (after `white` or
// `black` renumbered the plies) tells nothing, and the clock is then 0.
int half_move_clock() {
    const int clock = (ply - position.irreversible_ply) & 0xFF;
    return clock > ply ? 0 : clock;
}

}  // namespace

void write_fen(char* text) {
    char* out = write_placement(text);
    *out++ = ' ';
    *out++ = side_to_move() == 0 ? 'w' : 'b';
    *out++ = ' ';
    if (position.castle_flags == 0) *out++ = '-';
    for (int i = 0; i < 4; i++)
        if (position.castle_flags & (1 << i)) *out++ = CASTLING_LETTERS[i];
    *out++ = ' ';
    const int target = en_passant_target();
    if (target < 0) {
        *out++ = '-';
    } else {
        *out++ = char('a' + file_of(target));
        *out++ = char('1' + rank_of(target));
    }
    snprintf(out, size_t(FEN_TEXT_SIZE - (out - text)), " %d %d", half_move_clock(), ply / 2 + 1);
}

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
        for (int i = 0; i < 4; i++)
            if (c == CASTLING_LETTERS[i]) position.castle_flags |= uint8_t(1 << i);
        if (c >= 'a' && c <= 'h') position.ep_square = uint8_t((c - 'a') * 8 + (ply == 0 ? 4 : 3));
    }

    refresh_board_state();
    reset_stacks();
    return true;
}
