// The line tables, computed by the compiler from the rays.
#include "position/bitboards.h"

namespace {

// The squares of ray i from square but its last one.
constexpr Bitboard inner_ray(int square, int i) {
    const Ray& ray = RAYS.of[square][i];
    Bitboard squares = 0;
    for (int k = 0; k + 1 < ray.length; k++) squares |= Bitboard(1) << ray.squares[k];
    return squares;
}

// Ray i from square up to and including its first occupied square.
constexpr Bitboard walk_ray(int square, int i, Bitboard occupied) {
    const Ray& ray = RAYS.of[square][i];
    Bitboard squares = 0;
    for (int k = 0; k < ray.length; k++) {
        squares |= Bitboard(1) << ray.squares[k];
        if ((occupied >> ray.squares[k]) & 1) break;
    }
    return squares;
}

// The first of the two opposite rays of each line (the other is 4 more).
constexpr int LINE_RAYS[LINES] = {0, 2, 1, 3};
constexpr int RANK_LINE = 1;

constexpr LineTables line_tables() {
    LineTables tables{};
    for (int s = 0; s < 64; s++)
        for (int line = 0; line < LINES; line++) {
            const int first = LINE_RAYS[line], second = first + 4;
            const Bitboard mask = inner_ray(s, first) | inner_ray(s, second);
            // A rank line's squares all sit on the rank of s.
            const uint64_t factor = line == RANK_LINE ? files_gather() >> rank_of(s) : RANKS_GATHER;
            const LineEntry entry = {mask, factor};
            tables.entry[s][line] = entry;
            // Every arrangement of the mask: its subsets, counted up
            // through the mask's bits alone.
            Bitboard arrangement = 0;
            do {
                tables.targets[s][line][line_index(entry, arrangement)] =
                    walk_ray(s, first, arrangement) | walk_ray(s, second, arrangement);
                arrangement = (arrangement - mask) & mask;
            } while (arrangement != 0);
        }
    return tables;
}

}  // namespace

constexpr LineTables LINE_TABLES = line_tables();
