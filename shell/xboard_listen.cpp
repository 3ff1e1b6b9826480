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

bool runs_during_analysis(const QueuedLine& line) {
    if (line.row == nullptr) return false;
    for (auto handler : HANDLERS_DURING_ANALYSIS)
        if (line.row->handler == handler) return true;
    return false;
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
        if (abandons_the_search(line)) {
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
        } else if (runs_during_analysis(line)) {
            line.row->handler(line.text);
            input_drop(0);
        } else {
            request_stop(STOP_AND_ABANDON);
            return;
        }
    }
}
