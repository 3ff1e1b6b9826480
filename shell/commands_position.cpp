// Setting up positions, listing moves, playing typed moves, taking back.
#include <cctype>
#include <cstdio>

#include "shell/commands.h"
#include "shell/settings.h"

void cmd_undo(const char*) {
    if (undo_top == 0) {
        fputs("cannot undo move\n", stdout);
        return;
    }
    unmake_move();
    computer_side[0] = computer_side[1] = 0;
    forget_later_result();
}

void cmd_fen(const char* line) {
    // Skips the leading letters, which passes over the command word.
    while (std::isalpha(static_cast<unsigned char>(*line))) line++;
    // A GUI's position must be exact and possible; any other leaves the game as it was.
    if (xboard_mode && !fen_is_playable(line)) {
        fputs("tellusererror Illegal position\n", stdout);
        return;
    }
    if (setup_fen(line)) start_game_record();
}

void cmd_list(const char*) {
    fputs("moves are:\n", stdout);
    compute_attacks();
    const int base = move_top;
    generate_moves(0);
    sort_moves(base, move_top);
    int count = 0;
    while (move_top > base) {
        const Move move = move_stack[--move_top].move;
        if (is_illegal(move)) continue;
        print_move(move);
        putchar('\n');
        count++;
    }
    printf("%d move%s\n", count, count == 1 ? "" : "s");
}

void cmd_move(const char* line) {
    int consumed = 0;
    const Move move = parse_move(line, &consumed);
    // The move must end the word: "exit" is no move to the e-file.
    const char next = line[consumed];
    if (move == NO_MOVE || (next != '\0' && !is_blank(next))) {
        printf("no such move or command: %s\n", line);
        return;
    }
    if (ply >= GAME_PLY_LIMIT) {
        printf("game too long: no more than %d plies can be played\n", GAME_PLY_LIMIT);
        return;
    }
    make_move(move);
    hash_history[ply] = position_hash();
}
