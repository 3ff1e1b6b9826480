// Strength levels: a rating from STRENGTH_FLOOR up to STRENGTH_TOP, the
// rating full strength earns, on the scale of Stockfish's UCI_Elo. Each
// level below the top is a weaker player made of search limits: it searches
// fewer plies and nodes, takes a smaller share of its time, and chooses
// among its best few moves within a margin that grows as the level drops
// (search/search.h, choose_root_move). The top is full strength, where
// nothing is limited.
//
// The levels are rows of a table (strength.cpp), measured against
// Stockfish and against each other (tools/calibrate_strength.py); between
// two rows every limit moves in a straight line, nodes on a log scale.
#pragma once

#include <cstdint>

#include "search/search.h"

constexpr int STRENGTH_FLOOR = 600;  // the weakest level
constexpr int STRENGTH_TOP = 1850;   // full strength's measured rating, rounded down
// Levels from here up play the text book's moves; below it a player plays
// the opening by its own search, as a player who knows no theory does. A
// .bin book, which is only ever named on purpose, is played at every level.
constexpr int BOOK_LEVEL = 1600;

// The level in force: STRENGTH_TOP at full strength (the default).
extern int strength_elo;

// What a level may do.
struct Strength {
    bool full;          // full strength: nothing below is limited
    int depth;          // iterations at most
    uint32_t nodes;     // nodes at most (0: no limit)
    int time_percent;   // share of the time budget, in percent
    int margin;         // centipawns below the best that a chosen move may score
    int lines;          // best moves the choice is among
    bool book;          // plays the text book's moves
};

// The limits of level elo, held within STRENGTH_FLOOR and STRENGTH_TOP.
// Every limit is monotonic in the level: depth, nodes, time and lines grow
// with it, the margin shrinks.
Strength strength_of(int elo);
// The level elo held within the range.
int held_level(int elo);

// Narrows a search's limits to the strength's; random draws the move among
// the choice. At full strength the limits stay as they are.
void limit_strength(SearchLimits& limits, const Strength& strength, uint32_t random);
// limit_strength at the level in force, the move drawn by the generator.
void limit_to_level(SearchLimits& limits);
// Whether the level in force plays the text book's moves.
bool level_plays_book();
