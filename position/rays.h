// Step, jump and ray targets of every square, listed once from the
// direction masks and offsets so that the hot loops only read them.
#pragma once

#include <cstdint>

#include "position/position.h"

// The squares one step or one jump away: a knight on b1 jumps to a3, c3
// and d2.
struct Targets {
    uint8_t count;
    uint8_t squares[8];
};
struct TargetTable {
    Targets of[64];
};
constexpr TargetTable list_targets(const uint8_t (&masks)[64], const int8_t (&offsets)[129]) {
    TargetTable table{};
    for (int s = 0; s < 64; s++)
        for (int bit = 1; bit < 256; bit <<= 1)
            if (masks[s] & bit) {
                Targets& t = table.of[s];
                t.squares[t.count++] = uint8_t(s + offsets[bit]);
            }
    return table;
}
inline constexpr TargetTable STEP_TARGETS = list_targets(king_steps, step_offset);
inline constexpr TargetTable JUMP_TARGETS = list_targets(knight_jumps, jump_offset);

// The squares of each ray from each square to the edge, nearest first:
// from a1 the ray in direction +8 lists b1, c1, ..., h1.
struct Ray {
    uint8_t length;
    uint8_t squares[7];
};
struct RayTable {
    Ray of[64][8];  // [square][i] for the direction bit 1 << i; rooks use the
                    // even indexes, bishops the odd ones
};
constexpr RayTable list_rays() {
    RayTable table{};
    for (int s = 0; s < 64; s++)
        for (int index = 0; index < 8; index++) {
            const int d = 1 << index;
            Ray& ray = table.of[s][index];
            for (int t = s; king_steps[t] & d;) {
                t += step_offset[d];
                ray.squares[ray.length++] = uint8_t(t);
            }
        }
    return table;
}
inline constexpr RayTable RAYS = list_rays();
