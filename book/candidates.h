// The moves a book holds for a position, as both books list them.
#pragma once

#include "moves/encoding.h"

// One move a book offers and its weight: the text book's count, the .bin
// book's weight.
struct BookCandidate {
    Move move;
    int weight;
};
// More moves than any position of normal chess has; a book holding more
// for one position is listed up to here.
constexpr int BOOK_CANDIDATE_LIMIT = 256;

// The candidate of the greatest weight, the first of equal ones; NO_MOVE
// for none.
inline Move likeliest_candidate(const BookCandidate* candidates, int count) {
    Move best = NO_MOVE;
    int weight = 0;
    for (int i = 0; i < count; i++)
        if (candidates[i].weight > weight) {
            best = candidates[i].move;
            weight = candidates[i].weight;
        }
    return best;
}
