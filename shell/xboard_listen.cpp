// Listening while the engine thinks under xboard: in a game and in analysis.
#include <cstdlib>
#include <cstring>

#include "shell/console.h"
#include "shell/game.h"
#include "shell/input.h"
#include "shell/xboard.h"

namespace {

// Commands that end the game or change the position: a game search stops
// and plays nothing, and the command then runs from the queue.
constexpr const char* ABANDONING_COMMANDS[] = {
    "new", "force", "result", "setboard", "fen", "undo", "remove", "white", "black", "variant", "edit",
};

// Handlers an analysis runs while it searches: they print at most a line
// of their own and change neither the position nor the search.
constexpr void (*HANDLERS_DURING_ANALYSIS[])(const char*) = {
    cmd_post, cmd_nopost, cmd_ping, cmd_move_now, cmd_nothing, cmd_otim, cmd_accepted, cmd_rejected,
    cmd_hard, cmd_easy, cmd_draw,
};
// Handlers a ponder search runs while it waits for the opponent's move,
// beside `time`: `easy` is not among them, since it ends the pondering.
constexpr void (*HANDLERS_WHILE_PONDERING[])(const char*) = {
    cmd_post, cmd_nopost, cmd_ping, cmd_move_now, cmd_nothing, cmd_otim, cmd_accepted, cmd_rejected, cmd_hard,
};

// Queued line i as the command loop will read it.
struct QueuedLine {
    char text[LINE_BUFFER_SIZE];
    const Command* row;  // nullptr for a line without a word

    explicit QueuedLine(int i) {
        std::strncpy(text, input_queued_line(i), LINE_LIMIT);
        text[LINE_LIMIT] = '\0';
        row = find_command(text);
    }
    bool is(const char* word) const { return first_word_is(text, word); }
};

bool abandons_the_search(const QueuedLine& line) {
    for (const char* word : ABANDONING_COMMANDS)
        if (line.is(word)) return true;
    return false;
}

template <size_t N>
bool runs_at_once(const QueuedLine& line, void (*const (&handlers)[N])(const char*)) {
    if (line.row == nullptr) return false;
    for (auto handler : handlers)
        if (line.row->handler == handler) return true;
    return false;
}

// Lower-case ASCII.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The line is one word, the expected reply: its coordinates in either case
// with or without '=' before the piece, or its standard notation, with or
// without the marks "+#!?" behind.
bool names_expected_reply(const QueuedLine& line) {
    if (line.row == nullptr || line.row->name != nullptr) return false;
    const char* p = line.text;
    while (is_blank(*p)) p++;
    const char* end = p;
    while (*end != '\0' && !is_blank(*end)) end++;
    for (const char* q = end; *q != '\0'; q++)
        if (!is_blank(*q)) return false;
    while (end > p && std::strchr("+#!?", end[-1]) != nullptr) end--;
    const size_t length = size_t(end - p);
    size_t san_length = std::strlen(ponder_san);
    while (san_length > 0 && std::strchr("+#", ponder_san[san_length - 1]) != nullptr) san_length--;
    if (length > 0 && length == san_length && std::strncmp(p, ponder_san, length) == 0) return true;
    const char* c = ponder_coordinates;
    for (const char* q = p; q < end; q++) {
        if (*q == '=' && q - p == 4) continue;
        if (*c == '\0' || lower(*q) != *c) return false;
        c++;
    }
    return end > p && *c == '\0';
}

// The opponent played the expected reply: the search goes on as the
// computer's move.
void take_hit() {
    ponder_outcome = PONDER_HIT;
    ponder_hit(game_move_limits(ponder_sent_ms));
}

}  // namespace

void listen_to_xboard() {
    if (!input_poll()) request_stop(STOP_AND_ABANDON);
    for (int i = 0; i < input_queued(); i++) {
        const QueuedLine line(i);
        if (line.row == nullptr) continue;
        if (line.row->handler == cmd_quit) std::exit(EXIT_SUCCESS);
        if (line.row->handler == cmd_move_now) {
            request_stop(STOP_AND_PLAY);
            input_drop(i--);  // done: it must not stop the next search too
            continue;
        }
        // An offer is for now: by the move it would be the engine's own.
        if (line.row->handler == cmd_draw) {
            answer_draw_during_search();
            input_drop(i--);
            continue;
        }
        if (abandons_the_search(line)) {
            request_stop(STOP_AND_ABANDON);
            return;
        }
    }
}

void listen_while_pondering() {
    if (ponder_outcome == PONDER_HIT) {
        listen_to_xboard();
        return;
    }
    if (!input_poll()) {
        ponder_outcome = PONDER_DROPPED;
        request_stop(STOP_AND_ABANDON);
        return;
    }
    while (input_queued() > 0) {
        const QueuedLine line(0);
        if (line.row != nullptr && line.row->handler == cmd_quit) std::exit(EXIT_SUCCESS);
        if (line.row == nullptr) {
            input_drop(0);
        } else if (line.row->handler == cmd_time) {
            // The computer's next move is the one at the root of the search.
            read_engine_clock(line.text, game_board.ply);
            input_drop(0);
        } else if (line.row->handler == cmd_draw) {
            answer_draw_during_search();
            input_drop(0);
        } else if (line.row->handler == cmd_hint) {
            answer_hint_while_pondering();
            input_drop(0);
        } else if (runs_at_once(line, HANDLERS_WHILE_PONDERING)) {
            line.row->handler(line.text);
            input_drop(0);
        } else if (names_expected_reply(line)) {
            input_drop(0);  // it is on the board already
            take_hit();
            listen_to_xboard();
            return;
        } else {
            ponder_outcome = PONDER_DROPPED;
            request_stop(STOP_AND_ABANDON);
            return;
        }
    }
}

void listen_while_analyzing() {
    if (!input_poll()) {
        request_stop(STOP_AND_ABANDON);
        return;
    }
    while (input_queued() > 0) {
        const QueuedLine line(0);
        if (line.row != nullptr && line.row->handler == cmd_quit) std::exit(EXIT_SUCCESS);
        if (line.row == nullptr) {
            input_drop(0);  // no word: the loop would skip it too
        } else if (line.is(".")) {
            print_analysis_status();
            input_drop(0);
        } else if (runs_at_once(line, HANDLERS_DURING_ANALYSIS)) {
            line.row->handler(line.text);
            input_drop(0);
        } else {
            request_stop(STOP_AND_ABANDON);
            return;
        }
    }
}
