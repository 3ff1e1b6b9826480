// The position's global state, the random generator, the hash keys and the
// position hash.
#include <cstring>

#include "position/bitboards.h"

Position position;
int ply;
int knightmate;
int32_t random_state = 1;
uint8_t zobrist_keys[ZOBRIST_BYTES];
uint32_t hash_history[HASH_HISTORY_SIZE];
int move_top;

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
    forget_kept_hash();  // it was made of the old keys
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

namespace {

// The board the kept hash was last brought up to date for, and the XOR of
// the keys of its pieces. An empty board has no keys to XOR.
uint8_t hashed_board[64];
uint32_t hashed_keys;
// square_keys[p][s]: zobrist_key(p, s) as the last forget_kept_hash found
// it, and 0 for EMPTY, so that a changed square is two lookups whatever
// it held.
uint32_t square_keys[PIECE_CODES][64];

}  // namespace

void forget_kept_hash() {
    std::memset(hashed_board, EMPTY, sizeof hashed_board);
    hashed_keys = 0;
    for (int s = 0; s < 64; s++) {
        square_keys[EMPTY][s] = 0;
        for (int piece = WHITE_KING; piece < PIECE_CODES; piece++) square_keys[piece][s] = zobrist_key(piece, s);
    }
}

uint32_t kept_position_hash() {
    for (Bitboard changed = squares_changed_since(hashed_board); changed; changed &= changed - 1) {
        const int s = __builtin_ctzll(changed);
        const int now = position.board[s];
        hashed_keys ^= square_keys[hashed_board[s]][s] ^ square_keys[now][s];
        hashed_board[s] = uint8_t(now);
    }
    const uint32_t h = side_to_move() == 0 ? hashed_keys ^ 1 : hashed_keys;
#ifdef OSTREL_CHECK_STATE
    if (h != position_hash()) report_broken_state("the kept hash differs from position_hash");
#endif
    return h;
}

void reset_stacks() {
    move_top = 0;
    undo_top = 0;
    hash_history[ply] = position_hash();
}
