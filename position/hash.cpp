// The position's global state, the random generator, the hash keys and the
// position hash.
// reset_stacks empties the move stack; of the moves layer it needs only the
// stack's index.
#include "moves/stack_top.h"
#include "position/bitboards.h"

Position position;
int ply;
int knightmate;
int32_t random_state = 1;
uint8_t zobrist_keys[ZOBRIST_BYTES];
uint32_t hash_history[HASH_HISTORY_SIZE];

// Schrage's method keeps 16807 * state mod (2^31 - 1) inside 32 signed bits:
// with m = 127773 * 16807 + 2836, the product splits into parts that never
// overflow.
int32_t next_random() {
    int32_t hi = random_state / 127773;
    int32_t lo = random_state - hi * 127773;
    int32_t state = 16807 * lo - 2836 * hi;
    if (state < 0) state += 0x7FFFFFFF;
    random_state = state;
    return state;
}

void init_keys() {
    for (int i = 0; i < ZOBRIST_BYTES; i++) zobrist_keys[i] = uint8_t(next_random());
    refresh_board_state();  // the kept keys were the old ones
}

uint32_t position_hash() {
    uint32_t h = 0;
    for (uint64_t occupied = occupied_squares(); occupied; occupied &= occupied - 1) {
        const int s = __builtin_ctzll(occupied);
        h ^= zobrist_key(position.board[s], s);
    }
    if (side_to_move() == 0) h ^= 1;
    return h;
}

void reset_stacks() {
    move_top = 0;
    undo_top = 0;
    hash_history[ply] = position_hash();
}
