// Capacities of every stack of a Board, a MoveStack and a search, and the
// limits that keep them safe.
//
// All stacks are fixed arrays that never grow. Two limits bound how far
// they can fill:
//   - a game holds at most GAME_PLY_LIMIT plies: a typed move that would go
//     past it is refused, and the computer stops playing at ply 1000;
//   - a search goes at most MAX_SEARCH_PLY plies below its root: alpha-beta
//     nodes deeper than ALPHA_BETA_PLY_LIMIT are scored by quiescence, and
//     quiescence nodes at MAX_SEARCH_PLY stand pat.
// Every capacity below follows from these two numbers.
#pragma once

// Plies a game may reach; the computer already stops at ply 1000.
constexpr int GAME_PLY_LIMIT = 1024;

// Below the root, alpha-beta hands over to quiescence at this distance.
// Depth 96 with every other ply a check extension stays well inside it
// only in theory; real searches never come near.
constexpr int ALPHA_BETA_PLY_LIMIT = 200;

// Quiescence stands pat at this distance from the root. A capture sequence
// is bounded by the material (each capture removes a piece, each promotion
// a pawn, castling happens once a side), about 120 plies at the very most.
constexpr int MAX_SEARCH_PLY = 320;

// `hash_history` is indexed by `ply`: the game plus the deepest search path.
constexpr int HASH_HISTORY_SIZE = GAME_PLY_LIMIT + MAX_SEARCH_PLY + 8;

// One undo frame takes at most 15 bytes (castling with every pair), and
// there is at most one frame per ply on the stack.
constexpr int MAX_UNDO_FRAME = 15;
constexpr int UNDO_STACK_SIZE = HASH_HISTORY_SIZE * 16;
// The shortest frame is a quiet move's: the mark and two pairs. The stack
// thus holds at most this many frames, the most moves a game record has.
constexpr int MIN_UNDO_FRAME = 5;
constexpr int MAX_UNDO_FRAMES = UNDO_STACK_SIZE / MIN_UNDO_FRAME;

// The most entries one generation can push, from any placement of pieces.
// A destination can be reached from at most 8 directions (only the first
// piece on each ray, pawns and king-steppers included) and 8 jumps: 16
// origins a square, 1024 moves; promotions add 3 entries for each of at
// most 3 pawns reaching each of the 8 last-rank squares (72 more); castling
// and en passant add 4. 1,280 leaves room above that.
constexpr int MAX_MOVES_PER_LIST = 1280;

// The shared move stack. A search node generates only while at least one
// full list still fits above `move_top`; otherwise it is scored as a leaf.
// Real games never come near: 320 plies of 200 moves is below this.
constexpr int MOVE_STACK_SIZE = 65536;

// The principal variation holds one move per open-window alpha-beta node
// on the path plus the root's move.
constexpr int PV_STACK_SIZE = MAX_SEARCH_PLY;

// The deepest search any command asks for (`analyze`); `test` is capped here.
constexpr int MAX_SEARCH_DEPTH = 96;
