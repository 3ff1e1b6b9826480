// The legality test and the two move printers.
#include <cstdio>

#include "moves/move.h"

int is_illegal(Board& board, Move move) {
    board.make_move(move);
    board.compute_attacks();
    board.unmake_move();
    return board.mover_in_check() ? 1 : 0;
}

bool is_legal_move(Board& board, MoveStack& moves, Move move) {
    const int base = moves.move_top;
    board.compute_attacks();
    generate_moves(board, moves, 0);
    bool generated = false;
    for (int i = base; i < moves.move_top; i++) generated |= moves.move_stack[i].move == move;
    moves.move_top = base;
    return generated && !is_illegal(board, move);
}

void print_square(int square) {
    putchar('a' + file_of(square));
    putchar('1' + rank_of(square));
}

namespace {

bool is_pawn(int piece) { return piece == WHITE_PAWN || piece == BLACK_PAWN; }
bool on_edge_rank(int square) { return rank_of(square) == 0 || rank_of(square) == 7; }

constexpr int KNIGHT_SELECTOR = 3;
constexpr char UCI_PROMOTION_LETTERS[] = "qrbn";

// The letter of the promoted piece. GUIs call Knightmate's king-stepping
// piece M, so a GUI is given that letter for it.
char promotion_letter(Move move, bool for_gui) {
    const bool gui_knightmate_letter = for_gui && knightmate && move_promotion(move) == KNIGHT_SELECTOR;
    return gui_knightmate_letter ? 'M' : PROMOTION_LETTERS[move_promotion(move)];
}

void put_square(char*& out, int square) {
    *out++ = char('a' + file_of(square));
    *out++ = char('1' + rank_of(square));
}

// Writes what tells the move's piece apart from others of the same code that
// can legally reach the same square: nothing, the file, the rank, or both.
void put_disambiguation(Board& board, MoveStack& moves, char*& out, Move move) {
    const uint8_t* pieces = board.position.board;
    const int from = move_from(move), to = move_to(move);
    int ranks = 0;  // 2 for a rival on the same rank, 1 for any other rival
    int files = 0;  // 1 when a rival stands on the same file
    const int base = moves.move_top;
    board.compute_attacks();
    generate_moves(board, moves, 0);
    while (moves.move_top > base) {
        const Move rival = moves.move_stack[--moves.move_top].move;
        const int rival_from = move_from(rival);
        if (move_to(rival) != to || rival == move || pieces[rival_from] != pieces[from] || is_illegal(board, rival))
            continue;
        ranks |= rank_of(rival_from) == rank_of(from) ? 2 : 1;
        if (file_of(rival_from) == file_of(from)) files = 1;
    }
    if (ranks != files) *out++ = char('a' + file_of(from));
    if (files) *out++ = char('1' + rank_of(from));
}

// "+" when the move gives check and the opponent can answer, "#" when it
// cannot; nothing when the move gives no check.
void put_check_mark(Board& board, MoveStack& moves, char*& out, Move move) {
    board.make_move(move);
    board.compute_attacks();
    if (board.side_in_check()) *out++ = has_legal_move(board, moves) ? '+' : '#';
    board.unmake_move();
}

}  // namespace

bool has_legal_move(Board& board, MoveStack& moves) {
    bool found = false;
    const int base = moves.move_top;
    generate_moves(board, moves, 0);
    while (moves.move_top > base && !found) found = !is_illegal(board, moves.move_stack[--moves.move_top].move);
    moves.move_top = base;
    return found;
}

// The move promotes: a pawn's move to its last rank with a selector.
bool is_promotion(const Board& board, Move move) {
    const int piece = board.position.board[move_from(move)], to = move_to(move);
    return move >= SPECIAL_FLAG &&
           ((piece == WHITE_PAWN && rank_of(to) == 7) || (piece == BLACK_PAWN && rank_of(to) == 0));
}

namespace {

// Standard notation's name of a castling move by its side.
const char* castling_name(Move move) { return is_long_castling_right(right_of_castling(move)) ? "O-O-O" : "O-O"; }

}  // namespace

int uci_destination(const Board& board, Move move) {
    return chess960 && is_castling(move) ? board.castling.rook[right_of_castling(move)] : move_to(move);
}

void print_move(const Board& board, Move move, MoveNotation notation) {
    if (chess960 && is_castling(move)) {
        fputs(castling_name(move), stdout);
        return;
    }
    print_square(move_from(move));
    print_square(move_to(move));
    if (!is_promotion(board, move)) return;
    putchar('=');
    putchar(promotion_letter(move, notation == GUI_NOTATION));
}

void write_uci_move(const Board& board, Move move, char* text) {
    const int from = move_from(move), to = uci_destination(board, move);
    char* out = text;
    *out++ = char('a' + file_of(from));
    *out++ = char('1' + rank_of(from));
    *out++ = char('a' + file_of(to));
    *out++ = char('1' + rank_of(to));
    if (is_promotion(board, move)) {
        const int selector = move_promotion(move);
        *out++ = knightmate && selector == KNIGHT_SELECTOR ? 'm' : UCI_PROMOTION_LETTERS[selector];
    }
    *out = '\0';
}

void print_uci_move(const Board& board, Move move) {
    char text[UCI_MOVE_TEXT_SIZE];
    write_uci_move(board, move, text);
    fputs(text, stdout);
}

void write_san(Board& board, MoveStack& moves, Move move, char* text) {
    const uint8_t* pieces = board.position.board;
    const int from = move_from(move), to = move_to(move);
    char* out = text;
    if (is_castling(move)) {
        for (const char* p = castling_name(move); *p; p++) *out++ = *p;
    } else if (is_pawn(pieces[from])) {
        if (file_of(from) != file_of(to)) {
            *out++ = char('a' + file_of(from));
            *out++ = 'x';
        }
        put_square(out, to);
        if (move >= SPECIAL_FLAG && on_edge_rank(to)) {
            *out++ = '=';
            *out++ = promotion_letter(move, false);
        }
    } else {
        *out++ = piece_letter(pieces[from]);
        put_disambiguation(board, moves, out, move);
        if (pieces[to] != EMPTY) *out++ = 'x';
        put_square(out, to);
    }
    put_check_mark(board, moves, out, move);
    *out = '\0';
}

void print_san(Board& board, MoveStack& moves, Move move) {
    char text[SAN_TEXT_SIZE];
    write_san(board, moves, move, text);
    fputs(text, stdout);
}
