// `position startpos|fen FEN [moves ...]`: the GUI's position, checked as a
// whole before it replaces the last good one.
#include <cstdio>
#include <cstring>

#include "shell/game.h"
#include "shell/uci.h"

namespace {

bool is_file(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank(char c) { return c >= '1' && c <= '8'; }

// A FEN of the longest placement (71 characters) with every field is under
// 100 characters.
constexpr int FEN_TEXT_SIZE = 256;

// A position as the GUI set it up: a FEN and the moves played from it.
struct UciPosition {
    char fen[FEN_TEXT_SIZE];
    Move moves[GAME_PLY_LIMIT];
    int move_count;
};
UciPosition last_good;  // what restore_uci_position sets up
UciPosition incoming;   // the `position` being read

// Castling rights whose king and rook are not both on their squares are
// dropped: the generator trusts the rights, and a GUI would take the
// castling it made then for an illegal move.
void drop_impossible_castling() {
    const Board& b = game_board;
    for (int right = 0; right < CASTLING_RIGHTS; right++) {
        const int colour = right >> 1;
        const bool king_home = b.position.board[b.castling.king[colour]] == (colour == 0 ? WHITE_KING : BLACK_KING);
        const bool rook_home = b.position.board[b.castling.rook[right]] == (colour == 0 ? WHITE_ROOK : BLACK_ROOK);
        if (!king_home || !rook_home) game_board.position.castle_flags &= uint8_t(~(1 << right));
    }
}

// Why the current position cannot be played from, or nullptr: each side
// needs exactly one king-coded piece, and the side not to move must not be
// in check.
const char* position_fault() {
    int kings[2] = {0, 0};
    for (const uint8_t piece : game_board.position.board) {
        if (piece == WHITE_KING) kings[0]++;
        if (piece == BLACK_KING) kings[1]++;
    }
    if (kings[0] != 1 || kings[1] != 1) return "each side needs one king";
    game_board.compute_attacks();
    if (game_board.mover_in_check()) return "the side not to move is in check";
    return nullptr;
}

// Sets up the FEN of p; returns why it cannot, or nullptr.
const char* set_up(const UciPosition& p) {
    if (!fen_is_well_formed(p.fen) || !game_board.read_fen(p.fen)) return "the FEN cannot be read";
    drop_impossible_castling();
    return position_fault();
}

void play(Move move) {
    game_board.make_move(move);
    game_board.hash_history[game_board.ply] = game_board.position_hash();
}

bool only_of(std::string_view text, const char* letters) {
    for (const char c : text)
        if (std::strchr(letters, c) == nullptr) return false;
    return true;
}

// The fields after the placement, as GUIs write them: side, castling, en
// passant square, halfmove clock, move number. The reader itself would
// take any letters there as rights and files.
bool is_valid_field(int index, std::string_view field) {
    switch (index) {
        case 0: return true;  // the placement, read by the FEN reader
        case 1: return field == "w" || field == "b";
        case 2: return field == "-" || (field.size() <= 4 && only_of(field, chess960 ? "KQkqABCDEFGHabcdefgh" : "KQkq"));
        case 3: return field == "-" || (field.size() == 2 && is_file(field[0]) && (field[1] == '3' || field[1] == '6'));
        case 4:
        case 5: return field.size() <= 9 && only_of(field, "0123456789");
        default: return false;
    }
}

// Reads "startpos" or "fen ..." into incoming.fen; returns the words after
// it (the moves part), or nullptr with *why set.
const char* read_start(const char* p, const char** why) {
    const std::string_view word = next_word(p);
    if (word == "startpos") {
        std::strcpy(incoming.fen, START_FEN);
        return p;
    }
    if (word != "fen") {
        *why = "expected startpos or fen";
        return nullptr;
    }
    // The FEN's fields, joined by single blanks, up to "moves".
    int length = 0;
    for (int index = 0;; index++) {
        const char* before = p;
        const std::string_view field = next_word(p);
        if (field.empty() || field == "moves") {
            p = before;
            break;
        }
        if (!is_valid_field(index, field)) {
            *why = "the FEN cannot be read";
            return nullptr;
        }
        const int needed = length + (length > 0) + int(field.size());
        if (needed >= FEN_TEXT_SIZE) {
            *why = "the FEN is too long";
            return nullptr;
        }
        if (length > 0) incoming.fen[length++] = ' ';
        std::memcpy(incoming.fen + length, field.data(), field.size());
        length += int(field.size());
    }
    incoming.fen[length] = '\0';
    if (length == 0) {
        *why = "the FEN is missing";
        return nullptr;
    }
    return p;
}

void report(const char* why, std::string_view word) {
    printf("info string bad position (%s", why);
    if (!word.empty()) {
        fputs(": ", stdout);
        fwrite(word.data(), 1, word.size(), stdout);
    }
    fputs("), position unchanged\n", stdout);
}

// Reads and plays the whole command into incoming; returns false after
// reporting what is wrong.
bool read_position(const char* args) {
    const char* why = nullptr;
    const char* p = read_start(args, &why);
    if (p == nullptr) {
        report(why, {});
        return false;
    }
    incoming.move_count = 0;
    why = set_up(incoming);
    if (why != nullptr) {
        report(why, {});
        return false;
    }
    std::string_view word = next_word(p);
    if (word.empty()) return true;
    if (word != "moves") {
        report("expected moves", word);
        return false;
    }
    for (word = next_word(p); !word.empty(); word = next_word(p)) {
        if (game_board.ply >= GAME_PLY_LIMIT) {
            report("more plies than a game may have", {});
            return false;
        }
        const Move move = parse_uci_move(word);
        if (move == NO_MOVE) {
            report("illegal move", word);
            return false;
        }
        incoming.moves[incoming.move_count++] = move;
        play(move);
    }
    return true;
}

// The promotion selector a UCI letter names, -1 for none.
int promotion_selector(char letter) {
    const char* letters = knightmate ? "qrbm" : "qrbn";
    const char* found = std::strchr(letters, letter);
    return letter != '\0' && found != nullptr ? int(found - letters) : -1;
}

}  // namespace

Move parse_uci_move(std::string_view text) {
    if (text.size() != 4 && text.size() != 5) return NO_MOVE;
    if (!is_file(text[0]) || !is_rank(text[1]) || !is_file(text[2]) || !is_rank(text[3])) return NO_MOVE;
    const int from = (text[0] - 'a') * 8 + (text[1] - '1');
    const int to = (text[2] - 'a') * 8 + (text[3] - '1');
    const int selector = text.size() == 5 ? promotion_selector(text[4]) : -1;
    if (text.size() == 5 && selector < 0) return NO_MOVE;

    game_board.compute_attacks();
    const int base = game_stack.move_top;
    generate_moves(game_board, game_stack, 0);
    Move found = NO_MOVE;
    for (int i = base; i < game_stack.move_top && found == NO_MOVE; i++) {
        const Move move = game_stack.move_stack[i].move;
        if (move_from(move) != from || uci_destination(game_board, move) != to) continue;
        const bool promotes = is_promotion(game_board, move);
        if (promotes ? move_promotion(move) == selector : selector < 0) found = move;
    }
    game_stack.move_top = base;
    return found != NO_MOVE && !is_illegal(game_board, found) ? found : NO_MOVE;
}

void restore_uci_position() {
    set_up(last_good);
    for (int i = 0; i < last_good.move_count; i++) play(last_good.moves[i]);
}

void reset_uci_position() {
    std::strcpy(last_good.fen, START_FEN);
    last_good.move_count = 0;
    restore_uci_position();
}

void uci_position(const char* args) {
    if (!read_position(args)) {
        restore_uci_position();
        return;
    }
    std::memcpy(last_good.fen, incoming.fen, sizeof last_good.fen);
    std::memcpy(last_good.moves, incoming.moves, sizeof(Move) * size_t(incoming.move_count));
    last_good.move_count = incoming.move_count;
}
