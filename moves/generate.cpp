// The move generator: pseudo-legal moves of the side to move, each with its
// ordering key. Moves that leave the mover's king attacked are left to the
// legality test. Pieces are taken kind by kind and their targets from
// square sets; the order of the pushes does not matter, since every list is
// either sorted by its keys or searched for a move.
#include <cassert>

#include "moves/move.h"
#include "position/bitboards.h"

namespace {

// One generation: the board it reads and the stack it pushes on.
struct Generation {
    const Board& board;
    MoveStack& moves;

    inline void push_entry(Move move, int base) {
        assert(moves.move_top < MOVE_STACK_SIZE);
        moves.move_stack[moves.move_top++] = {move, uint16_t(base | moves.history_table[move & PLAIN_INDEX_MASK])};
    }

    // The squares of the board the generation reads a key from: the empty
    // ones, and those the other side attacks (by the xside maps).
    struct KeySquares {
        Bitboard empty;
        Bitboard attacked;
    };

    KeySquares key_squares(Bitboard occupied) { return {~occupied, board.xside_maps->attacked}; }

    // An ordinary entry, keyed as push_move keys it: QUIET_KEY or CAPTURE_KEY
    // plus the victim's value, less the mover's value on an attacked square.
    // Returns whether it passed the threshold and was pushed.
    inline bool push_keyed(int from, int to, int mover_value, const KeySquares& squares) {
        int base = (squares.empty >> to) & 1 ? QUIET_KEY : CAPTURE_KEY + capture_value[board.position.board[to]];
        base -= mover_value & -int((squares.attacked >> to) & 1);
        if (base < moves.key_threshold) return false;
        push_entry(make_plain(from, to), base);
        return true;
    }

    // One ordinary entry for every target of the piece on from.
    inline void push_targets(int from, Bitboard targets, const KeySquares& squares) {
        const int mover_value = capture_value[board.position.board[from]];
        for (; targets; targets &= targets - 1) push_keyed(from, __builtin_ctzll(targets), mover_value, squares);
    }

    // The pieces on the given squares, all of one code, each with its targets
    // among the allowed squares.
    template <typename TargetsOf>
    inline void generate_piece(Bitboard pieces, Bitboard allowed, const KeySquares& squares, TargetsOf targets_of) {
        for (Bitboard from = pieces; from; from &= from - 1) {
            const int s = __builtin_ctzll(from);
            push_targets(s, targets_of(s) & allowed, squares);
        }
    }

    // Pawn entries for every target, the pawn standing one STEP behind it: the
    // four promotions on the last ranks, an ordinary entry elsewhere.
    static constexpr int PAWN_VALUE = capture_value[WHITE_PAWN];
    static_assert(capture_value[BLACK_PAWN] == PAWN_VALUE, "pawns of both colours are worth the same");
    template <int STEP>
    inline void push_pawn_targets(Bitboard targets, const KeySquares& squares) {
        constexpr Bitboard LAST_RANKS = RANK_1_SQUARES | RANK_8_SQUARES;
        for (Bitboard ordinary = targets & ~LAST_RANKS; ordinary; ordinary &= ordinary - 1) {
            const int to = __builtin_ctzll(ordinary);
            push_keyed(to - STEP, to, PAWN_VALUE, squares);
        }
        for (Bitboard promotions = targets & LAST_RANKS; promotions; promotions &= promotions - 1) {
            const int to = __builtin_ctzll(promotions);
            push_pawn_target(to - STEP, to);
        }
    }

    // Pawns, all of one colour at once: white ones go towards rank 8 (+1),
    // black ones towards rank 1 (-1), and never stand on their first or last
    // rank (the FEN reader refuses it). A double step is flagged for en passant
    // only when the square it passes is attacked by the other side, since only
    // then can it be taken. Above QUIET_KEY only captures and promotions can be
    // pushed, so the other steps are not tried.
    template <bool WHITE>
    void generate_pawns(Bitboard pawns, Bitboard enemy, const KeySquares& squares, bool captures_only) {
        constexpr int UP = WHITE ? 1 : -1;
        constexpr Bitboard FORWARD = landing_of(UP);
        constexpr Bitboard LAST_RANK = WHITE ? RANK_8_SQUARES : RANK_1_SQUARES;
        constexpr Bitboard PASSED_RANK = WHITE ? RANK_1_SQUARES << 2 : RANK_1_SQUARES << 5;  // by a double step
        push_pawn_targets<8 + UP>(step_from<8 + UP, FORWARD>(pawns) & enemy, squares);
        push_pawn_targets<-8 + UP>(step_from<-8 + UP, FORWARD>(pawns) & enemy, squares);
        const Bitboard single = step_from<UP, FORWARD>(pawns) & squares.empty;
        push_pawn_targets<UP>(captures_only ? single & LAST_RANK : single, squares);
        if (captures_only) return;
        Bitboard doubled = step_from<UP, FORWARD>(single & PASSED_RANK) & squares.empty;
        for (; doubled; doubled &= doubled - 1) {
            const int to = __builtin_ctzll(doubled);
            if (push_keyed(to - 2 * UP, to, PAWN_VALUE, squares) && ((squares.attacked >> (to - UP)) & 1))
                moves.move_stack[moves.move_top - 1].move |= SPECIAL_FLAG;
        }
    }

    // Castling trusts castle_flags and the castling squares for where king
    // and rook stand. The king may not be in check nor pass an attacked
    // square; its target is left to the legality test, which also sees an
    // attack that the rook's leaving opens.
    void generate_castling(bool white, Bitboard occupied) {
        const int flags = board.position.castle_flags;
        if (flags == 0 || board.side_in_check()) return;
        const CastlingSquares& castling = board.castling;
        for (int side = 0; side < 2; side++) {
            const int right = castling_right(white ? 0 : 1, side == 1);
            if ((flags & (1 << right)) && (occupied & castling.must_be_empty[right]) == 0 &&
                (board.xside_maps->attacked & castling.passed[right]) == 0)
                push_special(castling.king[white ? 0 : 1], castling_king_target(right));
        }
    }

    // En passant takes the pawn on ep_square from beside it, moving behind it.
    // The square must hold an enemy pawn with an empty square behind: `white`,
    // `black` and set-up positions can leave ep_square naming anything else,
    // and such an entry would take the wrong piece.
    void generate_en_passant(bool white) {
        const uint8_t* pieces = board.position.board;
        const int ep = board.position.ep_square;
        if (ep == 0) return;
        const int own_pawn = white ? WHITE_PAWN : BLACK_PAWN;
        const int behind = white ? ep + 1 : ep - 1;
        if (pieces[ep] != (white ? BLACK_PAWN : WHITE_PAWN) || pieces[behind] != EMPTY) return;
        if (file_of(ep) != 0 && pieces[ep - 8] == own_pawn && push_move(ep - 8, behind))
            moves.move_stack[moves.move_top - 1].move |= SPECIAL_FLAG;
        if (file_of(ep) != 7 && pieces[ep + 8] == own_pawn && push_move(ep + 8, behind))
            moves.move_stack[moves.move_top - 1].move |= SPECIAL_FLAG;
    }

    bool push_move(int from, int to) {
        const uint8_t* pieces = board.position.board;
        int base = pieces[to] == EMPTY ? QUIET_KEY : CAPTURE_KEY + capture_value[pieces[to]];
        if ((board.xside_maps->attacked >> to) & 1) base -= capture_value[pieces[from]];
        if (base < moves.key_threshold) return false;
        push_entry(make_plain(from, to), base);
        return true;
    }

    void push_special(int from, int to) { push_entry(SPECIAL_FLAG | make_plain(from, to), QUIET_KEY); }

    void push_pawn_target(int from, int to) {
        if (rank_of(to) != 0 && rank_of(to) != 7) {
            push_move(from, to);
            return;
        }
        for (int selector = 0; selector < 4; selector++)
            push_entry(Move(SPECIAL_FLAG | selector << PROMOTION_SHIFT | make_plain(from, to)), QUIET_KEY);
    }


    void generate(uint16_t threshold) {
        moves.key_threshold = threshold;
        const bool white = board.side_to_move() == 0;
        // A move to an empty square has a base of at most QUIET_KEY; above it,
        // only captures can pass.
        const bool captures_only = threshold > QUIET_KEY;
        const PieceSets& sets = board.piece_sets;
        const int colour = white ? 0 : 1;
        const Bitboard occupied = ~sets.of[EMPTY][0];
        const Bitboard white_pieces = sets.of[WHITE_KING][0] | sets.of[WHITE_QUEEN][0] | sets.of[WHITE_ROOK][0] |
                                      sets.of[WHITE_BISHOP][0] | sets.of[WHITE_KNIGHT][0] | sets.of[WHITE_PAWN][0];
        const Bitboard own = white ? white_pieces : occupied & ~white_pieces;
        const Bitboard allowed = captures_only ? occupied & ~own : ~own;
        const SquareSets& king_squares = knightmate ? JUMP_SQUARES : STEP_SQUARES;
        const SquareSets& knight_squares = knightmate ? STEP_SQUARES : JUMP_SQUARES;
        const KeySquares squares = key_squares(occupied);
        generate_piece(sets.of[WHITE_KING][colour], allowed, squares, [&](int s) { return king_squares.of[s]; });
        generate_piece(sets.of[WHITE_QUEEN][colour], allowed, squares,
                       [&](int s) { return straight_targets(s, occupied) | diagonal_targets(s, occupied); });
        generate_piece(sets.of[WHITE_ROOK][colour], allowed, squares,
                       [&](int s) { return straight_targets(s, occupied); });
        generate_piece(sets.of[WHITE_BISHOP][colour], allowed, squares,
                       [&](int s) { return diagonal_targets(s, occupied); });
        generate_piece(sets.of[WHITE_KNIGHT][colour], allowed, squares,
                       [&](int s) { return knight_squares.of[s]; });
        const Bitboard enemy = occupied & ~own;
        if (white)
            generate_pawns<true>(sets.of[WHITE_PAWN][0], enemy, squares, captures_only);
        else
            generate_pawns<false>(sets.of[WHITE_PAWN][1], enemy, squares, captures_only);
        generate_castling(white, occupied);
        if (!captures_only) generate_en_passant(white);
    }
};

}  // namespace

void generate_moves(const Board& board, MoveStack& moves, uint16_t threshold) {
    Generation{board, moves}.generate(threshold);
}
