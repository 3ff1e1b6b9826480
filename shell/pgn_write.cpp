// The PGN writer: tags, then the movetext broken into lines.
#include "shell/pgn.h"

namespace {

// Collects the movetext's words and breaks the lines: a word goes on the
// line when it fits in PGN_LINE_WIDTH, else it starts the next one. "(" is
// joined to the word after it and ")" to the word before.
class MoveTextWriter {
public:
    void word(const std::string& text) {
        if (join_next_) {
            append(text);
            join_next_ = false;
            return;
        }
        const int width = int(text.size());
        if (column_ > 0 && column_ + 1 + width > PGN_LINE_WIDTH) {
            out_ += '\n';
            column_ = 0;
        }
        if (column_ > 0) append(" ");
        append(text);
    }
    void open_paren() {
        word("(");
        join_next_ = true;
    }
    void close_paren() { append(")"); }
    // A ";" comment runs to the end of its line.
    void line_comment(const std::string& text) {
        word(";" + text);
        out_ += '\n';
        column_ = 0;
    }
    std::string take() {
        if (column_ > 0) out_ += '\n';
        return out_;
    }

private:
    void append(const std::string& text) {
        out_ += text;
        const size_t newline = text.rfind('\n');
        column_ = newline == std::string::npos ? column_ + int(text.size()) : int(text.size() - newline - 1);
    }

    std::string out_;
    int column_ = 0;
    bool join_next_ = false;
};

void write_line(MoveTextWriter& out, const PgnLine& line);

// Returns whether the items break the flow of moves, so that a Black move
// after them is written with its number ("12... Nf6").
bool write_items(MoveTextWriter& out, const std::vector<PgnItem>& items) {
    bool breaks = false;
    for (const PgnItem& item : items) {
        switch (item.kind) {
            case PgnItem::NAG:
                out.word(std::string(1, '$').append(std::to_string(item.nag)));
                break;
            case PgnItem::COMMENT:
                if (item.to_line_end)
                    out.line_comment(item.text);
                else
                    out.word("{" + item.text + "}");
                breaks = true;
                break;
            case PgnItem::VARIATION:
                out.open_paren();
                write_line(out, item.variation[0]);
                out.close_paren();
                breaks = true;
                break;
        }
    }
    return breaks;
}

void write_line(MoveTextWriter& out, const PgnLine& line) {
    write_items(out, line.before);
    bool numbered = true;  // a line's first move carries its number
    for (const PgnMove& move : line.moves) {
        const int number = move.ply / 2 + 1;
        if (move.ply % 2 == 0)
            out.word(std::to_string(number) + ". " + move.text);
        else if (numbered)
            out.word(std::to_string(number) + "... " + move.text);
        else
            out.word(move.text);
        numbered = write_items(out, move.after);
    }
}

std::string escaped(const std::string& value) {
    std::string text;
    for (char c : value) {
        if (c == '"' || c == '\\') text += '\\';
        text += c;
    }
    return text;
}

}  // namespace

std::string write_pgn(const PgnGame& game) {
    std::string text;
    for (const PgnTag& tag : game.tags) text += "[" + tag.name + " \"" + escaped(tag.value) + "\"]\n";
    text += '\n';
    MoveTextWriter out;
    write_line(out, game.line);
    out.word(game.result);
    text += out.take();
    text += '\n';
    return text;
}
