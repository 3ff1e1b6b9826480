// The graph of a game's evaluation as SVG: the moves left to right, White's
// advantage above the middle line and Black's below, the area between the
// curve and the middle filled, and a dot in the mark's colour on every move
// that got one, its text in a tooltip.
#include <cstdio>

#include "shell/annotate.h"
#include "search/search.h"

namespace {

constexpr int WIDTH = 760;
constexpr int HEIGHT = 300;
constexpr int LEFT = 44;    // room for the pawn labels
constexpr int RIGHT = 16;
constexpr int TOP = 34;     // room for the title and the key
constexpr int BOTTOM = 26;  // room for the move numbers
constexpr int PLOT_WIDTH = WIDTH - LEFT - RIGHT;
constexpr int PLOT_HEIGHT = HEIGHT - TOP - BOTTOM;
constexpr int MARK_RADIUS = 5;
constexpr int GRID_PAWNS = 2;      // a grid line every two pawns
constexpr int LABEL_MOVES = 10;    // a move number every ten moves

constexpr char CURVE_COLOUR[] = "#1f4e9c";
constexpr char AREA_COLOUR[] = "#9db7e0";
constexpr char INACCURACY_COLOUR[] = "#e0b000";
constexpr char MISTAKE_COLOUR[] = "#f07000";
constexpr char BLUNDER_COLOUR[] = "#d00000";

std::string xml_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Control characters have no place in XML text.
                if (static_cast<unsigned char>(c) >= 32 || c == '\t') out += c;
        }
    }
    return out;
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// The centipawns of a judgement as the graph holds them: mates at the
// edge, the rest within GRAPH_PAWNS.
int graph_centipawns(const MoveJudgement& j) {
    const int edge = GRAPH_PAWNS * 100;
    if (j.mate) return j.mate_moves > 0 || (j.mate_moves == 0 && j.score > 0) ? edge : -edge;
    return j.score > edge ? edge : j.score < -edge ? -edge : j.score;
}

double x_of(int index, int count) { return LEFT + PLOT_WIDTH * double(index) / double(count > 0 ? count : 1); }
double y_of(int centipawns) { return TOP + PLOT_HEIGHT / 2.0 - PLOT_HEIGHT / 2.0 * centipawns / (GRAPH_PAWNS * 100.0); }

const char* mark_colour(int nag) {
    return nag == BLUNDER_NAG ? BLUNDER_COLOUR : nag == MISTAKE_NAG ? MISTAKE_COLOUR : INACCURACY_COLOUR;
}
const char* mark_word(int nag) { return nag == BLUNDER_NAG ? "blunder" : nag == MISTAKE_NAG ? "mistake" : "inaccuracy"; }

std::string text_at(double x, double y, const std::string& text, const char* anchor, int size) {
    return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" font-size=\"" + std::to_string(size) +
           "\" text-anchor=\"" + anchor + "\">" + xml_escaped(text) + "</text>\n";
}

}  // namespace

std::string graph_svg(const PgnGame& game, const GameJudgement& judgement) {
    const int count = int(judgement.moves.size());
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(WIDTH) + "\" height=\"" +
           std::to_string(HEIGHT) + "\" viewBox=\"0 0 " + std::to_string(WIDTH) + " " + std::to_string(HEIGHT) +
           "\" font-family=\"sans-serif\">\n";
    svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    // Black's half darker than White's.
    svg += "<rect x=\"" + std::to_string(LEFT) + "\" y=\"" + std::to_string(TOP) + "\" width=\"" +
           std::to_string(PLOT_WIDTH) + "\" height=\"" + std::to_string(PLOT_HEIGHT / 2) + "\" fill=\"#f4f4f4\"/>\n";
    svg += "<rect x=\"" + std::to_string(LEFT) + "\" y=\"" + number(y_of(0)) + "\" width=\"" +
           std::to_string(PLOT_WIDTH) + "\" height=\"" + number(PLOT_HEIGHT / 2.0) + "\" fill=\"#d6d6d6\"/>\n";

    const std::string white = game.tag("White").empty() ? "?" : game.tag("White");
    const std::string black = game.tag("Black").empty() ? "?" : game.tag("Black");
    svg += text_at(LEFT, 20, white + " - " + black + "  " + game.result, "start", 14);

    // The grid and its labels in pawns.
    for (int pawns = -GRAPH_PAWNS; pawns <= GRAPH_PAWNS; pawns += GRID_PAWNS) {
        const double y = y_of(pawns * 100);
        svg += "<line x1=\"" + std::to_string(LEFT) + "\" y1=\"" + number(y) + "\" x2=\"" +
               std::to_string(LEFT + PLOT_WIDTH) + "\" y2=\"" + number(y) + "\" stroke=\"" +
               (pawns == 0 ? "#707070" : "#bbbbbb") + "\" stroke-width=\"1\"/>\n";
        std::string label = pawns > 0 ? "+" : "";
        label += std::to_string(pawns);
        svg += text_at(LEFT - 6, y + 4, label, "end", 11);
    }
    // Move numbers under the plot.
    for (int i = 0; i < count; i++) {
        const int move_ply = judgement.moves[i].ply;
        if (move_ply % 2 == 0 && (move_ply / 2 + 1) % LABEL_MOVES == 0)
            svg += text_at(x_of(i + 1, count), HEIGHT - 8, std::to_string(move_ply / 2 + 1), "middle", 11);
    }

    if (count > 0) {
        // The curve runs from the middle line at the start through every
        // move's evaluation; the area closes it back to the middle.
        std::string points = number(x_of(0, count)) + "," + number(y_of(0));
        for (int i = 0; i < count; i++)
{
            points += ' ';
            points += number(x_of(i + 1, count));
            points += ',';
            points += number(y_of(graph_centipawns(judgement.moves[i])));
        }
        svg += "<polygon points=\"" + points + " " + number(x_of(count, count)) + "," + number(y_of(0)) +
               "\" fill=\"" + AREA_COLOUR + "\" fill-opacity=\"0.6\"/>\n";
        svg += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" + CURVE_COLOUR +
               "\" stroke-width=\"2\" stroke-linejoin=\"round\"/>\n";
    }
    for (int i = 0; i < count; i++) {
        const MoveJudgement& j = judgement.moves[i];
        if (j.nag == 0) continue;
        const PgnMove& move = game.line.moves[i];
        const std::string name = std::to_string(j.ply / 2 + 1) + (j.ply % 2 == 0 ? ". " : "... ") + move.text;
        svg += "<circle cx=\"" + number(x_of(i + 1, count)) + "\" cy=\"" + number(y_of(graph_centipawns(j))) +
               "\" r=\"" + std::to_string(MARK_RADIUS) + "\" fill=\"" + mark_colour(j.nag) +
               "\" stroke=\"#000000\" stroke-width=\"0.5\"><title>" + xml_escaped(name) + ": " + mark_word(j.nag) +
               ", " + std::to_string(j.loss) + " cp lost</title></circle>\n";
    }
    // The key of the marks, top right.
    const int nags[] = {INACCURACY_NAG, MISTAKE_NAG, BLUNDER_NAG};
    for (int k = 0; k < 3; k++) {
        const int x = WIDTH - RIGHT - 250 + k * 85;
        svg += "<circle cx=\"" + std::to_string(x) + "\" cy=\"16\" r=\"" + std::to_string(MARK_RADIUS) +
               "\" fill=\"" + mark_colour(nags[k]) + "\"/>\n";
        svg += text_at(x + 9, 20, mark_word(nags[k]), "start", 11);
    }
    svg += "</svg>\n";
    return svg;
}
