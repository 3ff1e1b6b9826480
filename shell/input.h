// Input in protocol mode: standard input is read ahead into a byte buffer,
// so that lines that arrive while the engine searches are kept, in order,
// until the command loop takes them. At the console the loop reads with
// read_line instead and nothing is read ahead.
//
// Bytes flow one way: the file descriptor, then input_bytes (whole lines
// and at most one partial line at its end), then the line queue (whole
// lines the listener has looked at), then the command loop. A stage that is
// full leaves the bytes where they are, so nothing is lost: the kernel's
// pipe holds what input_bytes cannot.
#pragma once

#include <cstdint>

// The longest line the queue keeps; the rest of a longer line is dropped.
// A UCI "position" line of a game of 1,024 plies is about 5,200 characters.
constexpr int INPUT_LINE_SIZE = 8192;
// Lines the queue holds while the engine searches.
constexpr int INPUT_QUEUE_LINES = 32;
// Bytes read ahead of the queue.
constexpr int INPUT_BYTES_SIZE = 65536;

// Reads what standard input has ready, without waiting, and moves the whole
// lines into the queue while it has room. Returns false once input has
// ended and every byte has been taken into the queue.
bool input_poll();
// The number of lines in the queue, and line i of it (0 is the oldest).
int input_queued();
const char* input_queued_line(int i);
// Line i of the queue lost its end: it was longer than INPUT_LINE_SIZE - 1.
bool input_queued_cut(int i);
// Removes line i from the queue (a line that has already been acted on).
void input_drop(int i);

// Waits until a line is queued or input has ended; false on a read error,
// which the next input_next_line reports.
bool input_wait();

// The next line for the command loop: the oldest queued line, or else the
// next line from standard input, waiting for it. At most size - 1
// characters are stored with a terminating zero; the rest of the line is
// dropped. Returns the characters stored, READ_END when input has ended,
// READ_FAILED when reading failed READ_RETRY_LIMIT times running (each
// failure is reported as "error: ..."). A last line without a newline is
// still a line.
int input_next_line(char* buffer, int size);
// The line last returned by input_next_line was longer than its buffer.
extern bool input_line_cut;

// Where the bytes come from: standard input unless a test or the fuzz
// target puts its own reader in. A reader stores at most size bytes at
// buffer and returns how many, 0 at the end of input, or -1 on a read error
// (errno tells which). Called with wait false it must not block and returns
// INPUT_NOT_READY when nothing has arrived.
constexpr int INPUT_NOT_READY = -2;
using InputReader = int (*)(char* buffer, int size, bool wait);
extern InputReader input_reader;
int read_standard_input(char* buffer, int size, bool wait);
// Forgets everything read and queued and the end of input, as at start-up.
void input_reset();
