// ostrel-strong-tune: fits the strong evaluation's weights to the results
// of games (tools/tune_positions.py writes the positions).
//
//   ostrel-strong-tune POSITIONS [--passes N] [--threads T] [--no-tables]
//                      [--knightmate] [--prior LAMBDA] [--out FILE]
//
// POSITIONS holds one position a line: a FEN, a blank and the result of
// its game from White's view (1, 0.5 or 0), in the order of the games.
// Every tenth block of HELD_BLOCK positions is held out to check the fit
// on positions it was not fitted to: whole games, mostly, since the
// positions of one game share its result. The error is the
// mean of (result - sigmoid(evaluation))^2 with
// sigmoid(e) = 1 / (1 + 10^(-k e / 400)), k fitted first to the weights
// the engine plays with and then held. Each pass tries every weight a step
// up or down and keeps what lowers the error, with steps that grow while
// they pay and shrink when they do not; a weight that changes no
// position's evaluation is left alone. The weights written are those of
// the pass with the lowest error on the held-out positions. After each pass every placement
// table gives its mean to the material (centre_tables). No step is taken
// that breaks the shape the weights must keep (keeps_shape). --no-tables holds the placement tables. --knightmate reads
// the positions as Knightmate ones and fits only the weights of the two
// pieces that variant has of its own (the royal knight and the commoner),
// so that a fit to normal chess and one to Knightmate can follow each
// other without either undoing the other. --prior adds LAMBDA times the
// sum of the squared distances of the weights from where they started to
// the error that is minimised (not to the errors shown), so that a weight
// few positions speak for stays near its starting value. The weights found
// are written as the source of search/strong_weights.cpp to FILE
// (standard output by default); the errors go to standard error.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "search/strong_eval.h"

namespace {

struct Sample {
    PieceSets sets;
    int8_t side;
    float result;
};

constexpr int HELD_BLOCK = 500;  // about ten games' positions

struct Options {
    std::string positions;
    std::string out;
    int passes = 6;
    int threads = 4;
    bool tables = true;
    bool knightmate = false;
    double prior = 0;  // --prior: the weight of the pull toward the starting weights
};

bool load(const std::string& path, std::vector<Sample>& fit, std::vector<Sample>& held) {
    std::ifstream in(path);
    if (!in) return false;
    int index = 0;
    static Board board;  // a Board is large: kept off the stack
    for (std::string line; std::getline(in, line);) {
        const size_t blank = line.find_last_of(' ');
        if (blank == std::string::npos) continue;
        const std::string fen = line.substr(0, blank);
        if (!board.read_fen(fen.c_str())) continue;
        const Sample s = {board.piece_sets, int8_t(board.side_to_move()), std::strtof(line.c_str() + blank + 1, nullptr)};
        (index++ / HELD_BLOCK % 10 == 9 ? held : fit).push_back(s);
    }
    return true;
}

using Weights = int[STRONG_WEIGHT_COUNT];

StrongWeights as_weights(const Weights& w) {
    StrongWeights weights;
    std::memcpy(&weights, w, sizeof weights);
    return weights;
}

double sigmoid(double k, int score) { return 1.0 / (1.0 + std::pow(10.0, -k * score / 400.0)); }

double error_of(const std::vector<Sample>& samples, const StrongWeights& weights, double k, int threads) {
    std::vector<double> sums(threads, 0.0);
    std::vector<std::thread> workers;
    const size_t chunk = (samples.size() + threads - 1) / threads;
    for (int t = 0; t < threads; t++)
        workers.emplace_back([&, t] {
            double sum = 0;
            const size_t end = std::min(samples.size(), (t + 1) * chunk);
            for (size_t i = t * chunk; i < end; i++) {
                const Sample& s = samples[i];
                const int score = evaluate_piece_sets(s.sets, s.side, weights);
                const double d = s.result - sigmoid(k, s.side == 0 ? score : -score);
                sum += d * d;
            }
            sums[t] = sum;
        });
    for (std::thread& w : workers) w.join();
    double total = 0;
    for (double s : sums) total += s;
    return total / double(samples.size());
}

double fit_k(const std::vector<Sample>& samples, const StrongWeights& weights, int threads) {
    double best_k = 1.0, best = 1e9;
    for (double k = 0.2; k <= 3.0; k += 0.05) {
        const double e = error_of(samples, weights, k, threads);
        if (e < best) best = e, best_k = k;
    }
    return best_k;
}

// Whether the int at offset lies in member[role] of the weights.
template <typename T>
bool in_role_entry(size_t offset, T (StrongWeights::*member)[ROLES], int role) {
    static const StrongWeights probe{};
    const size_t begin = size_t(reinterpret_cast<const char*>(&(probe.*member)[role]) - reinterpret_cast<const char*>(&probe));
    return offset >= begin && offset < begin + sizeof(T);
}

bool knightmate_weight(size_t offset) {
    for (const int role : {ROLE_ROYAL_KNIGHT, ROLE_COMMONER})
        if (in_role_entry(offset, &StrongWeights::value, role) || in_role_entry(offset, &StrongWeights::placement_mg, role) ||
            in_role_entry(offset, &StrongWeights::placement_eg, role) || in_role_entry(offset, &StrongWeights::mobility, role) ||
            in_role_entry(offset, &StrongWeights::king_attack, role))
            return true;
    return false;
}

// Whether weight i is one the tuner may change: all but the placement
// tables when they are held, and only Knightmate's own under --knightmate.
// (Weights no position reads, such as the royal pieces' material, which
// cancels out, drop out on the first pass.)
bool tunable(int i, const Options& o) {
    const size_t offset = size_t(i) * sizeof(int);
    if (o.knightmate && !knightmate_weight(offset)) return false;
    return o.tables || offset < offsetof(StrongWeights, placement_mg) || offset >= offsetof(StrongWeights, mobility);
}

// A placement table and a piece's material say the same thing where the
// whole table moves: shifts each table's mean over the squares the piece
// can stand on into the material, which leaves every evaluation as it was
// (the royal pieces, one a side, drop theirs). Pawns stand on ranks 2 to 7.
void centre_tables(StrongWeights& w) {
    for (int role = ROLE_KING; role < ROLES; role++)
        for (int phase = 0; phase < 2; phase++) {
            SquareTable& table = phase == 0 ? w.placement_mg[role] : w.placement_eg[role];
            int sum = 0, squares = 0;
            for (int s = 0; s < 64; s++) {
                if (role == ROLE_PAWN && (rank_of(s) == 0 || rank_of(s) == 7)) continue;
                sum += table.value[s];
                squares++;
            }
            const int mean = sum / squares;
            if (mean == 0) continue;
            for (int s = 0; s < 64; s++)
                if (role != ROLE_PAWN || (rank_of(s) != 0 && rank_of(s) != 7)) table.value[s] -= mean;
            if (role != ROLE_KING && role != ROLE_ROYAL_KNIGHT) (phase == 0 ? w.value[role].mg : w.value[role].eg) += mean;
        }
}

// What the weights must keep whatever the games say: a passed pawn is worth
// more the further it has run, and a commoner more than a knight but less
// than a knight and a pawn.
bool keeps_shape(const StrongWeights& w) {
    for (int rank = 1; rank < 6; rank++)
        if (w.passed[rank].mg > w.passed[rank + 1].mg || w.passed[rank].eg >= w.passed[rank + 1].eg) return false;
    const Tapered commoner = w.value[ROLE_COMMONER], knight = w.value[ROLE_KNIGHT], pawn = w.value[ROLE_PAWN];
    return commoner.mg > knight.mg && commoner.eg > knight.eg && commoner.mg < knight.mg + pawn.mg &&
           commoner.eg < knight.eg + pawn.eg;
}

// ---------------------------------------------------------------------------
// Writing the weights as source.

const char* const ROLE_TABLE_NAMES[ROLES] = {"NO_BONUS", "KING", "QUEEN", "ROOK", "BISHOP",
                                             "KNIGHT", "PAWN", "ROYAL_KNIGHT", "COMMONER"};

void print_table(FILE* f, const char* name, const char* part, const SquareTable& t) {
    std::fprintf(f, "constexpr SquareTable %s_%s = by_square({{\n", name, part);
    for (int row = 0; row < 8; row++) {
        std::fprintf(f, "    {");
        for (int file = 0; file < 8; file++) std::fprintf(f, "%3d%s", t[file * 8 + (7 - row)], file < 7 ? ", " : "");
        std::fprintf(f, "},\n");
    }
    std::fprintf(f, "}});\n");
}

void print_tapered_list(FILE* f, const Tapered* list, int count) {
    std::fprintf(f, "    {");
    for (int i = 0; i < count; i++) std::fprintf(f, "{%d, %d}%s", list[i].mg, list[i].eg, i + 1 < count ? ", " : "");
    std::fprintf(f, "},\n");
}

void print_tapered(FILE* f, const Tapered& t, const char* name) {
    std::fprintf(f, "    {%d, %d},  // %s\n", t.mg, t.eg, name);
}

void print_source(FILE* f, const StrongWeights& w) {
    std::fprintf(f,
                 "// The weights the strong evaluation plays with, as tools/strong_tune.cpp\n"
                 "// writes them. Boards are White's view, rank 8 on top, files a to h.\n"
                 "#include \"search/strong_weights.h\"\n\nnamespace {\n\n"
                 "constexpr SquareTable NO_BONUS = {};\n\n// clang-format off\n");
    for (int role = ROLE_KING; role < ROLES; role++) {
        if (role == ROLE_ROYAL_KNIGHT)
            std::fprintf(f,
                         "// The royal knight is safest at home behind its pawns while queens and\n"
                         "// rooks are about; on the rim it is easily hemmed in.\n");
        print_table(f, ROLE_TABLE_NAMES[role], "MG", w.placement_mg[role]);
        print_table(f, ROLE_TABLE_NAMES[role], "EG", w.placement_eg[role]);
    }
    std::fprintf(f, "// clang-format on\n\n}  // namespace\n\nconst StrongWeights STRONG_WEIGHTS = {\n");
    std::fprintf(f, "    // value: none, king, queen, rook, bishop, knight, pawn, royal knight, commoner\n");
    print_tapered_list(f, w.value, ROLES);
    for (const char* part : {"MG", "EG"}) {
        std::fprintf(f, "    {NO_BONUS");
        for (int role = ROLE_KING; role < ROLES; role++) std::fprintf(f, ", %s_%s", ROLE_TABLE_NAMES[role], part);
        std::fprintf(f, "},\n");
    }
    std::fprintf(f, "    // mobility\n");
    print_tapered_list(f, w.mobility, ROLES);
    std::fprintf(f, "    // passed, by rank\n");
    print_tapered_list(f, w.passed, 8);
    print_tapered(f, w.passed_enemy_king, "passed_enemy_king");
    print_tapered(f, w.passed_own_king, "passed_own_king");
    print_tapered(f, w.passed_blocked, "passed_blocked");
    print_tapered(f, w.isolated, "isolated");
    print_tapered(f, w.doubled, "doubled");
    print_tapered(f, w.backward, "backward");
    print_tapered(f, w.bishop_pair, "bishop_pair");
    print_tapered(f, w.rook_open_file, "rook_open_file");
    print_tapered(f, w.rook_half_open_file, "rook_half_open_file");
    std::fprintf(f, "    // king_attack\n    {");
    for (int role = 0; role < ROLES; role++) std::fprintf(f, "%d%s", w.king_attack[role], role + 1 < ROLES ? ", " : "");
    std::fprintf(f, "},\n    %d,  // king_danger\n", w.king_danger);
    print_tapered(f, w.shield_near, "shield_near");
    print_tapered(f, w.shield_far, "shield_far");
    print_tapered(f, w.shield_missing, "shield_missing");
    print_tapered(f, w.pawn_threat, "pawn_threat");
    print_tapered(f, w.tempo, "tempo");
    std::fprintf(f, "    // safe_check\n    {");
    for (int role = 0; role < ROLES; role++) std::fprintf(f, "%d%s", w.safe_check[role], role + 1 < ROLES ? ", " : "");
    std::fprintf(f, "},\n    %d,  // weak_zone_square\n", w.weak_zone_square);
    std::fprintf(f, "    // threat_by_lesser\n");
    print_tapered_list(f, w.threat_by_lesser, ROLES);
    print_tapered(f, w.hanging, "hanging");
    print_tapered(f, w.pawn_hanging, "pawn_hanging");
    print_tapered(f, w.passed_free, "passed_free");
    print_tapered(f, w.passed_safe, "passed_safe");
    print_tapered(f, w.passed_supported, "passed_supported");
    print_tapered(f, w.passed_unstoppable, "passed_unstoppable");
    std::fprintf(f, "    // outpost\n");
    print_tapered_list(f, w.outpost, ROLES);
    print_tapered(f, w.rook_seventh, "rook_seventh");
    std::fprintf(f, "};\n");
}

bool parse_options(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; i++) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--passes" && more)
            o.passes = std::max(0, std::atoi(argv[++i]));
        else if (a == "--threads" && more)
            o.threads = std::max(1, std::min(64, std::atoi(argv[++i])));
        else if (a == "--out" && more)
            o.out = argv[++i];
        else if (a == "--no-tables")
            o.tables = false;
        else if (a == "--knightmate")
            o.knightmate = true;
        else if (a == "--prior" && more)
            o.prior = std::max(0.0, std::atof(argv[++i]));
        else if (o.positions.empty() && a[0] != '-')
            o.positions = a;
        else
            return false;
    }
    return !o.positions.empty();
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::fprintf(stderr, "usage: ostrel-strong-tune POSITIONS [--passes N] [--threads T] [--no-tables] [--knightmate] [--prior LAMBDA] [--out FILE]\n");
        return 2;
    }
    init_keys();
    knightmate = options.knightmate;
    std::vector<Sample> fit, held;
    if (!load(options.positions, fit, held) || fit.empty() || held.empty()) {
        std::fprintf(stderr, "no positions in %s\n", options.positions.c_str());
        return 2;
    }
    Weights w, start;
    std::memcpy(w, &STRONG_WEIGHTS, sizeof w);
    std::memcpy(start, &STRONG_WEIGHTS, sizeof start);
    // The pull toward the start, and the mean squared error of the fit
    // with it: what the passes minimise.
    double pull = 0;
    const auto distance_change = [&](int i, int to) {
        const double before = double(w[i] - start[i]), after = double(to - start[i]);
        return options.prior * (after * after - before * before);
    };
    const int threads = options.threads;
    const double k = fit_k(fit, STRONG_WEIGHTS, threads);
    double fit_error = error_of(fit, STRONG_WEIGHTS, k, threads);
    std::fprintf(stderr, "%zu positions fitted, %zu held out; k %.2f; error %.6f, held out %.6f\n", fit.size(),
                 held.size(), k, fit_error, error_of(held, STRONG_WEIGHTS, k, threads));

    // Each weight keeps its own step and direction: a move that pays is
    // tried again at twice the step (up to MOST_STEP), one that does not is
    // tried the other way, and a weight that gains neither way halves its
    // step. A weight that changes no evaluation at all is left alone.
    constexpr int FIRST_STEP = 4, MOST_STEP = 16;
    std::vector<bool> active(STRONG_WEIGHT_COUNT);
    std::vector<int> step(STRONG_WEIGHT_COUNT, FIRST_STEP), direction(STRONG_WEIGHT_COUNT, 1);
    for (int i = 0; i < STRONG_WEIGHT_COUNT; i++) active[i] = tunable(i, options);
    // What is written: the weights after the pass that judged the held-out
    // positions best (the starting ones if none did), since later passes
    // may fit the games' chance more than their positions.
    Weights best;
    std::memcpy(best, w, sizeof best);
    double best_held = error_of(held, STRONG_WEIGHTS, k, threads);
    int best_pass = 0;
    for (int pass = 0; pass < options.passes; pass++) {
        int changed = 0;
        for (int i = 0; i < STRONG_WEIGHT_COUNT; i++) {
            if (!active[i]) continue;
            const int original = w[i];
            bool moved = false, any_effect = false;
            for (const int sign : {direction[i], -direction[i]}) {
                const int to = original + sign * step[i];
                const double pull_change = distance_change(i, to);
                w[i] = to;
                if (!keeps_shape(as_weights(w))) continue;
                const double e = error_of(fit, as_weights(w), k, threads);
                if (e != fit_error) any_effect = true;
                if (e + pull + pull_change < fit_error + pull) {
                    fit_error = e;
                    pull += pull_change;
                    moved = true;
                    direction[i] = sign;
                    step[i] = std::min(2 * step[i], MOST_STEP);
                    break;
                }
            }
            if (!moved) {
                w[i] = original;
                step[i] = std::max(1, step[i] / 2);
            }
            if (!any_effect && step[i] == 1) active[i] = false;
            changed += moved;
        }
        const double held_error = error_of(held, as_weights(w), k, threads);
        std::fprintf(stderr, "pass %d: %d weights changed; error %.6f, held out %.6f\n", pass + 1, changed, fit_error,
                     held_error);
        StrongWeights centred = as_weights(w);
        centre_tables(centred);
        std::memcpy(w, &centred, sizeof w);
        if (held_error < best_held) {
            best_held = held_error;
            best_pass = pass + 1;
            std::memcpy(best, w, sizeof best);
        }
        if (changed == 0) break;
    }
    std::fprintf(stderr, "the weights of pass %d are written: held out %.6f\n", best_pass, best_held);
    FILE* out = options.out.empty() ? stdout : std::fopen(options.out.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", options.out.c_str());
        return 2;
    }
    print_source(out, as_weights(best));
    if (out != stdout) std::fclose(out);
    return 0;
}
