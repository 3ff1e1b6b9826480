// Helpers for the tests of the position and the moves: square and move
// names, the lists the generator pushes, what the printers write, and a
// snapshot of everything that making a move and taking it back (or a
// printer, or the parser) must leave as it found it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "moves/move.h"
#include "shell/game.h"

namespace helpers {

// "e4" -> 35.
constexpr int sq(const char* name) { return (name[0] - 'a') * 8 + (name[1] - '1'); }

// The move a coordinate text names ("g1f3"), with extra bits (SPECIAL_FLAG).
constexpr Move mv(const char* coordinates, int extra = 0) {
    return Move(extra | make_plain(sq(coordinates), sq(coordinates + 2)));
}

// A promotion entry: selector 0 queen, 1 rook, 2 bishop, 3 knight.
constexpr Move promotion(const char* coordinates, int selector) {
    return mv(coordinates, SPECIAL_FLAG | selector << PROMOTION_SHIFT);
}

// Coordinates of a move for failure messages: "e2e4", "e7e8/3" (selector),
// "e1g1*" (special flag).
inline std::string name_of(Move move) {
    std::string text;
    for (int square : {move_from(move), move_to(move)}) {
        text += char('a' + file_of(square));
        text += char('1' + rank_of(square));
    }
    if (move & SPECIAL_FLAG) text += '*';
    if (move_promotion(move)) {
        text += '/';
        text += char('0' + move_promotion(move));
    }
    return text;
}

// The entries generate_moves pushes for the side to move, in push order,
// after a fresh compute_attacks; move_top is left where it was.
inline std::vector<MoveEntry> generated_entries(uint16_t threshold = 0) {
    game_board.compute_attacks();
    const int base = game_stack.move_top;
    generate_moves(game_board, game_stack, threshold);
    std::vector<MoveEntry> entries(game_stack.move_stack + base, game_stack.move_stack + game_stack.move_top);
    game_stack.move_top = base;
    return entries;
}

inline std::vector<Move> generated_moves(uint16_t threshold = 0) {
    std::vector<Move> moves;
    for (const MoveEntry& entry : generated_entries(threshold)) moves.push_back(entry.move);
    return moves;
}

// The generated moves that do not leave the mover's king attacked.
inline std::vector<Move> legal_moves() {
    std::vector<Move> legal;
    for (Move move : generated_moves())
        if (!is_illegal(game_board, move)) legal.push_back(move);
    return legal;
}

// What a printer writes for one move.
inline std::string printed(void (*printer)(Move), Move move) {
    testing::internal::CaptureStdout();
    printer(move);
    return testing::internal::GetCapturedStdout();
}

// The board as 64 letters of "-KQRBNPkqrbnp", rank 8 first, files a to h
// within a rank, so that expected boards can be written as they look.
inline std::string board_text() {
    std::string text;
    for (int rank = 7; rank >= 0; rank--)
        for (int file = 0; file < 8; file++) {
            const int piece = game_board.position.board[file * 8 + rank];
            text += piece < PIECE_CODES ? PIECE_LETTERS[piece] : '?';
        }
    return text;
}

// board_text() of the start position.
constexpr char START_BOARD[] =
    "rnbqkbnr"
    "pppppppp"
    "--------"
    "--------"
    "--------"
    "--------"
    "PPPPPPPP"
    "RNBQKBNR";

// The game state that make/unmake, the legality test, the printers and the
// parser must restore: the 67 position bytes, ply, the undo stack up to its
// top, the move stack top and the whole hash history.
struct GameState {
    std::string board;
    int castle_flags, ep_square, irreversible_ply;
    int ply_value, undo_top_value, move_top_value;
    std::vector<uint8_t> undo;
    std::vector<uint32_t> hashes;

    static GameState capture() {
        GameState state;
        state.board = board_text();
        state.castle_flags = game_board.position.castle_flags;
        state.ep_square = game_board.position.ep_square;
        state.irreversible_ply = game_board.position.irreversible_ply;
        state.ply_value = game_board.ply;
        state.undo_top_value = game_board.undo_top;
        state.move_top_value = game_stack.move_top;
        state.undo.assign(game_board.undo_stack, game_board.undo_stack + game_board.undo_top);
        state.hashes.assign(game_board.hash_history, game_board.hash_history + HASH_HISTORY_SIZE);
        return state;
    }
};

// Field by field, so that a failure names what changed.
inline void expect_same_state(const GameState& before, const std::string& context) {
    const GameState now = GameState::capture();
    EXPECT_EQ(before.board, now.board) << context;
    EXPECT_EQ(before.castle_flags, now.castle_flags) << context;
    EXPECT_EQ(before.ep_square, now.ep_square) << context;
    EXPECT_EQ(before.irreversible_ply, now.irreversible_ply) << context;
    EXPECT_EQ(before.ply_value, now.ply_value) << context;
    EXPECT_EQ(before.undo_top_value, now.undo_top_value) << context;
    EXPECT_EQ(before.move_top_value, now.move_top_value) << context;
    EXPECT_TRUE(before.undo == now.undo) << context << ": undo stack contents changed";
    EXPECT_TRUE(before.hashes == now.hashes) << context << ": hash_history changed";
}

}  // namespace helpers
