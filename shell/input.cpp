#include "shell/input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shell/line.h"

bool input_line_cut;

namespace {

// Bytes read from standard input and not yet moved into the queue.
char input_bytes[INPUT_BYTES_SIZE];
int input_length;
bool input_ended;  // read gave end of file

// The queue: a ring of lines, each zero-terminated, cut at INPUT_LINE_SIZE - 1.
char queue_lines[INPUT_QUEUE_LINES][INPUT_LINE_SIZE];
bool queue_cut[INPUT_QUEUE_LINES];
int queue_first, queue_count;

char* queue_slot(int i) { return queue_lines[(queue_first + i) % INPUT_QUEUE_LINES]; }

// Reads once into input_bytes. Returns false on a read error (errno tells
// which) and, when not waiting, when nothing has arrived.
bool read_more(bool wait) {
    const int room = INPUT_BYTES_SIZE - input_length;
    int got = input_reader(input_bytes + input_length, room, wait);
    if (got < 0) return false;
    if (got > room) got = room;  // a reader that claims more than it was given room for
    if (got == 0) input_ended = true;
    input_length += got;
    return true;
}

// The bytes up to the next newline belong to a line already cut.
bool dropping_rest;

// Moves the first line of input_bytes into the queue. A line that fills the
// whole buffer without its end keeps its start; the rest is dropped up to
// the newline.
bool move_line_to_queue() {
    if (queue_count == INPUT_QUEUE_LINES || input_length == 0) return false;
    const char* end = static_cast<const char*>(std::memchr(input_bytes, '\n', size_t(input_length)));
    const bool whole = end != nullptr;
    if (!whole && !input_ended && input_length < INPUT_BYTES_SIZE) return false;  // wait for its end
    const int length = whole ? int(end - input_bytes) : input_length;
    const int consumed = whole ? length + 1 : length;
    if (dropping_rest) {
        dropping_rest = !whole;
    } else {
        const int stored = length < INPUT_LINE_SIZE - 1 ? length : INPUT_LINE_SIZE - 1;
        const int slot = (queue_first + queue_count) % INPUT_QUEUE_LINES;
        std::memcpy(queue_lines[slot], input_bytes, size_t(stored));
        queue_lines[slot][stored] = '\0';
        // A partial line that filled the buffer: its rest goes, unless input
        // ended there.
        dropping_rest = !whole && !input_ended;
        queue_cut[slot] = stored < length || dropping_rest;
        queue_count++;
    }
    std::memmove(input_bytes, input_bytes + consumed, size_t(input_length - consumed));
    input_length -= consumed;
    return true;
}

}  // namespace

InputReader input_reader = read_standard_input;

int read_standard_input(char* buffer, int size, bool wait) {
    // Waiting in poll first also serves a descriptor left non-blocking.
    pollfd fd = {STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&fd, 1, wait ? -1 : 0);
    if (!wait && ready <= 0) return INPUT_NOT_READY;
    const ssize_t got = read(STDIN_FILENO, buffer, size_t(size));
    return got < 0 ? -1 : int(got);
}

void input_reset() {
    input_length = 0;
    input_ended = false;
    dropping_rest = false;
    queue_first = queue_count = 0;
    input_line_cut = false;
}

bool input_poll() {
    // A read error is left for the next blocking read to report.
    while (!input_ended && input_length < INPUT_BYTES_SIZE && read_more(false)) {
    }
    while (move_line_to_queue()) {
    }
    return !(input_ended && input_length == 0);
}

int input_queued() { return queue_count; }

const char* input_queued_line(int i) { return queue_slot(i); }

bool input_queued_cut(int i) { return queue_cut[(queue_first + i) % INPUT_QUEUE_LINES]; }

void input_drop(int i) {
    for (int j = i; j + 1 < queue_count; j++) {
        std::memcpy(queue_slot(j), queue_slot(j + 1), INPUT_LINE_SIZE);
        queue_cut[(queue_first + j) % INPUT_QUEUE_LINES] = queue_cut[(queue_first + j + 1) % INPUT_QUEUE_LINES];
    }
    queue_count--;
}

bool input_wait() {
    while (queue_count == 0 && !input_ended) {
        if (move_line_to_queue()) continue;
        if (!read_more(true)) return false;
    }
    return true;
}

int input_next_line(char* buffer, int size) {
    int failures = 0;
    while (queue_count == 0) {
        if (move_line_to_queue()) continue;
        if (input_ended) return READ_END;
        errno = 0;
        if (read_more(true)) {
            failures = 0;
            continue;
        }
        std::printf("error: %s\n", std::strerror(errno));
        if (++failures >= READ_RETRY_LIMIT) return READ_FAILED;
    }
    const char* line = queue_slot(0);
    const int length = int(std::strlen(line));
    const int stored = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, line, size_t(stored));
    buffer[stored] = '\0';
    input_line_cut = stored < length || queue_cut[queue_first];
    queue_first = (queue_first + 1) % INPUT_QUEUE_LINES;
    queue_count--;
    return stored;
}
