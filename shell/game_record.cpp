// What the game record keeps beside its moves: the sides the computer has
// played and the result once the game is over.
#include <cstring>

#include "shell/game.h"

namespace {

int computer_moved[2];      // [0] white, [1] black: the computer has moved for it in this game
const char* announced;      // the result announced first, nullptr while none is
int announced_ply;          // the ply it was announced at

constexpr const char* RESULTS[] = {WHITE_WINS, BLACK_WINS, DRAWN_GAME, GAME_GOES_ON};

Move reply_expected;        // the reply the computer's last search expects, NO_MOVE for none
uint32_t reply_hash;        // the hash of the position it is expected in
int reply_ply = -1;         // and its ply

}  // namespace

void start_game_record() {
    computer_moved[0] = computer_moved[1] = 0;
    announced = nullptr;
    return_to_book();
}

void note_computer_move() { computer_moved[game_board.side_to_move()] = 1; }

void note_result(const char* result) {
    if (announced != nullptr) return;
    announced = result;
    announced_ply = game_board.ply;
}

void note_result_line(const char* line) {
    if (std::strncmp(line, "result", 6) != 0 || !is_blank(line[6])) return;
    const char* word = line + 6;
    while (is_blank(*word)) word++;
    for (const char* result : RESULTS) {
        const size_t length = std::strlen(result);
        if (std::strncmp(word, result, length) == 0 && (word[length] == '\0' || is_blank(word[length])))
            note_result(result);
    }
}

void expect_reply(Move reply) {
    reply_expected = reply;
    reply_hash = game_board.position_hash();
    reply_ply = game_board.ply;
}

Move expected_reply_here() {
    if (reply_expected == NO_MOVE || reply_ply != game_board.ply || reply_hash != game_board.position_hash())
        return NO_MOVE;
    return is_legal_move(game_board, game_stack, reply_expected) ? reply_expected : NO_MOVE;
}

void forget_later_result() {
    if (announced != nullptr && announced_ply > game_board.ply) announced = nullptr;
}

bool computer_in_game(int side) { return computer_side[side] || computer_moved[side]; }

const char* game_result() {
    if (announced != nullptr) return announced;
    game_board.compute_attacks();
    const bool check = game_board.royal_piece_in_check();
    if (has_legal_move(game_board, game_stack)) return GAME_GOES_ON;
    if (!check) return DRAWN_GAME;
    return game_board.side_to_move() == 0 ? BLACK_WINS : WHITE_WINS;
}
