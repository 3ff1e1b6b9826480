// The game's moves, read back from the undo stack.
//
// A frame holds the bytes its move changed, not the move. The move is found
// by taking the frames back to the set-up position and playing forward
// again: for each frame, the move whose make_move writes the very same
// frame from the position before it. make_move records the destination and
// then the origin as the last two squares of every frame (for castling, the
// king's), so the move is one of five codes with that origin and
// destination: plain, or flagged with one of the four promotion selectors.
// Equal frames mean equal changes, so the code found plays the recorded move.
#include <cassert>
#include <cstring>

#include "position/position.h"

namespace {

// The undo stack as it stood, since trying a code writes over its frame.
uint8_t recorded[UNDO_STACK_SIZE];
// frame_start[i]: where the i-th frame from the top begins (its mark).
int frame_start[MAX_UNDO_FRAMES];

// The move that writes frame[0..length) when made from the current
// position, which must be the one the frame was recorded in.
Move move_of_frame(Board& board, const uint8_t* frame, int length) {
    int squares[2] = {0, 0};  // the origin, then the destination
    int found = 0;
    for (int i = length - 1; i > 0 && found < 2; i -= 2)
        if (frame[i] < 64) squares[found++] = frame[i];
    const Move plain = make_plain(squares[0], squares[1]);

    const Move candidates[] = {
        plain,
        Move(plain | SPECIAL_FLAG),
        Move(plain | SPECIAL_FLAG | 1 << PROMOTION_SHIFT),
        Move(plain | SPECIAL_FLAG | 2 << PROMOTION_SHIFT),
        Move(plain | SPECIAL_FLAG | 3 << PROMOTION_SHIFT),
    };
    const int base = board.undo_top;
    for (const Move candidate : candidates) {
        board.make_move(candidate);
        const bool same =
            board.undo_top - base == length && std::memcmp(board.undo_stack + base, frame, size_t(length)) == 0;
        board.unmake_move();
        if (same) return candidate;
    }
    assert(!"no move writes this frame");
    return plain;
}

}  // namespace

int Board::game_moves(Move* moves) {
    const int top = undo_top;
    std::memcpy(recorded, undo_stack, size_t(top));
    int count = 0;
    while (undo_top > 0) {
        assert(count < MAX_UNDO_FRAMES);
        unmake_move();
        frame_start[count++] = undo_top;
    }
    for (int i = count - 1; i >= 0; i--) {
        const int start = frame_start[i], end = i > 0 ? frame_start[i - 1] : top;
        const Move move = move_of_frame(*this, recorded + start, end - start);
        moves[count - 1 - i] = move;
        make_move(move);
    }
    return count;
}
