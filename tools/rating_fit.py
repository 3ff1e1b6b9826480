#!/usr/bin/env python3
"""The rating that best explains a player's results against opponents of
known ratings: a maximum-likelihood fit over one or more matches.

    tools/rating_fit.py RATING:WINS/DRAWS/LOSSES...

for example `tools/rating_fit.py 2200:30/13/57 2400:17/10/73`. A game
against an opponent of rating r is won with the logistic chance
1 / (1 + 10^((r - R) / 400)); a draw counts as half a win and half a
loss. Prints the rating R with the most likely results and the range of
ratings whose log-likelihood lies within 1.92 of it (about 95%).
"""
import math
import re
import sys

MATCH = re.compile(r"^(-?\d+):(\d+)/(\d+)/(\d+)$")


def log_likelihood(rating, matches):
    total = 0.0
    for opponent, wins, draws, losses in matches:
        p = 1.0 / (1.0 + 10.0 ** ((opponent - rating) / 400.0))
        p = min(max(p, 1e-12), 1 - 1e-12)
        total += (wins + draws / 2) * math.log(p) + (losses + draws / 2) * math.log(1 - p)
    return total


def fit(matches):
    """The best rating (to 0.1) and the 95% range around it."""
    ratings = [r / 10 for r in range(-10000, 50001)]
    values = [log_likelihood(r, matches) for r in ratings]
    best = max(range(len(ratings)), key=values.__getitem__)
    inside = [r for r, v in zip(ratings, values) if v >= values[best] - 1.92]
    return ratings[best], inside[0], inside[-1]


def main(argv):
    matches = []
    for text in argv:
        found = MATCH.match(text)
        if not found:
            sys.exit(f"not RATING:WINS/DRAWS/LOSSES: {text}")
        matches.append(tuple(int(found.group(i)) for i in range(1, 5)))
    if not matches or all(w + l + d == 0 for _, w, d, l in matches):
        sys.exit(__doc__.split("\n\n")[1])
    rating, low, high = fit(matches)
    games = sum(w + d + l for _, w, d, l in matches)
    edge = " (no finite best: every game won or every game lost)" if rating in (-1000, 5000) else ""
    print(f"{rating:.0f} ({low:.0f} to {high:.0f}) from {games} games{edge}")


if __name__ == "__main__":
    main(sys.argv[1:])
