// Listening while the engine thinks (protocol mode): the search's listener
// reads the lines that arrive, acts at once on those that concern the
// search under way, and leaves the others queued, in order, for the
// command loop.
//
// A queued line is judged as the loop will read it: cut to LINE_LIMIT
// characters, its first word looked up in the command table. Lines are
// taken oldest first; a line that stops the search for the loop ends the
// listening, since the lines after it belong to what comes after it.
#pragma once

// The listener of a game search in xboard mode, installed by `xboard`:
// `quit` leaves at once, `?` plays the best move found so far, new, force,
// result, setboard, fen, undo, remove, white, black, variant and edit stop
// the search without a move; every other line waits for the search's end.
void listen_to_xboard();

// The listener of an analysis: `quit` leaves, `.` prints the status line,
// and the lines that neither change the position nor start anything (post,
// nopost, ping, ?, hard, easy, otim, random, computer, memory, accepted,
// rejected) are run at once; any other line stops the analysis and goes to
// the command loop.
void listen_while_analyzing();
