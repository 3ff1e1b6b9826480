// Setting up positions, listing moves, playing typed moves, taking back.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "shell/console.h"
#include "shell/game.h"

void cmd_undo(const char*) {
    if (game_board.undo_top == 0) {
        fputs("cannot undo move\n", stdout);
        return;
    }
    game_board.unmake_move();
    computer_side[0] = computer_side[1] = 0;
    forget_later_result();
}

void cmd_remove(const char*) {
    static Move played[MAX_UNDO_FRAMES];
    if (game_board.game_moves(played) < 2) {
        fputs("Error (command not legal now): remove\n", stdout);
        return;
    }
    game_board.unmake_move();
    game_board.unmake_move();
    forget_later_result();
}

void cmd_edit(const char*) { fputs("Error (command not legal now): edit\n", stdout); }

void cmd_fen(const char* line) {
    // Skips the leading letters, which passes over the command word.
    while (std::isalpha(static_cast<unsigned char>(*line))) line++;
    // A GUI's position must be exact and possible; any other leaves the game as it was.
    if (xboard_mode && !game_board.fen_is_playable(line)) {
        fputs("tellusererror Illegal position\n", stdout);
        return;
    }
    if (game_board.setup_fen(line)) start_game_record();
}

void cmd_list(const char*) {
    fputs("moves are:\n", stdout);
    game_board.compute_attacks();
    const int base = game_stack.move_top;
    generate_moves(game_board, game_stack, 0);
    game_stack.sort_moves(base, game_stack.move_top);
    int count = 0;
    while (game_stack.move_top > base) {
        const Move move = game_stack.move_stack[--game_stack.move_top].move;
        if (is_illegal(game_board, move)) continue;
        print_move(game_board, move, move_notation());
        putchar('\n');
        count++;
    }
    printf("%d move%s\n", count, count == 1 ? "" : "s");
}

namespace {

bool is_file_letter(char c) { return c >= 'a' && c <= 'h'; }
bool is_rank_digit(char c) { return c >= '1' && c <= '8'; }

}  // namespace

bool looks_like_move(const char* line) {
    while (is_blank(*line)) line++;
    size_t length = 0;
    while (line[length] != '\0' && !is_blank(line[length])) length++;
    const std::string_view word(line, length);
    std::string_view rest = word;
    while (!rest.empty() && (rest.back() == '+' || rest.back() == '#')) rest.remove_suffix(1);
    for (const std::string_view castle_word : {"O-O", "O-O-O", "0-0", "0-0-0"})
        if (rest == castle_word) return true;
    // A promotion piece at the end, with or without "=".
    if (rest.size() > 2 && std::strchr("QRBNMKqrbnmk", rest.back()) != nullptr) {
        rest.remove_suffix(1);
        if (!rest.empty() && rest.back() == '=') rest.remove_suffix(1);
    }
    // The target square, then what may stand before it: a capture or a
    // dash, the rank and the file of the origin, and a piece letter.
    if (rest.size() < 2 || !is_file_letter(rest[rest.size() - 2]) || !is_rank_digit(rest.back())) return false;
    rest.remove_suffix(2);
    if (!rest.empty() && (rest.back() == 'x' || rest.back() == '-')) rest.remove_suffix(1);
    if (!rest.empty() && is_rank_digit(rest.back())) rest.remove_suffix(1);
    if (!rest.empty() && is_file_letter(rest.back())) rest.remove_suffix(1);
    if (!rest.empty() && std::strchr("KQRBNM", rest.back()) != nullptr) rest.remove_suffix(1);
    return rest.empty();
}

void cmd_move(const char* line) {
    int consumed = 0;
    const Move move = parse_move(game_board, game_stack, line, &consumed);
    // The move must end the word: "exit" is no move to the e-file.
    const char next = line[consumed];
    if (move == NO_MOVE || (next != '\0' && !is_blank(next))) {
        // A GUI takes its move back on "Illegal move", and reads the other
        // form as a command it should not send again.
        if (!xboard_mode)
            printf("no such move or command: %s\n", line);
        else if (looks_like_move(line))
            printf("Illegal move: %s\n", line);
        else
            printf("Error (unknown command): %s\n", line);
        return;
    }
    if (game_board.ply >= GAME_PLY_LIMIT) {
        printf("game too long: no more than %d plies can be played\n", GAME_PLY_LIMIT);
        return;
    }
    game_board.make_move(move);
    game_board.hash_history[game_board.ply] = game_board.position_hash();
}
