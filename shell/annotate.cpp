// The run of `ostrel annotate`: its arguments, the file read, every game
// annotated in turn and written as soon as it is done, its graph beside
// the output, progress and faults on standard error, and Ctrl-C.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "shell/annotate.h"
#include "search/strong.h"
#include "shell/game.h"

namespace {

constexpr char USAGE[] =
    "usage: ostrel annotate GAMES.pgn [-o OUT.pgn] [--movetime MS | --depth N] [--threads N]\n"
    "                       [--search classic|strong]\n";
constexpr int EXIT_FAULTS = 1;     // a game had a fault, or the run was stopped
constexpr int EXIT_BAD_USAGE = 2;  // bad arguments, or a file that cannot be read or written
constexpr int64_t MOVE_TIME_LIMIT = 86400000;  // a day per move is the most asked for
// Without a terminal, progress is shown every this many moves.
constexpr int QUIET_PROGRESS_MOVES = 10;

// Set by the signal handler and read by the search's polling, hence a volatile sig_atomic_t, the
// type a handler may write. It stays set once raised, so each later poll asks for the stop again.
volatile std::sig_atomic_t stop_asked;

// The first Ctrl-C asks the run to stop after the game under way is
// dropped; a second one ends the program at once.
void on_interrupt(int) {
    stop_asked = 1;
    // With the default action back in place, the next SIGINT kills the process even if the search
    // never gets round to polling the flag.
    std::signal(SIGINT, SIG_DFL);
}

// A whole number from text, saturating at limit + 1; -1 when the text is
// not digits alone.
int64_t read_number(const char* text, int64_t limit) {
    if (*text == '\0') return -1;
    int64_t value = 0;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p < '0' || *p > '9') return -1;
        // Once value exceeds limit it stops growing, so a long digit string cannot overflow, while
        // the loop still checks the remaining characters. With limit 64, "999" goes 9, 99, stays
        // at 99 and returns 65.
        if (value <= limit) value = value * 10 + (*p - '0');
    }
    return value > limit ? limit + 1 : value;
}

// Returns false in every case, so that a caller can report the fault and fail in one return
// statement.
bool fail_usage(const std::string& message) {
    std::fprintf(stderr, "annotate: %s\n%s", message.c_str(), USAGE);
    return false;
}

bool read_options(int argc, char** argv, AnnotateOptions& options) {
    bool time_given = false, depth_given = false;
    for (int i = 0; i < argc; i++) {
        const std::string word = argv[i];
        const bool has_value = i + 1 < argc;
        // Takes the next argument as the option's value and advances i, so the loop does not read
        // it again as an option. Both failures of read_number, -1 and high + 1, lie outside low to
        // high, so the one range test refuses them too.
        auto number = [&](int64_t low, int64_t high, int64_t& value) {
            if (!has_value) return fail_usage(word + " needs a value");
            value = read_number(argv[++i], high);
            if (value < low || value > high)
                return fail_usage(word + " takes a number from " + std::to_string(low) + " to " +
                                  std::to_string(high) + ", not: " + argv[i]);
            return true;
        };
        int64_t value = 0;
        if (word == "-o") {
            if (!has_value) return fail_usage("-o needs a file name");
            options.output = argv[++i];
        } else if (word == "--movetime") {
            if (!number(1, MOVE_TIME_LIMIT, value)) return false;
            options.move_time_ms = value;
            time_given = true;
        } else if (word == "--depth") {
            if (!number(1, MAX_SEARCH_DEPTH, value)) return false;
            options.depth = int(value);
            depth_given = true;
        } else if (word == "--threads") {
            if (!number(1, MAX_SEARCH_THREADS, value)) return false;
            options.threads = int(value);
        } else if (word == "--search") {
            if (!has_value) return fail_usage("--search needs classic or strong");
            const std::string search = argv[++i];
            if (search != "classic" && search != "strong")
                return fail_usage("--search takes classic or strong, not: " + search);
            // The style takes effect at once instead of being kept in options, so it is set before
            // annotate_main starts any helper thread.
            choose_search_style(search == "strong" ? SEARCH_STRONG : SEARCH_CLASSIC);
        } else if (!word.empty() && word[0] == '-' && word != "-") {
            return fail_usage("unknown option: " + word);
        } else if (options.input.empty()) {
            options.input = word;
        } else {
            return fail_usage("one file of games, not two: " + word);
        }
    }
    if (options.input.empty()) return fail_usage("no file of games given");
    // Checked after the loop, so the order of the two options does not matter. The same option
    // given twice is accepted, and the last value counts.
    if (time_given && depth_given) return fail_usage("--movetime and --depth exclude each other");
    return true;
}

bool read_file(const std::string& path, std::string& text) {
    std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        std::fprintf(stderr, "annotate: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    char buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    // errno is saved before fclose, which may overwrite it, so that the message names the read's
    // error.
    const int error = errno;
    if (file != stdin) std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "annotate: cannot read %s: %s\n", path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}

// The graphs' names: the output (or, on standard output, the input) less
// its ".pgn", then "-N.svg".
std::string graph_stem(const AnnotateOptions& options) {
    std::string stem = options.output.empty() ? options.input : options.output;
    if (stem == "-") stem = "games";
    // "out/a.pgn" gives "out/a", and its third game's graph becomes "out/a-3.svg". A name that is
    // just ".pgn" is left whole, since cutting it would leave an empty stem.
    if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, ".pgn") == 0) stem.resize(stem.size() - 4);
    return stem;
}

bool write_text(std::FILE* out, const std::string& text, const std::string& name) {
    // The flush after each text hands a finished game to the system before the next one starts, so
    // a run killed later keeps it. It also brings out a write error here, while errno still
    // belongs to it.
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
        std::fprintf(stderr, "annotate: cannot write %s: %s\n", name.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

bool write_graph(const std::string& path, const std::string& svg) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "annotate: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    const bool written = write_text(file, svg, path);
    // fclose stands first in the condition so that the file is closed even when the write failed;
    // it can also report an error of its own.
    return std::fclose(file) == 0 && written;
}

bool progress_on_terminal;

std::string clock_text(int64_t ms) {
    // Rounds up to whole seconds, so 1 ms shows as 0:01 and only zero shows as 0:00; 3661000 ms
    // shows as 1:01:01.
    const int64_t seconds = (ms + 999) / 1000;
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", (long long)(seconds / 3600),
                      (long long)(seconds / 60 % 60), (long long)(seconds % 60));
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", (long long)(seconds / 60), (long long)(seconds % 60));
    return text;
}

}  // namespace

void poll_annotation_stop() {
    // The handler only raises the flag; the request to the search is made here, in ordinary code,
    // where calling into the engine is allowed.
    if (stop_asked) request_stop(STOP_AND_ABANDON);
}

void report_progress(const GameProgress& progress, int move, int moves) {
    const int64_t done = progress.plies_done + move;
    const int64_t left = progress.plies_total - done;
    const int64_t elapsed = wall_clock_ms() - progress.start_ms;
    // The time a position has taken so far stands for the rest.
    const int64_t left_ms = done > 0 ? elapsed * left / done : 0;
    char line[160];
    // Positions are counted in moves: the n-th move stands for plies 2n - 2
    // and 2n - 1 of the game, and the position after the last for the last.
    const int total = moves > 0 ? (moves + 1) / 2 : 1;
    // A game of 4 plies has 2 moves: plies 0 to 3 give 1, 1, 2, 2, and the position after the last
    // ply would give 3, so it is held at 2.
    const int current = move / 2 + 1 < total ? move / 2 + 1 : total;
    std::snprintf(line, sizeof line, "annotate: game %d of %d, move %d of %d, %s left", progress.game,
                  progress.games, current, total, done > 0 ? clock_text(left_ms).c_str() : "?");
    if (progress_on_terminal) {
        // Returns to the start of the line and erases to its end, so a shorter text leaves nothing
        // of a longer one behind.
        std::fprintf(stderr, "\r%s\033[K", line);
    } else if (move % (2 * QUIET_PROGRESS_MOVES) == 0) {
        std::fprintf(stderr, "%s\n", line);
    }
}

int annotate_main(int argc, char** argv) {
    AnnotateOptions options;
    if (!read_options(argc, argv, options)) return EXIT_BAD_USAGE;
    std::string text;
    if (!read_file(options.input, text)) return EXIT_BAD_USAGE;
    PgnFile file = read_pgn(text);
    for (const PgnError& error : file.errors)
        std::fprintf(stderr, "annotate: %s:%d: %s; the game there is skipped\n", options.input.c_str(), error.line,
                     error.message.c_str());

    // Writing over the games read would lose those not yet written when
    // the run is stopped.
    struct stat input_file, output_file;
    // Compares device and inode, which also catches a link or another spelling of the same path.
    // It has to come before the fopen below, since mode "wb" empties the file. An output that does
    // not exist yet fails its stat and passes.
    if (!options.output.empty() && stat(options.input.c_str(), &input_file) == 0 &&
        stat(options.output.c_str(), &output_file) == 0 && input_file.st_dev == output_file.st_dev &&
        input_file.st_ino == output_file.st_ino) {
        std::fprintf(stderr, "annotate: %s is the file of games itself; name another output\n", options.output.c_str());
        return EXIT_BAD_USAGE;
    }
    std::FILE* out = stdout;
    const std::string out_name = options.output.empty() ? "standard output" : options.output;
    if (!options.output.empty()) {
        out = std::fopen(options.output.c_str(), "wb");
        if (out == nullptr) {
            std::fprintf(stderr, "annotate: cannot write %s: %s\n", options.output.c_str(), std::strerror(errno));
            return EXIT_BAD_USAGE;
        }
    }
    set_search_threads(options.threads);
    progress_on_terminal = isatty(STDERR_FILENO) != 0;
    stop_asked = 0;
    std::signal(SIGINT, on_interrupt);

    GameProgress progress;
    progress.games = int(file.games.size());
    // A game of n plies has n + 1 positions, the last one included; plies_done grows by the same
    // count, so that the two agree at the end.
    for (const PgnGame& game : file.games) progress.plies_total += int64_t(game.line.moves.size()) + 1;
    progress.start_ms = wall_clock_ms();
    const std::string stem = graph_stem(options);
    int annotated = 0, faulty = 0;
    bool stopped = false, write_failed = false;
    for (size_t g = 0; g < file.games.size() && !write_failed; g++) {
        PgnGame& game = file.games[g];
        progress.game = int(g) + 1;
        GameJudgement judgement;
        std::string fault;
        const GameOutcome outcome = annotate_game(game, options, progress, judgement, fault);
        // Added whatever the outcome, so that a game given up early does not distort the count of
        // positions left.
        progress.plies_done += int64_t(game.line.moves.size()) + 1;
        if (progress_on_terminal) std::fputs("\r\033[K", stderr);
        // Leaves before the write, so the output ends with the last game that was finished.
        if (outcome == GAME_STOPPED) {
            stopped = true;
            break;
        }
        if (outcome == GAME_FAULT) {
            faulty++;
            std::fprintf(stderr, "annotate: game %d (line %d): %s; the game is written unchanged\n", progress.game,
                         game.first_line, fault.c_str());
        }
        // A game with a fault is written as well, so the output keeps every game read, in order,
        // up to a stop or a failed write.
        write_failed = !write_text(out, write_pgn(game), out_name);
        if (outcome == GAME_ANNOTATED) {
            annotated++;
            // Numbered by the game's place among the games read, not by the count annotated, so a
            // game with a fault leaves a gap in the graph numbers.
            const std::string graph = stem + "-" + std::to_string(g + 1) + ".svg";
            if (!write_graph(graph, graph_svg(game, judgement))) write_failed = true;
        }
    }
    // One thread means no helpers: the pool joins its helper threads here.
    set_search_threads(1);
    std::signal(SIGINT, SIG_DFL);
    if (out != stdout && std::fclose(out) != 0) write_failed = true;

    std::fprintf(stderr, "annotate: %d of %d games annotated", annotated, int(file.games.size()));
    if (faulty > 0) std::fprintf(stderr, ", %d written unchanged", faulty);
    if (!file.errors.empty()) std::fprintf(stderr, ", %d skipped for syntax errors", int(file.errors.size()));
    if (stopped) std::fprintf(stderr, "; stopped: the games before game %d are in %s", progress.game, out_name.c_str());
    std::fputc('\n', stderr);
    // A failed write outranks faults in the games, since the output is then incomplete.
    if (write_failed) return EXIT_BAD_USAGE;
    return faulty > 0 || stopped || !file.errors.empty() ? EXIT_FAULTS : EXIT_SUCCESS;
}
