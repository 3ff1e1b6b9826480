// The FEN reader.
//
// Only the placement is checked; everything after it is scanned letter by
// letter: the character after the placement is a separator, the next one
// the side letter ("b" alone means black), and every later K, Q, k, q sets
// a castling right while every later letter a to h names the file of the
// en passant pawn (on rank 5 with white to move, rank 4 with black to move).
// Clocks and other fields hold no such letters and are ignored. In Chess960
// the castling field after the side letter is read as a field of its own,
// its letters naming rooks (X-FEN and Shredder-FEN); the letters after it
// are read as before.
//
// The writer puts out what the reader takes in, plus the two clocks; in
// Chess960 its castling field is X-FEN, a rook's file where K or Q would
// name another rook.
//
// The strict checks read the same letters, but demand every field in its
// exact form, and possible positions.
#include <cstdio>
#include <cstring>
#include <string_view>

#include "position/position.h"

namespace {

// Castling letters by right: bit 1 << i of castle_flags is CASTLING_LETTERS[i].
constexpr char CASTLING_LETTERS[] = "KQkq";

bool is_fen_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// In Chess960 a right may also be named by its rook's file.
constexpr char CHESS960_CASTLING_LETTERS[] = "KQkqABCDEFGHabcdefgh";

// Chess960's castling field: each letter gives the right of a rook on its
// colour's home rank. K and Q (k and q) name the outermost rook on that
// side of the king, a file letter the rook on that file, whose side of the
// king tells which right it is. A letter without a king on the home rank
// or without such a rook gives nothing. Returns the end of the field.
const char* read_chess960_castling(const char* p, const uint8_t board[64], uint8_t& flags, uint8_t king[2],
                                   uint8_t rook[CASTLING_RIGHTS]) {
    for (; *p != '\0' && !is_fen_space(*p); p++) {
        const char c = *p;
        const bool white = c >= 'A' && c <= 'Z';
        const int colour = white ? 0 : 1, rank = home_rank(colour);
        const int own_king = white ? WHITE_KING : BLACK_KING, own_rook = white ? WHITE_ROOK : BLACK_ROOK;
        int king_file = -1;
        for (int file = 0; file < 8 && king_file < 0; file++)
            if (board[file * 8 + rank] == own_king) king_file = file;
        if (king_file < 0) continue;
        const char letter = white ? c : char(c - 'a' + 'A');
        int rook_file = -1;
        if (letter == 'K') {
            for (int file = 7; file > king_file && rook_file < 0; file--)
                if (board[file * 8 + rank] == own_rook) rook_file = file;
        } else if (letter == 'Q') {
            for (int file = 0; file < king_file && rook_file < 0; file++)
                if (board[file * 8 + rank] == own_rook) rook_file = file;
        } else if (letter >= 'A' && letter <= 'H' && letter - 'A' != king_file &&
                   board[(letter - 'A') * 8 + rank] == own_rook) {
            rook_file = letter - 'A';
        }
        if (rook_file < 0) continue;
        const int right = castling_right(colour, rook_file < king_file);
        flags |= uint8_t(1 << right);
        king[colour] = uint8_t(king_file * 8 + rank);
        rook[right] = uint8_t(rook_file * 8 + rank);
    }
    return p;
}

// The letter of a held right in Chess960: K, Q, k or q when its rook is
// the outermost one on its side of the king, else the rook's file.
char chess960_castling_letter(const Board& b, int right) {
    const int colour = right >> 1, rank = home_rank(colour);
    const int own_rook = colour == 0 ? WHITE_ROOK : BLACK_ROOK;
    const int rook_file = file_of(b.castling.rook[right]);
    const int step = is_long_castling_right(right) ? -1 : 1;
    bool outermost = true;
    for (int file = rook_file + step; file >= 0 && file < 8; file += step)
        if (b.position.board[file * 8 + rank] == own_rook) outermost = false;
    if (outermost) return CASTLING_LETTERS[right];
    return char((colour == 0 ? 'A' : 'a') + rook_file);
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
char* write_placement(const Board& b, char* out) {
    for (int rank = 7; rank >= 0; rank--) {
        int empty_run = 0;
        for (int file = 0; file < 8; file++) {
            const int piece = b.position.board[file * 8 + rank];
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
int en_passant_target(const Board& b) {
    const int pawn = b.position.ep_square;
    if (pawn == 0) return -1;
    if (b.side_to_move() == 0) return rank_of(pawn) == 4 ? pawn + 1 : -1;
    return rank_of(pawn) == 3 ? pawn - 1 : -1;
}

// Plies since the latest capture or pawn move. irreversible_ply holds the
// low 8 bits of that ply; one above the current ply (after `white` or
// `black` renumbered the plies) tells nothing, and the clock is then 0.
int half_move_clock(const Board& b) {
    const int clock = (b.ply - b.position.irreversible_ply) & 0xFF;
    return clock > b.ply ? 0 : clock;
}

// The end of a placement of exactly eight ranks split by single slashes,
// each of exactly eight squares, none of them empty; nullptr for any other.
const char* end_of_exact_placement(const char* p) {
    for (int rank = 7; rank >= 0; rank--) {
        int squares = 0;
        for (; *p != '/' && *p != '\0' && !is_fen_space(*p); p++) {
            if (*p >= '1' && *p <= '8')
                squares += *p - '0';
            else if (placement_piece(*p) != EMPTY)
                squares++;
            else
                return nullptr;
            if (squares > 8) return nullptr;
        }
        if (squares != 8) return nullptr;
        if (rank > 0 && *p++ != '/') return nullptr;
    }
    return p;
}

// The next field after p, blanks before it skipped; empty at the end.
std::string_view next_fen_field(const char*& p) {
    while (is_fen_space(*p)) p++;
    const char* start = p;
    while (*p != '\0' && !is_fen_space(*p)) p++;
    return {start, size_t(p - start)};
}

bool is_castling_field(std::string_view field) {
    if (field == "-") return true;
    if (field.empty() || field.size() > 4) return false;
    for (size_t i = 0; i < field.size(); i++) {
        if (std::strchr(chess960 ? CHESS960_CASTLING_LETTERS : CASTLING_LETTERS, field[i]) == nullptr) return false;
        if (field.find(field[i], i + 1) != std::string_view::npos) return false;
    }
    return true;
}

// The square behind a pawn that has just made a double step: on rank 6
// when white is to move, on rank 3 when black is.
bool is_en_passant_field(std::string_view field, bool white_to_move) {
    if (field == "-") return true;
    return field.size() == 2 && field[0] >= 'a' && field[0] <= 'h' && field[1] == (white_to_move ? '6' : '3');
}

bool is_count_field(std::string_view field) {
    if (field.empty() || field.size() > 9) return false;
    for (const char c : field)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

bool fen_is_well_formed(const char* text) {
    while (is_fen_space(*text)) text++;
    const char* p = end_of_exact_placement(text);
    if (p == nullptr || (*p != '\0' && !is_fen_space(*p))) return false;
    const std::string_view side = next_fen_field(p);
    if (side != "w" && side != "b") return false;
    std::string_view field = next_fen_field(p);
    if (field.empty()) return true;
    if (!is_castling_field(field)) return false;
    field = next_fen_field(p);
    if (field.empty()) return true;
    if (!is_en_passant_field(field, side == "w")) return false;
    for (int count = 0; count < 2; count++) {
        field = next_fen_field(p);
        if (field.empty()) return true;
        if (!is_count_field(field)) return false;
    }
    return next_fen_field(p).empty();
}

PositionFault Board::find_position_fault() {
    int royal_pieces[2] = {0, 0};
    for (int s = 0; s < 64; s++) {
        const int piece = position.board[s];
        if (piece == WHITE_KING) royal_pieces[0]++;
        if (piece == BLACK_KING) royal_pieces[1]++;
    }
    if (royal_pieces[0] != 1 || royal_pieces[1] != 1) return ROYAL_PIECES_NOT_ONE_EACH;
    for (int s = 0; s < 64; s++)
        if (pawn_on_edge_rank(position.board[s], s)) return PAWN_ON_EDGE_RANK;
    compute_attacks();
    return mover_in_check() ? SIDE_NOT_TO_MOVE_IN_CHECK : POSITION_POSSIBLE;
}

bool Board::fen_is_playable(const char* text) {
    if (!fen_is_well_formed(text)) return false;
    while (is_fen_space(*text)) text++;
    uint8_t board[64] = {};
    const char* p = read_placement(text, board);
    if (p == nullptr) return false;  // a pawn on rank 1 or 8
    const bool black_to_move = next_fen_field(p) == "b";

    // The board is tried in this Board and everything is put back:
    // what refresh_board_state derives follows from the board alone.
    const Position saved_position = position;
    const int saved_ply = ply;
    const AttackMaps saved_white = white_maps, saved_black = black_maps;
    AttackMaps* const saved_side = side_maps;
    AttackMaps* const saved_xside = xside_maps;
    std::memcpy(position.board, board, sizeof board);
    ply = black_to_move ? 1 : 0;
    refresh_board_state();
    const PositionFault fault = find_position_fault();
    position = saved_position;
    ply = saved_ply;
    refresh_board_state();
    white_maps = saved_white;
    black_maps = saved_black;
    side_maps = saved_side;
    xside_maps = saved_xside;
    return fault == POSITION_POSSIBLE;
}

void Board::write_fen(char* text) const {
    char* out = write_placement(*this, text);
    *out++ = ' ';
    *out++ = side_to_move() == 0 ? 'w' : 'b';
    *out++ = ' ';
    if (position.castle_flags == 0) *out++ = '-';
    for (int i = 0; i < 4; i++)
        if (position.castle_flags & (1 << i)) *out++ = chess960 ? chess960_castling_letter(*this, i) : CASTLING_LETTERS[i];
    *out++ = ' ';
    const int target = en_passant_target(*this);
    if (target < 0) {
        *out++ = '-';
    } else {
        *out++ = char('a' + file_of(target));
        *out++ = char('1' + rank_of(target));
    }
    snprintf(out, size_t(FEN_TEXT_SIZE - (out - text)), " %d %d", half_move_clock(*this), ply / 2 + 1);
}

bool Board::setup_fen(const char* text) {
    if (read_fen(text)) return true;
    fputs("fen error\n\n", stdout);
    return false;
}

bool Board::read_fen(const char* text) {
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

    if (chess960) {
        // The castling field is a field of its own: its file letters are
        // no en passant files.
        uint8_t king[2] = {E1, E8}, rook[CASTLING_RIGHTS] = {H1, A1, H8, A8};
        while (is_fen_space(*rest)) rest++;
        rest = read_chess960_castling(rest, board, position.castle_flags, king, rook);
        castling = castling_squares(king, rook, true);
    } else {
        castling = NORMAL_CASTLING;
    }
    for (; *rest != '\0'; rest++) {
        char c = *rest;
        for (int i = 0; i < 4 && !chess960; i++)
            if (c == CASTLING_LETTERS[i]) position.castle_flags |= uint8_t(1 << i);
        if (c >= 'a' && c <= 'h') position.ep_square = uint8_t((c - 'a') * 8 + (ply == 0 ? 4 : 3));
    }

    refresh_board_state();
    reset_stacks();
    return true;
}
