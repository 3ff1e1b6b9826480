// The index of the shared move stack (moves/move.h), apart from the stack
// so that the position can empty the stack without knowing anything else
// of the moves layer: setting up a position (the FEN reader, reset_stacks)
// sets it to 0, since lists generated for the old position mean nothing in
// the new one. Defined with the stack, in moves/stack.cpp. Includes nothing.
#pragma once

// Index of the first free entry of move_stack; the stack's lists lie below it.
extern int move_top;
