// Analysis mode, under a GUI only: `analyze` (after `xboard`) makes the
// engine think about the side to move without end and without playing.
// Every completed iteration prints one thinking line. A line that changes
// the position (a move, undo, new, setboard) stops the analysis; once the
// lines that have arrived are handled, the analysis starts again on the
// position they leave, from empty tables, so that the lines it prints
// depend on the position alone. An analysis that reached the depth cap, or
// a position with one legal move or none, prints what it has and waits.
// `exit` leaves analysis mode with the computer playing no side.
#pragma once

extern bool analysis_mode;  // between `analyze` and `exit`, protocol mode only

// `analyze` under a GUI.
void start_analysis();
// `exit` in analysis mode: the computer plays neither side afterwards.
void end_analysis();
// After every line in analysis mode: the computer plays no side, and the
// analysis of the current position runs to depth plies, unless lines
// are waiting to be handled first, input has ended, or the position has
// already been analysed to the end. Returns when a line stops it or when
// it has finished.
void continue_analysis(int depth);
// The answer to `.` during an analysis:
// "stat01: TIME NODES DEPTH MOVESLEFT TOTALMOVES", time in centiseconds,
// the root moves left to search at this depth and the root moves in all.
void print_analysis_status();
