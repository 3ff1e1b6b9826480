// The variant switch, the random generator, the hash keys and the
// position hash.
#include "position/bitboards.h"

int knightmate;
int chess960;
int32_t random_state = 1;
uint8_t zobrist_keys[ZOBRIST_BYTES];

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
}

uint32_t wide_key_half(int piece, int square) {
    // One round of a 64-bit finaliser over the zobrist key, the piece and the
    // square: the high halves share no linear relation with the low ones.
    uint64_t x = uint64_t(zobrist_key(piece, square)) << 32 | uint64_t(piece) << 8 | uint64_t(square);
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 33;
    return uint32_t(x);
}

uint32_t Board::position_hash() const {
    uint32_t h = 0;
    for (uint64_t occupied = occupied_squares(); occupied; occupied &= occupied - 1) {
        const int s = __builtin_ctzll(occupied);
        h ^= zobrist_key(position.board[s], s);
    }
    h ^= uint32_t(castling.keys[position.castle_flags]);
    if (side_to_move() == 0) h ^= 1;
    return h;
}

void Board::reset_stacks() {
    undo_top = 0;
    hash_history[ply] = position_hash();
}
