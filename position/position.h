// One chess position and everything kept with it, as a value: the `Board`.
//
// Squares are numbered as position/squares.h says (file * 8 + rank). The
// `Position` record is 67 bytes and is also read as a byte array
// (`position_bytes`): the undo stack restores a changed byte by its index,
// squares and state bytes alike. Only the FEN reader, `make_move` and
// `unmake_move` change it. `ply` counts half-moves; its lowest bit is the
// side to move (0 white). The same three keep what is derived from the
// board square by square (the hash keys of the pieces, the sums of
// square_values and placement_values, the piece sets); the attack maps
// are rebuilt from the board when they are needed.
//
// Every operation works on the Board it is given (or that it is a member
// of): the game layer owns the game's Board, each search thread its own,
// and a helper thread starts from a copy of the main thread's. Nothing here
// is global but the fixed tables, the random generator and its keys, and
// the variant switch.
//
// This header knows one thing of the moves layer: the move encoding
// (moves/encoding.h), since make_move reads moves; that header includes
// nothing above the square names. The values whose sum the position keeps
// (square_values) mean nothing to it: the evaluation fills them and reads
// the sum (search/search.h).
//
// Which call comes before which, on one Board:
//   - compute_attacks (or, after a move of the search,
//     compute_attacks_if_legal) before anything that reads the maps:
//     generate_moves, evaluate, side_in_check, find_hopeless_moves,
//     has_legal_move, and the legality test after a move, mover_in_check
//     (is_illegal makes the move and runs compute_attacks itself);
//     make_move and unmake_move do not touch the maps, which describe the
//     old position until the next compute_attacks;
//   - refresh_board_state after writing the board, square_values,
//     placement_values or the key bytes directly (setup_fen runs it
//     itself), and on every Board after init_keys, before the next
//     make_move, kept_position_hash or evaluate;
//   - init_keys once at start-up, before the first setup_fen, whose hash
//     it records;
//   - reset_stacks after changing ply by hand (`white`, `black`), so that
//     hash_history[ply] holds the current position.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "moves/encoding.h"
#include "position/castling.h"
#include "position/limits.h"
#include "position/squares.h"

// ---------------------------------------------------------------------------
// Pieces: one byte, in the order of PIECE_LETTERS. A black code is the white
// code of the same kind plus 6. In Knightmate the king codes stand for the
// royal piece (it jumps like a knight) and the knight codes for the piece
// that steps like a king.
enum Piece : uint8_t {
    EMPTY = 0,
    WHITE_KING, WHITE_QUEEN, WHITE_ROOK, WHITE_BISHOP, WHITE_KNIGHT, WHITE_PAWN,
    BLACK_KING, BLACK_QUEEN, BLACK_ROOK, BLACK_BISHOP, BLACK_KNIGHT, BLACK_PAWN,
};
constexpr int PIECE_CODES = 13;
constexpr char PIECE_LETTERS[] = "-KQRBNPkqrbnp";
constexpr int BLACK_OFFSET = 6;  // BLACK_QUEEN == WHITE_QUEEN + BLACK_OFFSET

constexpr bool is_white(int piece) { return piece >= WHITE_KING && piece <= WHITE_PAWN; }
constexpr bool is_black(int piece) { return piece >= BLACK_KING; }

// ---------------------------------------------------------------------------
// The position record.
struct Position {
    uint8_t board[64];         // the Piece on each square
    uint8_t castle_flags;      // 1 white short, 2 white long, 4 black short, 8 black long
    uint8_t ep_square;         // square of the pawn that just made a flagged
                               // double step, which may be taken en passant; 0 none
    uint8_t irreversible_ply;  // low 8 bits of the ply reached by the latest
                               // capture or pawn move, or of the set-up position
};
static_assert(sizeof(Position) == 67, "the position is read as 67 bytes");

// Byte indexes of the state fields when the record is read as bytes.
constexpr int CASTLE_FLAGS_INDEX = 64;
constexpr int EP_SQUARE_INDEX = 65;
constexpr int IRREVERSIBLE_PLY_INDEX = 66;

constexpr int CASTLE_WHITE_SHORT_RIGHT = 1;
constexpr int CASTLE_WHITE_LONG_RIGHT = 2;
constexpr int CASTLE_BLACK_SHORT_RIGHT = 4;
constexpr int CASTLE_BLACK_LONG_RIGHT = 8;



// Set by the `variant` command: 1 while Knightmate rules are in force.
// The attack maps, the generator and the evaluation tables read it.
extern int knightmate;
// Set by the variant (and UCI's UCI_Chess960): 1 while Chess960's castling
// is in force. The FEN reader and writer, the keys of the rights and the
// text of castling moves read it (position/castling.h).
extern int chess960;

// ---------------------------------------------------------------------------
// Direction tables. Direction sets are byte masks walked lowest bit first;
// the offset tables are indexed by the bit value itself (1, 2, 4, ... 128).
//
//   king step bits        knight jump bits
//     128   1   2            .   1   .   2   .
//      64   x   4           64   .   .   .   4
//      32  16   8            .   .   x   .   .
//                          128   .   .   .   8
//                            .  16   .  32   .
// (files a..h run left to right, rank 8 is on top)
// Rooks use the straight directions (bits 0x55), bishops the diagonal ones
// (bits 0xAA), queens and kings all eight.

namespace detail {
constexpr int STEP_FILE[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int STEP_RANK[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int JUMP_FILE[8] = {-1, 1, 2, 2, -1, 1, -2, -2};
constexpr int JUMP_RANK[8] = {2, 2, 1, -1, -2, -2, 1, -1};

// Bit d of the result is set when the step (df[d], dr[d]) from the square
// stays on the board.
constexpr uint8_t on_board_bits(int square, const int* df, const int* dr) {
    int bits = 0;
    for (int d = 0; d < 8; d++) {
        int f = file_of(square) + df[d], r = rank_of(square) + dr[d];
        if (f >= 0 && f < 8 && r >= 0 && r < 8) bits |= 1 << d;
    }
    return uint8_t(bits);
}

struct SquareMasks {
    uint8_t bits[64];
};
constexpr SquareMasks square_masks(const int* df, const int* dr) {
    SquareMasks masks{};
    for (int s = 0; s < 64; s++) masks.bits[s] = on_board_bits(s, df, dr);
    return masks;
}

struct BitOffsets {
    int8_t offset[129];
};
constexpr BitOffsets bit_offsets(const int* df, const int* dr) {
    BitOffsets table{};
    for (int d = 0; d < 8; d++) table.offset[1 << d] = int8_t(df[d] * 8 + dr[d]);
    return table;
}

constexpr SquareMasks KING_STEPS = square_masks(STEP_FILE, STEP_RANK);
constexpr SquareMasks KNIGHT_JUMPS = square_masks(JUMP_FILE, JUMP_RANK);
constexpr BitOffsets STEP_OFFSETS = bit_offsets(STEP_FILE, STEP_RANK);
constexpr BitOffsets JUMP_OFFSETS = bit_offsets(JUMP_FILE, JUMP_RANK);

constexpr SquareMasks castle_masks() {
    SquareMasks masks{};
    masks.bits[A1] = CASTLE_WHITE_LONG_RIGHT;
    masks.bits[E1] = CASTLE_WHITE_SHORT_RIGHT | CASTLE_WHITE_LONG_RIGHT;
    masks.bits[H1] = CASTLE_WHITE_SHORT_RIGHT;
    masks.bits[A8] = CASTLE_BLACK_LONG_RIGHT;
    masks.bits[E8] = CASTLE_BLACK_SHORT_RIGHT | CASTLE_BLACK_LONG_RIGHT;
    masks.bits[H8] = CASTLE_BLACK_SHORT_RIGHT;
    return masks;
}
constexpr SquareMasks CASTLE_MASKS = castle_masks();
}  // namespace detail

// king_steps[s]: the king directions that stay on the board from s
// (7 at a1, 255 at e4); knight_jumps[s] likewise for the jumps.
inline constexpr const uint8_t (&king_steps)[64] = detail::KING_STEPS.bits;
inline constexpr const uint8_t (&knight_jumps)[64] = detail::KNIGHT_JUMPS.bits;
// step_offset[1] = +1 (one rank up), step_offset[4] = +8 (one file right) ...
inline constexpr const int8_t (&step_offset)[129] = detail::STEP_OFFSETS.offset;
inline constexpr const int8_t (&jump_offset)[129] = detail::JUMP_OFFSETS.offset;
// castle_mask[s]: the castling rights lost when a move touches s
// (a1 2, e1 3, h1 1, a8 8, e8 12, h8 4, all else 0) in normal chess.
// make_move reads the Board's castling.lost, which is this table there.
inline constexpr const uint8_t (&castle_mask)[64] = detail::CASTLE_MASKS.bits;

namespace detail {
constexpr bool normal_castling_loses_by_castle_mask() {
    for (int s = 0; s < 64; s++)
        if (NORMAL_CASTLING.lost[s] != castle_mask[s]) return false;
    return true;
}
}  // namespace detail
static_assert(detail::normal_castling_loses_by_castle_mask(), "normal chess loses its rights by castle_mask");

// ---------------------------------------------------------------------------
// Random generator and hashing.

// State of the minimal standard generator: 1 at process start, always in
// 1..2,147,483,646 afterwards.
extern int32_t random_state;
// One step of the generator (16807 * state mod 2^31 - 1); stored and returned.
int32_t next_random();

// 12 x 64 keys of 32 bits, stored as bytes: the key of piece p on square s
// is the four bytes from (p - 1) * 256 + s * 4, lowest byte first.
constexpr int ZOBRIST_BYTES = 3072;
extern uint8_t zobrist_keys[ZOBRIST_BYTES];
// Draws all 3,072 key bytes: byte i is the low byte of the (i + 1)th step.
void init_keys();

inline uint32_t zobrist_key(int piece, int square) {
    const uint8_t* b = zobrist_keys + (piece - 1) * 256 + square * 4;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// XOR of the keys of every piece on the board, then XOR 1 when white is to

// The high half of the square key of piece on square, from its zobrist key
// by a fixed mixing function, so the random generator is not stepped.
uint32_t wide_key_half(int piece, int square);
// The 64-bit key of a position is board_keys with WHITE_TO_MOVE_KEY folded
// in when White is to move (Board::kept_wide_hash).
constexpr uint64_t WHITE_TO_MOVE_KEY = 0x9E3779B900000001ULL;

// ---------------------------------------------------------------------------
// FEN texts that need no position.

constexpr char START_FEN[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// Strict checks for positions a graphical interface sends, made before the
// position is set up; the reader above stays as lenient as it is.
//
// fen_is_well_formed: the text, after any leading blanks, is a placement of
// exactly eight ranks split by single slashes, each of exactly eight squares
// (the reader's letters, or a digit 1 to 8 for that many empty squares),
// then blanks and the side letter w or b, then optionally the castling
// field ("-" or one to four different letters of KQkq), the en passant
// field ("-", or a file and rank 6 with white to move, rank 3 with black to
// move), the half-move clock and the move number (1 to 9 digits each), and
// nothing else but blanks.
bool fen_is_well_formed(const char* text);

// Why a position cannot be played from.
enum PositionFault : uint8_t {
    POSITION_POSSIBLE,          // no fault
    ROYAL_PIECES_NOT_ONE_EACH,  // not exactly one king-coded piece of each colour
    PAWN_ON_EDGE_RANK,          // a pawn on rank 1 or 8
    SIDE_NOT_TO_MOVE_IN_CHECK,  // the king of the side that has just moved is attacked
};

// The longest text write_fen writes: 64 pieces and 7 slashes, the side,
// "KQkq", a square and two numbers with their blanks.
constexpr int FEN_TEXT_SIZE = 112;

// Each move made pushes one frame on a Board's `undo_stack`: the mark
// UNDO_MARK, then (old value, byte index) pairs in the order the bytes were
// changed. Indexes are 0..66, so read as signed bytes they are never
// negative, while the mark is.
constexpr uint8_t UNDO_MARK = 0xFF;

// ---------------------------------------------------------------------------
// Attack and pawn maps, rebuilt from the board by compute_attacks.
struct AttackMaps {
    uint8_t attacks[64];  // how many of this colour's pieces attack each square
    int32_t king;         // square of this colour's king-coded piece; 0 if none
    uint8_t pawns[10];    // pawns[file + 1]: this colour's pawns on that file;
                          // pawns[0] and pawns[9] stay 0
    uint64_t attacked;    // bit s set: attacks[s] is not 0
    uint64_t more;        // bit s set: attacks[s] is above the other colour's
};


// compute_attacks_if_legal leaves the counts and the pawns per file of
// checking builds filled with this, so that a read of them shows.
constexpr uint8_t STALE_COUNT = 0xA5;


// Moves of the side to move that the maps of the current position already
// show to leave its king-coded piece attacked, so that a search need not
// make them: a move of that piece, castling included, to a square the
// other side attacks (whoever reaches it still does afterwards: the square
// the piece leaves was not on the way, and a castling rook can only stand
// in the way), and, in check, any move of another piece that neither takes
// the checking piece nor stands between it and the king (the other
// SPECIAL_FLAG moves, en passant among them, are left to the legality
// test). With no such piece or with several, it rules out nothing.
struct HopelessMoves {
    int king;               // square of the king-coded piece; 64 when it rules out nothing
    uint64_t king_unsafe;   // where that piece may not go
    uint64_t check_answers; // where another piece must go: every square when not in check
};

// What a quiet move would do if made (Board::test_quiet_move).
struct QuietMoveTest {
    bool legal;        // the mover's king-coded piece is not left attacked
    bool gives_check;  // the other side's is attacked
};

// Two sets of squares side by side, 64 bits each (bit s for square s): the
// attack maps keep White's in lane 0 and Black's in lane 1, so that one
// instruction steps or fills both (position/bitboards.h).
using BitboardPair = uint64_t __attribute__((vector_size(16)));

// The squares of every piece kind on the board, kept square by square by
// the FEN reader, make_move and unmake_move (position/make.cpp).
// of[WHITE_ROOK] holds White's rooks in lane 0 and Black's in lane 1;
// of[EMPTY] the empty squares in both lanes.
constexpr int PIECE_KINDS = WHITE_PAWN + 1;  // EMPTY and the six kinds
struct PieceSets {
    BitboardPair of[PIECE_KINDS];
};


// Reports on standard error that a kept value differs from its full
// recomputation, and stops the program (checking builds only).
[[noreturn]] void report_broken_state(const char* what);

// ---------------------------------------------------------------------------
// The Board: one position with everything kept beside it.
struct Board {
    Position position;  // the position
    int ply = 0;        // half-move counter; ply & 1 is the side to move

    // What the FEN reader, make_move and unmake_move keep with the board as
    // its squares change: board_keys is the XOR of the keys of every piece
    // on it, taken from square_keys (0 for EMPTY, so that a changed square
    // is two lookups whatever it held), and of castling.keys of the rights
    // held; and piece_sets.
    //
    // A square key is 64 bits wide: its low 32 bits are zobrist_key as the
    // last refresh_board_state found it, so the low half of board_keys is
    // the position hash's stream; its high 32 bits are a second,
    // independent stream (wide_key_half), which only the sized
    // transposition table reads.
    //   bit 63 ........... 32 | 31 ............ 0
    //       wide_key_half     |   zobrist_key
    uint64_t board_keys = 0;
    uint64_t square_keys[PIECE_CODES][64] = {};
    // square_values[p][s]: a number for piece p on square s, and square_sum,
    // its sum over the board, kept the same way. The position only adds
    // them up; whoever fills the table says what the numbers mean (the
    // evaluation, for every root position: its piece_square,
    // search/search.h). Row EMPTY stays zero.
    int square_values[PIECE_CODES][64] = {};
    int square_sum = 0;
    // A second such table and sum, of 64-bit numbers, for an evaluation
    // that keeps two numbers in one (the strong evaluation, whose
    // search/strong_eval.h says how), and placement_meaning, which its
    // filler sets to say what the table holds: 0, as set up, for nothing.
    int64_t placement_values[PIECE_CODES][64] = {};
    int64_t placement_sum = 0;
    int placement_meaning = 0;
    PieceSets piece_sets = {};

    // Where castling takes king and rook from, and what it needs of the
    // squares (position/castling.h): set by the FEN reader.
    CastlingSquares castling = NORMAL_CASTLING;

    // hash_history[i]: the hash of the position that stood at ply i when
    // the entry was last written (the game's positions and the current
    // search path).
    uint32_t hash_history[HASH_HISTORY_SIZE] = {};

    // The frames of the moves made (see UNDO_MARK).
    uint8_t undo_stack[UNDO_STACK_SIZE] = {};
    int undo_top = 0;  // first free byte

    // The maps of the last compute_attacks, and which of them belongs to
    // the side to move (side_maps) and to the other side (xside_maps).
    AttackMaps white_maps = {}, black_maps = {};
    AttackMaps* side_maps = &white_maps;
    AttackMaps* xside_maps = &black_maps;

    Board() = default;
    // A copy is the same position with its own maps: the map pointers name
    // the copy's maps.
    Board(const Board& other) { *this = other; }
    Board& operator=(const Board& other);

    uint8_t* position_bytes() { return reinterpret_cast<uint8_t*>(&position); }
    int side_to_move() const { return ply & 1; }  // 0 white, 1 black
    // The occupied squares as 64 bits (bit s for square s), found sixteen
    // squares at a time; loops over the pieces walk its bits upward.
    uint64_t occupied_squares() const {
        const __m128i empty = _mm_setzero_si128();
        uint64_t empties = 0;
        for (int i = 0; i < 4; i++) {
            const __m128i squares = _mm_loadu_si128(reinterpret_cast<const __m128i*>(position.board + 16 * i));
            empties |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(squares, empty)))) << (16 * i);
        }
        return ~empties;
    }

    // piece_sets as 14 words, kind by kind, White's word before Black's;
    // PIECE_SET_WORD[p] (position/bitboards.h) is the word that holds the
    // squares of piece code p. EMPTY is kept in word 0, and make_move and
    // unmake_move copy it to word 1.
    uint64_t* piece_set_words() { return reinterpret_cast<uint64_t*>(piece_sets.of); }

    // ---- Hashing.
    // XOR of the keys of every piece on the board, then XOR 1 when white is
    // to move. The en passant square is not part of it, nor are the
    // castling rights in normal chess; in Chess960 the key of the rights
    // held, by their rooks' files, is (castling.keys).
    uint32_t position_hash() const;
    // Takes the keys afresh from zobrist_keys, and the sets, board_keys,
    // square_sum and placement_sum from the board. The FEN reader and the start of every
    // search (after it has filled square_values) run it; code that writes
    // the board directly or draws new keys must run it after.
    void refresh_board_state();
    // placement_sum alone taken afresh from the board, after writing
    // placement_values.
    void refresh_placement_sum();
    // Checking builds: stops the program when board_keys, square_sum,
    // placement_sum or piece_sets differ from a recomputation from the
    // board.
    void check_board_state();
    // position_hash from the kept keys, so that a search hashes nothing.
    uint32_t kept_position_hash() const {
        const uint32_t keys = uint32_t(board_keys);
        return side_to_move() == 0 ? keys ^ 1 : keys;
    }
    // The 64-bit key of the position; its low half is kept_position_hash.
    uint64_t kept_wide_hash() const { return side_to_move() == 0 ? board_keys ^ WHITE_TO_MOVE_KEY : board_keys; }
    // Empties the undo stack and records the current position's hash at
    // hash_history[ply].
    void reset_stacks();

    // ---- FEN.
    // Replaces the position with the one the text describes (placement,
    // side letter, castling and en passant letters; clocks are ignored),
    // empties the undo stack and records the hash. A placement it cannot
    // read prints "fen error" and an empty line, changes nothing at all and
    // returns false.
    bool setup_fen(const char* text);
    // setup_fen without the report: false, and nothing changed, for a
    // placement it cannot read.
    bool read_fen(const char* text);
    // The first fault of the position in the order of PositionFault. The
    // king codes are the royal piece in Knightmate too. Rebuilds the attack
    // maps (compute_attacks) when the royal pieces and pawns pass.
    PositionFault find_position_fault();
    // The text is well formed and describes a position without a fault.
    // The Board is left exactly as it was: position, ply, stacks and maps.
    bool fen_is_playable(const char* text);
    // The FEN writer: the whole position in six fields, which setup_fen
    // reads back to the same board, side to move, castling rights and en
    // passant square. The en passant field names the square behind the
    // pawn that may be taken ("e3" for a pawn on e4), the half-move clock
    // counts the plies since the latest capture or pawn move, and the move
    // number counts from 1 at the set-up position. text holds
    // FEN_TEXT_SIZE bytes.
    void write_fen(char* text) const;

    // ---- Make and unmake.
    // Plays a move produced by the generator for the side to move; ply += 1.
    void make_move(Move move);
    // Takes back the latest frame; ply -= 1. The stack must hold a frame.
    void unmake_move();
    // The game record: the frames on the undo stack are the moves played
    // since the position was set up (by the FEN reader, `white` or
    // `black`), oldest first. game_moves writes those moves into moves
    // (room for MAX_UNDO_FRAMES) and returns how many there are; the
    // position, ply and the undo stack come back as they were. Taking all
    // of them back with unmake_move gives the set-up position.
    int game_moves(Move* moves);

    // ---- Attacks.
    // Rebuilds both maps for the current board and points side_maps and
    // xside_maps by the parity of ply.
    void compute_attacks();
    // The part of compute_attacks the search reads, for the position after
    // a move of the search: returns false, when the move left the mover's
    // king attacked (mover_in_check), with the maps left unfinished.
    // Otherwise it points side_maps and xside_maps, and writes attacked,
    // more and king of both maps, which with the piece sets is all that the
    // generator, the evaluation and the check tests read; the counts and
    // the pawns per file are left as they were. Checking builds compare
    // those fields with a recount and fill the counts and the pawns with
    // STALE_COUNT, so that one read after this call shows.
    bool compute_attacks_if_legal();
    // compute_attacks_if_legal for a search whose evaluation reads no
    // counts: the same answer, and of the maps it writes only attacked and
    // king, the two fields the generator and the check tests read; more is
    // left as it was too. Checking builds fill more as well with
    // STALE_COUNT bytes and compare the rest with a recount.
    bool compute_attacked_if_legal();
    // Whether any piece of the colour (0 white, 1 black) attacks the
    // square, in the sense of the maps (the count compute_attacks would
    // give is not 0), found from the board and its piece sets alone; the
    // maps are neither read nor written.
    bool square_attacked_by(int colour, int square) const;
    // After make_move: the move left the mover's king attacked, the answer
    // mover_in_check gives after compute_attacks (with no king-coded piece,
    // a1 is the square looked at), found the same way.
    bool king_left_attacked() const;
    // The king-coded piece of the side to move is attacked: the answer
    // side_in_check gives after compute_attacks (with no such piece, a1 is
    // the square looked at), found the same way.
    bool king_attacked() const;
    // The answers king_left_attacked and king_attacked would give after a
    // move of the side to move. One that is no SPECIAL_FLAG move, goes to
    // an empty square and is not made by the king-coded piece is tested
    // without making it; any other is made and taken back. The maps are
    // neither read nor written. Checking builds make and take back every
    // move to compare.
    QuietMoveTest test_quiet_move(Move move);
    // test_quiet_move where neither royal piece is attacked, as at every
    // node the search reaches by a legal move when the side to move is not
    // in check. A move that is no SPECIAL_FLAG move and goes to an empty
    // square is then answered without making it, from the rays through its
    // two squares (and for the king-coded piece the attacks on its
    // target), when each side has one king-coded piece; any other goes to
    // test_quiet_move. Checking builds make and take back every move to
    // compare.
    QuietMoveTest test_quiet_move_out_of_check(Move move);
    // Checking builds: makes the move, takes it back, and stops the
    // program unless the answers agree.
    void check_quiet_move_test(Move move, QuietMoveTest test);
    // The moves that the maps of the position already show to leave the
    // king-coded piece of the side to move attacked (HopelessMoves).
    HopelessMoves find_hopeless_moves() const;
    // Checking builds: makes the move and stops the program unless it
    // leaves the mover's king attacked.
    void check_hopeless_move(Move move);
    bool is_hopeless(const HopelessMoves& hopeless, Move move) {
        const int from = move_from(move), to = move_to(move);
        const bool hopeless_move = from == hopeless.king ? (hopeless.king_unsafe >> to) & 1
                                                         : ((hopeless.check_answers >> to) & 1) == 0 && (move & SPECIAL_FLAG) == 0;
#ifdef OSTREL_CHECK_STATE
        if (hopeless_move) check_hopeless_move(move);
#endif
        return hopeless_move;
    }
    // Recounts both maps square by square and stops the program when the
    // records or the pointers differ. Builds with OSTREL_CHECK_STATE (the
    // sanitizer build and the fuzz targets) run it after every
    // compute_attacks.
    void check_attack_maps() const;
    // The same for the fields compute_attacks_if_legal writes; the counts
    // are not compared.
    void check_attack_sets() const;
    // The same for the fields compute_attacked_if_legal writes.
    void check_attacked_sets() const;

    // The side to move is in check (by the maps of the last compute_attacks).
    bool side_in_check() const { return (xside_maps->attacked >> side_maps->king) & 1; }
    // After make_move and compute_attacks: the move left its own king attacked.
    bool mover_in_check() const { return (side_maps->attacked >> xside_maps->king) & 1; }
    // The side to move has its king-coded piece on the board and in check.
    // A position without one (the FEN reader allows it) has king 0 in its
    // maps, and side_in_check then tells only whether a1 is attacked.
    bool royal_piece_in_check() const {
        const int royal = side_to_move() == 0 ? WHITE_KING : BLACK_KING;
        return position.board[side_maps->king] == royal && side_in_check();
    }
};
