// Listening while the engine thinks (protocol mode): the search's listener
// reads the lines that arrive, acts at once on those that stop the search,
// and leaves the others queued for the command loop.
#pragma once

// The listener of xboard mode, installed by `xboard`.
void listen_to_xboard();
