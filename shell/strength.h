// Strength levels: a rating from STRENGTH_FLOOR up to STRENGTH_TOP, on the
// scale of Stockfish's UCI_Elo. Each level below a search's full strength
// is a weaker player made of search limits: it searches fewer plies and
// nodes, takes a smaller share of its time, and chooses among its best few
// moves within a margin that grows as the level drops (search/search.h,
// choose_root_move).
//
// Two searches share the range. Up to CLASSIC_TOP, the classic search's
// full strength, a level plays the classic search, whatever the Search
// option says, with the classic rows' limits (they were measured with it);
// CLASSIC_TOP itself is the classic search unlimited. Above
// it a level plays the strong search, whatever the option says, with the
// strong rows' limits, and STRENGTH_TOP, the strong search's full
// strength, is the strong search unlimited.
//
// No level is apart from every level: the engine starts with none, and
// then plays at full strength with the search the option chose, as a
// level of STRENGTH_TOP would only with the strong search.
//
// The levels are rows of two tables (strength.cpp), measured against
// Stockfish and against each other (tools/calibrate_strength.py); between
// two rows of a table every limit moves in a straight line, nodes on a log
// scale.
#pragma once

#include <cstdint>

#include "search/search.h"

constexpr int STRENGTH_FLOOR = 600;  // the weakest level
// The classic search's measured full strength, rounded down: the top of
// the levels that play it.
constexpr int CLASSIC_TOP = 1850;
// The strong search's measured full strength, rounded down: the top of the
// range. Raising it stretches the strong rows up to it.
constexpr int STRENGTH_TOP = 2100;
// Levels from here up play the text book's moves; below it a player plays
// the opening by its own search, as a player who knows no theory does. A
// .bin book, which is only ever named on purpose, is played at every level.
constexpr int BOOK_LEVEL = 1600;

// Whether a level is in force, and which (STRENGTH_FLOOR to STRENGTH_TOP).
// With none strength_elo stays STRENGTH_TOP, the value xboard's Elo shows.
extern bool level_in_force;
extern int strength_elo;

// Puts level elo, held within the range, in force.
void set_level(int elo);
// No level: full strength with the Search option's search.
void clear_level();

// What a level may do.
struct Strength {
    bool full;          // the search's full strength: nothing below is limited
    bool strong;        // plays the strong search, whatever the Search option says
    int depth;          // iterations at most
    uint32_t nodes;     // nodes at most (0: no limit)
    int time_percent;   // share of the time budget, in percent
    int margin;         // centipawns below the best that a chosen move may score
    int lines;          // best moves the choice is among
    bool book;          // plays the text book's moves
};

// The limits of level elo, held within STRENGTH_FLOOR and STRENGTH_TOP.
// Among the levels of one search every limit is monotonic in the level:
// depth, nodes, time and lines grow with it, the margin shrinks.
Strength strength_of(int elo);
// The level elo held within the range.
int held_level(int elo);

// Narrows a search's limits to the strength's, and makes it the strong
// search when the strength plays it; random draws the move among the
// choice. At full strength the limits stay as they are.
void limit_strength(SearchLimits& limits, const Strength& strength, uint32_t random);
// limit_strength at the level in force, the move drawn by the generator;
// nothing without a level. A level that plays the strong search turns the
// sized table on first (ensure_strong_table), so that the table comes on
// only once a strong search is about to run on it.
void limit_to_level(SearchLimits& limits);
// Whether the engine plays the text book's moves at the level in force.
bool level_plays_book();
// The search the game's next move is played by: the strong search under a
// level that plays it, else the Search option's.
SearchStyle game_search_style();
