// `go` and `stop`: the book or a search, the limits of the search, its
// "info" lines, the listener that runs beside it, and the wait for `stop`
// after `go infinite`.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "book/book_file.h"
#include "search/sized_table.h"
#include "shell/game.h"
#include "shell/input.h"
#include "shell/strength.h"
#include "shell/uci.h"

namespace {

// The numbers `go` may carry, by the word before each.
enum GoNumber { WTIME, BTIME, WINC, BINC, MOVESTOGO, MOVETIME, DEPTH, NODES, MATE, GO_NUMBERS };
constexpr const char* GO_NUMBER_WORDS[GO_NUMBERS] = {
    "wtime", "btime", "winc", "binc", "movestogo", "movetime", "depth", "nodes", "mate",
};

struct GoLimits {
    int value[GO_NUMBERS];  // milliseconds, moves, plies or nodes
    bool given[GO_NUMBERS];
    bool infinite;
    bool searchmoves;       // `searchmoves` came, with legal moves after it or none
    int chosen_count;       // the legal moves it named, each once
    Move chosen[CHOSEN_MOVES_LIMIT];
    bool ponder;  // `go ponder`: no time limit until `ponderhit`
};

bool searching;          // a search runs for a `go`
bool info_printed;       // this search has written an info line
bool infinite_go;        // the `go` was infinite: its move waits for `stop`
bool stop_requested;     // `stop` (or what stands for it) came for this `go`
bool ponder_go;          // the `go` was `go ponder` and no `ponderhit` has come
bool ponder_asked;       // the `go` was `go ponder`: its best move names a reply
SearchLimits hit_limits; // the limits of a `go ponder` once `ponderhit` comes
Move expected_reply;     // the second move of the search's variation, legal, or NO_MOVE

void report_word(const char* what, std::string_view word) {
    printf("info string go: %s: ", what);
    fwrite(word.data(), 1, word.size(), stdout);
    putchar('\n');
}

// The moves after `searchmoves`, up to the next word of `go`: legal ones
// are kept, others reported.
void read_search_move(GoLimits& limits, std::string_view word) {
    const Move move = parse_uci_move(word);
    if (move == NO_MOVE) {
        report_word("searchmoves: not a legal move", word);
        return;
    }
    const Move* const begin = limits.chosen;
    const Move* const end = begin + limits.chosen_count;
    if (std::find(begin, end, move) == end && limits.chosen_count < CHOSEN_MOVES_LIMIT)
        limits.chosen[limits.chosen_count++] = move;
}

// Reads the words of `go`; words it does not know are reported and passed
// over.
GoLimits read_go(const char* p) {
    GoLimits limits = {};
    bool in_move_list = false;
    for (std::string_view word = next_word(p); !word.empty(); word = next_word(p)) {
        int number = 0;
        while (number < GO_NUMBERS && word != GO_NUMBER_WORDS[number]) number++;
        const bool keyword = number < GO_NUMBERS || word == "infinite" || word == "ponder" || word == "searchmoves";
        if (!keyword && in_move_list) {
            read_search_move(limits, word);
            continue;
        }
        in_move_list = false;
        if (word == "searchmoves") {
            limits.searchmoves = in_move_list = true;
            continue;
        }
        if (word == "infinite") {
            limits.infinite = true;
            continue;
        }
        if (word == "ponder") {
            limits.ponder = true;
            continue;
        }
        if (number == GO_NUMBERS) {
            report_word("ignored", word);
        } else if (read_int(p, limits.value[number])) {
            limits.given[number] = true;
        } else {
            report_word("a number must follow", word);
        }
    }
    return limits;
}

// The root moves and lines of the search, and the mate it looks for.
void choose_root(const GoLimits& go, SearchLimits& limits) {
    limits.lines = multi_pv;
    if (go.given[MATE]) limits.mate = go.value[MATE] < 1 ? 1 : go.value[MATE];
    if (!go.searchmoves) return;
    if (go.chosen_count == 0) {
        fputs("info string go: searchmoves names no legal move: every move is searched\n", stdout);
        return;
    }
    limits.only_chosen = true;
    limits.chosen_count = go.chosen_count;
    std::copy(go.chosen, go.chosen + go.chosen_count, limits.chosen);
}

// A time per move when it was given, else the clock of the side to move
// when it was given, else no limit; infinite has none.
TimeLimits time_limits(const GoLimits& limits) {
    const int side = game_board.side_to_move();
    const auto number = [&limits](int which) { return limits.given[which] ? limits.value[which] : 0; };
    if (!limits.infinite && limits.given[MOVETIME]) return budget_from_move_time(limits.value[MOVETIME]);
    if (!limits.infinite && limits.given[WTIME + side])
        return budget_from_clock(limits.value[WTIME + side], number(WINC + side), number(MOVESTOGO));
    return {};
}

int depth_limit(const GoLimits& limits) {
    if (!limits.given[DEPTH]) return MAX_SEARCH_DEPTH;
    const int depth = limits.value[DEPTH];
    return depth < 1 ? 1 : depth > MAX_SEARCH_DEPTH ? MAX_SEARCH_DEPTH : depth;
}

// The books' move when OwnBook is on, the game is within BookDepth and
// the position is in the .bin book or, where the variant allows it and it
// is wanted, in the text book; the candidates go out as
// "info string book: ...".
Move book_move() {
    if (!uci_own_book || !within_book_depth()) return NO_MOVE;
    // Every level plays the .bin book; the text book only the levels that
    // play the book.
    const bool from_bin_book = polyglot_has_move(game_board, game_stack);
    if (!from_bin_book &&
        (!level_plays_book() || !book_enabled || chess960 || !text_book_wanted() || !book_has_move(game_board, game_stack)))
        return NO_MOVE;
    fputs("info string ", stdout);
    return from_bin_book ? polyglot_probe(game_board, game_stack) : book_probe(game_board, game_stack);
}

// The second move of the result's variation when it is legal after the
// first, else NO_MOVE.
Move reply_in(const SearchResult& result) {
    if (result.move == NO_MOVE || result.pv.length < 2 || result.pv.moves[0] != result.move) return NO_MOVE;
    game_board.make_move(result.move);
    const Move reply = is_legal_move(game_board, game_stack, result.pv.moves[1]) ? result.pv.moves[1] : NO_MOVE;
    game_board.unmake_move();
    return reply;
}

// The reply expected after a book move: the books' likeliest, else the
// move the sized table holds for the position after it, when legal there.
Move reply_to_book_move(Move move) {
    game_board.make_move(move);
    Move reply = likeliest_book_move();
    TableHit hit;
    if (reply == NO_MOVE && sized_table_on() && probe_sized_table(game_board.kept_wide_hash(), hit) &&
        hit.move != NO_MOVE && is_legal_move(game_board, game_stack, hit.move))
        reply = hit.move;
    game_board.unmake_move();
    return reply;
}

// The move waits for the GUI: for `stop` after `go infinite`, for
// `ponderhit` or `stop` after `go ponder`.
bool waits_for_gui() { return infinite_go || ponder_go; }

// Searches as the game driver does: the book is dropped and the tables are
// cleared first, in the move's time, which began at origin.
Move search(const GoLimits& go, int64_t origin) {
    clear_search_tables();
    SearchLimits limits = move_search_limits(depth_limit(go), time_limits(go), origin);
    if (go.given[NODES]) limits.nodes = uint32_t(go.value[NODES] > 1 ? go.value[NODES] : 1);
    // Under a clock or a move time a proven mate is played at once; `go
    // depth` searches to its depth.
    const bool timed = go.given[MOVETIME] || go.given[WTIME + game_board.side_to_move()];
    limits.play_proven_mate = timed && !go.infinite && !go.given[DEPTH];
    choose_root(go, limits);
    // A level below full strength plays as its player would; an infinite
    // go is an analysis and sees what full strength sees.
    if (!go.infinite) limit_to_level(limits);
    hit_limits = limits;
    limits.ponder = go.ponder;
    searching = true;
    info_printed = false;
    const int64_t start = search_clock();
    const SearchResult result = run_search(game_board, game_stack.history_table, limits, uci_search_hooks);
    searching = false;
    expected_reply = reply_in(result);
    // A single legal move ends the search after its first iteration, which
    // the root does not show.
    if (!info_printed && result.move != NO_MOVE) {
        Variation pv;
        print_uci_thinking({1, result.score, search_clock() - start, result.nodes, result.move, pv, true});
    }
    return result.move;
}

// After `go infinite`: lines are answered until `stop`; after a `go ponder`
// whose search has ended, until `stop` or `ponderhit`. A command that needs
// the engine idle stands for `stop` too (a GUI must not send one before
// it), and runs once the move has been given. End of input gives the move.
void wait_for_stop() {
    static char line[INPUT_LINE_SIZE];
    while (!stop_requested && waits_for_gui()) {
        if (input_next_line(line, INPUT_LINE_SIZE) < 0) return;
        if (input_line_cut) {
            report_cut_line();
            continue;
        }
        const char* args = nullptr;
        const UciCommand* command = find_uci_command(line, &args);
        if (command != nullptr && command->while_searching == NEEDS_IDLE) {
            run_after_go(line);
            return;
        }
        uci_line(line);
    }
}

void print_score(int score) {
    if (score > MATE_BOUND)
        printf("mate %d", mate_in_moves(score));
    else if (score < -MATE_BOUND)
        printf("mate -%d", mate_in_moves(score));
    else
        printf("cp %d", score);
}

// The variation from the root, completed from the table (complete_line),
// each move made so that the next is written in its own position; the root
// position is restored. A search that ends with its first iteration has
// the move alone.
void print_variation(Move best_move, const Variation& pv) {
    if (pv.length == 0) {
        putchar(' ');
        print_uci_move(game_board, best_move);
        return;
    }
    Variation shown;
    complete_line(game_board, game_stack, pv, shown);
    const int root = game_board.ply;
    for (int i = 0; i < shown.length; i++) {
        putchar(' ');
        print_uci_move(game_board, shown.moves[i]);
        game_board.make_move(shown.moves[i]);
    }
    while (game_board.ply > root) game_board.unmake_move();
}

}  // namespace

SearchHooks uci_search_hooks = UCI_SEARCH_HOOKS;

void print_uci_thinking(const Iteration& report) {
    info_printed = true;
    const int64_t elapsed_ms = report.elapsed_ms;
    const bool detailed = elapsed_ms >= UCI_DETAIL_MS;
    const long long nps = (long long)report.nodes * 1000 / (elapsed_ms > 0 ? elapsed_ms : 1);
    const int permille = !detailed ? 0 : sized_table_on() ? table_hashfull() : hash_permille();
    const int count = report.line_count > 0 ? report.line_count : 1;
    for (int k = 0; k < count; k++) {
        printf("info depth %d", report.depth);
        if (detailed) printf(" seldepth %d", report.seldepth);
        if (report.line_count > 0) printf(" multipv %d", k + 1);
        fputs(" score ", stdout);
        print_score(report.line_count > 0 ? report.lines[k].score : report.score);
        printf(" time %lld nodes %u nps %lld", (long long)elapsed_ms, report.nodes, nps);
        if (detailed) printf(" hashfull %d", permille);
        fputs(" pv", stdout);
        if (report.line_count > 0)
            print_variation(report.lines[k].move, report.lines[k].pv);
        else
            print_variation(report.best_move, report.pv);
        putchar('\n');
    }
}

void print_uci_root_move(const RootMoveReport& report) {
    if (report.elapsed_ms < UCI_DETAIL_MS) return;
    printf("info depth %d currmove ", report.depth);
    print_uci_move(game_board, report.move);
    printf(" currmovenumber %d", report.number);
    putchar('\n');
}

void load_book_if_due() {
    if (!uci_book_due) return;
    uci_book_due = false;
    if (!uci_own_book || !book_enabled || chess960 || !text_book_wanted()) return;
    const char* reason = "";
    std::FILE* file = open_book_file(BOOK_FILE, &reason);
    if (file == nullptr) {
        printf("info string %s: %s\n", BOOK_FILE, reason);
        return;
    }
    std::fclose(file);
    // The book's lines start from the start position.
    game_board.read_fen(START_FEN);
    book_load(BOOK_FILE);
    restore_uci_position();
}

void uci_go(const char* args) {
    // The move's time runs from here: reading the book and probing it,
    // and clearing the tables, are part of it.
    const int64_t origin = search_clock();
    const GoLimits limits = read_go(args);
    infinite_go = limits.infinite;
    ponder_go = ponder_asked = limits.ponder;
    stop_requested = false;
    expected_reply = NO_MOVE;
    load_book_if_due();
    Move best = limits.infinite ? NO_MOVE : book_move();
    if (best != NO_MOVE)
        expected_reply = reply_to_book_move(best);
    else
        best = search(limits, origin);
    if (waits_for_gui()) wait_for_stop();
    infinite_go = ponder_go = false;
    // The line goes out in one piece: a GUI that reads what has arrived
    // must not take "bestmove e2" for the move.
    char line[sizeof "bestmove  ponder \n" + 2 * UCI_MOVE_TEXT_SIZE] = "bestmove ";
    char* end = line + std::strlen(line);
    if (best == NO_MOVE) {
        std::strcpy(end, "0000");
    } else {
        write_uci_move(game_board, best, end);
        if (expected_reply != NO_MOVE && (uci_ponder || ponder_asked)) {
            end += std::strlen(end);
            std::strcpy(end, " ponder ");
            end += std::strlen(end);
            game_board.make_move(best);
            write_uci_move(game_board, expected_reply, end);
            game_board.unmake_move();
        }
    }
    end += std::strlen(end);
    *end++ = '\n';
    fwrite(line, 1, size_t(end - line), stdout);
}

void uci_ponderhit(const char*) {
    if (!ponder_go) return;
    ponder_go = false;
    SearchLimits limits = hit_limits;
    limits.origin_ms = NO_TIME_ORIGIN;
    ponder_hit(limits);
}

void uci_stop(const char*) {
    stop_requested = true;
    if (searching) request_stop(STOP_AND_PLAY);
}

void listen_to_uci() {
    const bool more_input = input_poll();
    for (int i = 0; i < input_queued(); i++) {
        if (input_queued_cut(i)) continue;  // reported after the search
        const char* line = input_queued_line(i);
        const char* args = nullptr;
        const UciCommand* command = find_uci_command(line, &args);
        if (command == nullptr) continue;  // answered after the search
        if (command->while_searching == ACTS_AT_ONCE) {
            command->handler(args);
            input_drop(i--);
        } else {
            // A command that needs the engine idle stands for `stop`: it runs
            // once the move has been given.
            uci_stop(args);
        }
    }
    // End of input: the move is given at once, then the program ends.
    if (!more_input) uci_stop("");
    // A full queue hides the lines behind it: the search gives way.
    if (input_queued() == INPUT_QUEUE_LINES) request_stop(STOP_AND_PLAY);
}
