// Showing the position (`board`, `d`) and the game so far (`pgn`).
#include <cstdio>
#include <cstring>
#include <ctime>

#include "shell/console.h"
#include "shell/game.h"

namespace {

// PGN keeps its lines under 80 columns.
constexpr int PGN_LINE_LIMIT = 79;

// The moves of the game, oldest first, while `pgn` writes them.
Move record[MAX_UNDO_FRAMES];

// The diagram from White's side: rank 8 on top, files a to h from the left,
// "." on an empty square.
void print_diagram() {
    fputs("  +-----------------+\n", stdout);
    for (int rank = 7; rank >= 0; rank--) {
        printf("%d |", rank + 1);
        for (int file = 0; file < 8; file++) {
            const int piece = game_board.position.board[file * 8 + rank];
            printf(" %c", piece == EMPTY ? '.' : PIECE_LETTERS[piece]);
        }
        fputs(" |\n", stdout);
    }
    fputs("  +-----------------+\n", stdout);
    fputs("    a b c d e f g h\n", stdout);
}

// The field-th blank-separated field of a FEN (0 the placement), printed
// with the line's label.
void print_fen_field(const char* label, const char* fen, int field) {
    for (int i = 0; i < field; i++) fen = std::strchr(fen, ' ') + 1;
    printf("%s: %.*s\n", label, int(std::strcspn(fen, " ")), fen);
}

// PGN movetext: words joined by blanks, a move and its number kept
// together, a new line begun before a word that would pass PGN_LINE_LIMIT.
struct MoveText {
    int column = 0;

    void add(const char* word) {
        const int length = int(std::strlen(word));
        if (column > 0 && column + 1 + length > PGN_LINE_LIMIT) {
            putchar('\n');
            column = 0;
        }
        if (column > 0) {
            putchar(' ');
            column++;
        }
        fputs(word, stdout);
        column += length;
    }
};

void print_tag(const char* name, const char* value) { printf("[%s \"%s\"]\n", name, value); }

// Today's date as PGN writes it, "2026.12.22".
void print_date_tag() {
    char date[16] = "????.??.??";
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    if (local != nullptr) std::strftime(date, sizeof date, "%Y.%m.%d", local);
    print_tag("Date", date);
}

// The tags, for a game that began from the position described by fen.
void print_tags(const char* result, const char* fen) {
    print_tag("Event", "?");
    print_tag("Site", "?");
    print_date_tag();
    print_tag("Round", "-");
    print_tag("White", computer_in_game(0) ? "Ostrel" : "?");
    print_tag("Black", computer_in_game(1) ? "Ostrel" : "?");
    print_tag("Result", result);
    // The start position has no clocks of its own; its first four fields
    // are START_FEN. A Chess960 game always names its start.
    if (chess960 || std::strncmp(fen, START_FEN, sizeof START_FEN - 1) != 0) {
        print_tag("SetUp", "1");
        print_tag("FEN", fen);
    }
    const char* variant = chess960 ? "Chess960" : variant_in_force();
    if (std::strcmp(variant, "normal") != 0) print_tag("Variant", variant);
}

}  // namespace

void cmd_board(const char*) {
    char fen[FEN_TEXT_SIZE];
    game_board.write_fen(fen);
    print_diagram();
    printf("side to move: %s\n", game_board.side_to_move() == 0 ? "white" : "black");
    print_fen_field("castling rights", fen, 2);
    print_fen_field("en passant", fen, 3);
    game_board.compute_attacks();
    printf("in check: %s\n", game_board.royal_piece_in_check() ? "yes" : "no");
    if (knightmate)
        fputs("variant: knightmate (K jumps like a knight, N steps like a king)\n", stdout);
    else
        printf("variant: %s\n", variant_in_force());
    printf("fen %s\n", fen);
}

// The game is taken back to its first position for the tags and then played
// forward again move by move, each written in standard notation before it
// is made; at the end the game stands where it stood.
void cmd_pgn(const char*) {
    const char* result = game_result();
    const int count = game_board.game_moves(record);
    for (int i = 0; i < count; i++) game_board.unmake_move();
    char fen[FEN_TEXT_SIZE];
    game_board.write_fen(fen);
    print_tags(result, fen);
    putchar('\n');

    MoveText text;
    const int first_ply = game_board.ply;
    for (int i = 0; i < count; i++) {
        // "12. Nf3" for White, "12... Nf3" for a Black move that begins the
        // game, the move alone for any other.
        char word[SAN_TEXT_SIZE + 16] = "";
        int length = 0;
        if (game_board.side_to_move() == 0 || game_board.ply == first_ply)
            length = snprintf(word, sizeof word, game_board.side_to_move() == 0 ? "%d. " : "%d... ", game_board.ply / 2 + 1);
        write_san(game_board, game_stack, record[i], word + length);
        text.add(word);
        game_board.make_move(record[i]);
    }
    text.add(result);
    putchar('\n');
}
