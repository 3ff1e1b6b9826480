// Program entry: start-up in a fixed order, then the command loop.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "search/strong.h"
#include "shell/annotate.h"
#include "shell/console.h"
#include "shell/game.h"

namespace {

// clang-format off
constexpr char BANNER_TITLE[] = "\nOstrel %s (Open Study and Training Reference Engine, Lite)\n";
constexpr char BANNER[] =
    "Console edition\n"
    "Besides normal chess, Ostrel plays the Knightmate variant,\n"
    "in which the royal piece jumps like a knight.\n"
    "\n"
    "Copyright (C) Vardolin and the Ostrel developers.\n"
    "Free software: you may copy, change and share it.\n"
    "It comes with no warranty of any kind.\n"
    "\n"
    "Type 'help' for a list of commands\n";
// clang-format on

// An interrupt during a console search stops it (the console's poll reads
// the flag); anywhere else it changes nothing. The handler installs itself
// again and sets a flag, nothing more.
void on_interrupt(int) {
    std::signal(SIGINT, on_interrupt);
    if (interrupt_armed) interrupt_pending = 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setbuf(stdout, nullptr);
    std::setbuf(stdin, nullptr);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);

    max_depth = START_MAX_DEPTH;
    init_keys();
    game_board.setup_fen(START_FEN);
    // "ostrel annotate ..." is a command of its own, without the banner.
    if (argc > 1 && std::strcmp(argv[1], "annotate") == 0) return annotate_main(argc - 2, argv + 2);

    std::printf(BANNER_TITLE, VERSION);
    std::fputs(BANNER, stdout);
    std::putchar('\n');
    std::signal(SIGINT, on_interrupt);

    // "-bookfile PATH" names the .bin book wherever it stands; of the other
    // arguments the last alone decides whether the text book is used.
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-bookfile") == 0 && i + 1 < argc)
            book_file_argument = argv[++i];
        else if (std::strcmp(argv[i], "-strong") == 0)
            choose_search_style(SEARCH_STRONG);
        else
            book_option = std::strcmp(argv[i], "-book") == 0;
    }
    // The console reports a book it cannot use here, before its first
    // prompt; xboard and UCI report it again in their own form.
    if (book_file_argument != nullptr && !choose_book_file(book_file_argument, book_file_report))
        std::printf("%s\n", book_file_report);

    return command_loop();
}
