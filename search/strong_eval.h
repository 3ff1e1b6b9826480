// The strong search's static evaluation, from the side to move's view in
// centipawns. It reads the board's piece sets and the side to move only.
#pragma once

// The evaluation of the current position, from the side to move's view.
int strong_evaluate();
