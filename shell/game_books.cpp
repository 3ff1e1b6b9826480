// The books beside the search: which .bin book is asked for, how deep into
// a game the books answer, the book's move for the game driver, and what
// the books say of a position when asked (`bk`, hints, ponder moves).
#include <cstdio>

#include "book/book_file.h"
#include "shell/game.h"
#include "shell/line.h"
#include "shell/strength.h"

char book_file_name[BOOK_PATH_SIZE];
const char* book_file_argument;
char book_file_report[POLYGLOT_REPORT_SIZE];
int book_depth;

namespace {

// The .bin book has had no answer in this game: it is not asked again.
bool left_bin_book;

// The candidates of the .bin book here, else those of the text book.
int candidates_here(BookCandidate* candidates) {
    const int count = polyglot_candidates(game_board, game_stack, candidates, BOOK_CANDIDATE_LIMIT);
    return count > 0 ? count : book_candidates(game_board, game_stack, candidates, BOOK_CANDIDATE_LIMIT);
}

}  // namespace

bool choose_book_file(const char* path, char* report) {
    polyglot_close();
    left_bin_book = false;
    // A report of the book asked for before no longer holds.
    book_file_report[0] = '\0';
    // A path too long for the name is too long for the system as well.
    std::snprintf(book_file_name, sizeof book_file_name, "%s", path);
    return path[0] == '\0' || polyglot_load(path, report);
}

void book_load(const char* name) {
    book_count = 0;
    const char* reason = "";
    std::FILE* file = open_book_file(name, &reason);
    if (file == nullptr) {
        printf("%s: %s\n", name, reason);
        return;
    }
    char line[LINE_BUFFER_SIZE];
    while (read_line(line, file) >= 0) book_add_line(game_board, game_stack, line);
    std::fclose(file);
    book_merge();
}

bool within_book_depth() { return book_depth == 0 || game_board.ply < book_depth; }

void return_to_book() { left_bin_book = false; }

Move game_book_move() {
    if (!within_book_depth()) return NO_MOVE;
    // A .bin book was named on purpose: every level plays it. The text
    // book is for the levels that play the book.
    const bool text_book = level_plays_book();
    if (polyglot_count > 0 && !knightmate && !chess960 && !left_bin_book) {
        // Without a text book to ask next, the .bin book prints the empty
        // line of a position it cannot answer.
        if (polyglot_has_move(game_board, game_stack) || !text_book || book_count == 0) {
            const Move move = polyglot_probe(game_board, game_stack);
            left_bin_book = move == NO_MOVE;
            return move;
        }
        left_bin_book = true;
    }
    return text_book ? book_probe(game_board, game_stack) : NO_MOVE;
}

Move likeliest_book_move() {
    BookCandidate candidates[BOOK_CANDIDATE_LIMIT];
    return likeliest_candidate(candidates, candidates_here(candidates));
}

void print_book_moves() {
    BookCandidate candidates[BOOK_CANDIDATE_LIMIT];
    const int count = candidates_here(candidates);
    int64_t sum = 0;
    for (int i = 0; i < count; i++) sum += candidates[i].weight;
    for (int i = 0; i < count; i++) {
        putchar(' ');
        print_san(game_board, game_stack, candidates[i].move);
        printf(" %d (%d%%)\n", candidates[i].weight, int((candidates[i].weight * int64_t(200) + sum) / (2 * sum)));
    }
    if (count == 0) fputs(" no book moves\n", stdout);
    putchar('\n');
}
