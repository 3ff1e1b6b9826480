// The strong search's static evaluation, from the side to move's view in
// centipawns. It reads the board's piece sets and the side to move only.
#pragma once

#include "position/position.h"

// The evaluation of the board's position, from the side to move's view.
int strong_evaluate(const Board& board);
