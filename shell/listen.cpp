#include "shell/listen.h"

#include <cstdlib>
#include <cstring>

#include "shell/input.h"
#include "shell/line.h"
#include "shell/settings.h"

namespace {

// The first word of line equals word.
bool first_word_is(const char* line, const char* word) {
    while (is_blank(*line)) line++;
    const size_t length = std::strlen(word);
    return std::strncmp(line, word, length) == 0 && (line[length] == '\0' || is_blank(line[length]));
}

// Commands that end the game or change the position: the search stops and
// plays nothing, and the command then runs from the queue.
constexpr const char* ABANDONING_COMMANDS[] = {
    "new", "force", "result", "setboard", "undo", "remove", "white", "black", "variant", "edit",
};

void stop(int how) {
    if (search_stop == SEARCH_GOES_ON || how == STOP_AND_ABANDON) search_stop = how;
}

}  // namespace

void listen_to_xboard() {
    if (!input_poll()) stop(STOP_AND_ABANDON);
    for (int i = 0; i < input_queued(); i++) {
        const char* line = input_queued_line(i);
        if (first_word_is(line, "quit")) std::exit(EXIT_SUCCESS);
        if (first_word_is(line, "?")) {
            stop(STOP_AND_PLAY);
            input_drop(i--);  // done: it must not stop the next search too
            continue;
        }
        for (const char* word : ABANDONING_COMMANDS)
            if (first_word_is(line, word)) stop(STOP_AND_ABANDON);
    }
}
