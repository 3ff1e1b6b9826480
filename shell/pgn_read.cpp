// The PGN reader: a tokenizer over the whole text, and a parser of tag
// sections and movetext with recursive variations.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "shell/pgn.h"

namespace {

// Turns PGN text into games in one forward pass. The tokenizer cuts the text into tokens and
// counts lines; the parser holds one token at a time and fills tags, moves, NAGs, comments and
// nested variations by recursive descent. A fault is thrown as a SyntaxError and caught in the
// loop over games, which records it, drops the game being built and starts again at the next tag
// section. Moves are not checked: a word that is neither a number nor a result is kept as a move,
// its ply counted from the game's FEN tag.
enum TokenKind {
    TOKEN_END,
    TOKEN_SYMBOL,       // a move, a move number or a result
    TOKEN_STRING,       // "...", its escapes undone
    TOKEN_COMMENT,      // {...}
    TOKEN_LINE_COMMENT, // ;... to the end of the line
    TOKEN_NAG,          // $n
    TOKEN_SUFFIX,       // one to two of ! and ?
    TOKEN_PERIOD,
    TOKEN_OPEN_BRACKET,
    TOKEN_CLOSE_BRACKET,
    TOKEN_OPEN_PAREN,
    TOKEN_CLOSE_PAREN,
    TOKEN_ERROR,        // text holds what was wrong
};

// For a fault, line is where the faulty token begins, and it becomes the line of the error
// reported.
struct Token {
    TokenKind kind = TOKEN_END;
    std::string text;
    int line = 1;         // where the token begins
    bool starts_line = false;  // the token is the first character of its line
};

// The NAG of each suffix, $1 to $6.
constexpr const char* SUFFIXES[] = {"!", "?", "!!", "??", "!?", "?!"};
constexpr int NAG_LIMIT = 255;
// Variations nest at most this deep: far more than any file has, and few
// enough that reading, writing and freeing them recurse safely.
constexpr int VARIATION_DEPTH_LIMIT = 100;

// The cast matters: std::isalnum is undefined for a negative char, which a byte above 127 can be.
bool is_symbol_start(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }
// A period is not among these, so "12.Nf3" splits into "12", "." and "Nf3", while "1/2-1/2", "O-O"
// and "exd8=Q+" each stay whole.
bool is_symbol_char(char c) { return is_symbol_start(c) || std::strchr("_+#=:-/", c) != nullptr; }

// Keeps a position and a line number that must move together: whatever steps over a newline has to
// count it, or later errors name the wrong line.
class Tokenizer {
public:
    explicit Tokenizer(const std::string& text) : text_(text) {
        // A byte-order mark is no part of the text.
        if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
    }

    // Skips blanks and escape lines, then picks the kind of token by its first character. Faults
    // come back as TOKEN_ERROR and not as exceptions; Parser::advance turns them into exceptions.
    Token next() {
        skip_space_and_escapes();
        Token token;
        token.line = line_;
        token.starts_line = at_ == 0 || text_[at_ - 1] == '\n';
        // The default kind is TOKEN_END, so calls made at the end of the text keep returning it.
        if (at_ >= text_.size()) return token;
        const char c = text_[at_];
        const char single[] = {'.', '[', ']', '(', ')'};
        const TokenKind kinds[] = {TOKEN_PERIOD, TOKEN_OPEN_BRACKET, TOKEN_CLOSE_BRACKET, TOKEN_OPEN_PAREN,
                                   TOKEN_CLOSE_PAREN};
        for (int i = 0; i < 5; i++)
            if (c == single[i]) {
                at_++;
                token.kind = kinds[i];
                return token;
            }
        if (c == '"') return read_string(token);
        if (c == '{') return read_comment(token);
        if (c == ';') {
            const size_t end = text_.find('\n', at_);
            token.kind = TOKEN_LINE_COMMENT;
            token.text = text_.substr(at_ + 1, (end == std::string::npos ? text_.size() : end) - at_ - 1);
            // With CRLF line ends the '\r' would otherwise become part of the comment.
            if (!token.text.empty() && token.text.back() == '\r') token.text.pop_back();
            // Stops on the newline, not after it, so that skip_space_and_escapes counts the line.
            at_ = end == std::string::npos ? text_.size() : end;
            return token;
        }
        if (c == '$') return read_nag(token);
        if (c == '!' || c == '?') {
            while (at_ < text_.size() && (text_[at_] == '!' || text_[at_] == '?')) token.text += text_[at_++];
            // The whole run is one token whatever its length; "!!!" is refused later by the
            // parser, which finds it in no entry of SUFFIXES.
            token.kind = TOKEN_SUFFIX;
            return token;
        }
        if (c == '*') {
            at_++;
            token.kind = TOKEN_SYMBOL;
            token.text = "*";
            return token;
        }
        // "--" is the null move some programs write in variations.
        if (is_symbol_start(c) || (c == '-' && at_ + 1 < text_.size() && text_[at_ + 1] == '-')) {
            // The first character is taken unchecked because the test above has accepted it; the
            // loop then takes the rest, including the second '-' of "--". A lone '-' does not get
            // here and is reported as unexpected.
            const size_t start = at_;
            at_++;
            while (at_ < text_.size() && is_symbol_char(text_[at_])) at_++;
            token.kind = TOKEN_SYMBOL;
            token.text = text_.substr(start, at_ - start);
            return token;
        }
        token.kind = TOKEN_ERROR;
        const unsigned char byte = static_cast<unsigned char>(c);
        // A byte outside printable ASCII is named by its number, for example 233, so that the
        // message stays readable.
        token.text = byte >= 32 && byte < 127 ? std::string("unexpected character '") + c + "'"
                                              : "unexpected byte " + std::to_string(byte);
        at_++;
        return token;
    }

    // Moves on, after a fault, to the next line that opens a tag section:
    // one that starts with '[' after a line that does not.
    void skip_to_next_game() {
        // Whether the fault lies on a tag line decides what counts as new. After a bad tag, the
        // tag lines directly below belong to the same broken game and are passed over; after a
        // fault in the moves, the first line with '[' is taken.
        bool tag_line = at_ > 0 && line_start(at_) < text_.size() && text_[line_start(at_)] == '[';
        for (;;) {
            const size_t end = text_.find('\n', at_);
            if (end == std::string::npos) {
                at_ = text_.size();
                return;
            }
            at_ = end + 1;
            line_++;
            const bool now_tag_line = at_ < text_.size() && text_[at_] == '[';
            if (now_tag_line && !tag_line) return;
            tag_line = now_tag_line;
        }
    }

private:
    // Needs at above 0, since at - 1 would wrap around; the caller tests this first.
    size_t line_start(size_t at) const {
        const size_t newline = text_.rfind('\n', at - 1);
        return newline == std::string::npos ? 0 : newline + 1;
    }

    void skip_space_and_escapes() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                line_++;
                at_++;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                at_++;
            } else if (c == '%' && (at_ == 0 || text_[at_ - 1] == '\n')) {
                // Leaves the newline for the next round of the loop, which counts it and can then
                // recognize another escape line.
                const size_t end = text_.find('\n', at_);
                at_ = end == std::string::npos ? text_.size() : end;
            } else {
                return;
            }
        }
    }

    Token& read_string(Token& token) {
        at_++;
        for (;;) {
            if (at_ >= text_.size() || text_[at_] == '\n') {
                token.kind = TOKEN_ERROR;
                token.text = "string not closed on its line";
                return token;
            }
            char c = text_[at_++];
            if (c == '"') break;
            // The quote test comes before this line, so an escaped quote stored in c cannot end
            // the string.
            if (c == '\\' && at_ < text_.size() && (text_[at_] == '"' || text_[at_] == '\\')) c = text_[at_++];
            token.text += c;
        }
        token.kind = TOKEN_STRING;
        return token;
    }

    // A comment may run over several lines, but one that reaches a line
    // which opens a tag section ("[Event ...") has lost its '}': the next
    // game starts there.
    Token& read_comment(Token& token) {
        size_t end = at_ + 1;
        while (end < text_.size() && text_[end] != '}') {
            if (text_[end] == '\n' && end + 2 < text_.size() && text_[end + 1] == '[' &&
                std::isalpha(static_cast<unsigned char>(text_[end + 2]))) {
                token.kind = TOKEN_ERROR;
                token.text = "comment not closed by '}' before the next tag section";
                // Stops on the newline before the '[', so the line that skip_to_next_game examines
                // next is the one opening the tag section.
                at_ = end;
                return token;
            }
            end++;
        }
        if (end >= text_.size()) {
            token.kind = TOKEN_ERROR;
            token.text = "comment not closed by '}'";
            at_ = text_.size();
            return token;
        }
        token.kind = TOKEN_COMMENT;
        token.text = text_.substr(at_ + 1, end - at_ - 1);
        // Counted only now, after the token took its line in next(): the token keeps the line of
        // its '{', and the tokens after it get the right one.
        for (char c : token.text)
            if (c == '\n') line_++;
        at_ = end + 1;
        return token;
    }

    Token& read_nag(Token& token) {
        at_++;
        int value = 0;
        int digits = 0;
        while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            // Growth stops once the limit is passed, so a long number cannot overflow, yet its
            // digits are still consumed. "$99999" goes 9, 99, 999 and stays at 999, which is
            // refused below.
            if (value <= NAG_LIMIT) value = value * 10 + (text_[at_] - '0');
            at_++;
            digits++;
        }
        if (digits == 0 || value > NAG_LIMIT) {
            token.kind = TOKEN_ERROR;
            token.text = digits == 0 ? "'$' without a number" : "NAG above $255";
            return token;
        }
        token.kind = TOKEN_NAG;
        token.text = std::to_string(value);
        return token;
    }

    // A reference, not a copy: the text must outlive the tokenizer. read_pgn meets this by using
    // its parser within a single call.
    const std::string& text_;
    size_t at_ = 0;
    int line_ = 1;
};

bool is_result(const std::string& word) {
    return word == "1-0" || word == "0-1" || word == "1/2-1/2" || word == "*";
}

// The empty word is no number, which first_ply_of_fen relies on when a FEN lacks its sixth field.
bool is_move_number(const std::string& word) {
    for (char c : word)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return !word.empty();
}

struct SyntaxError {
    int line;
    std::string message;
    bool at_next_game = false;  // the token read is the '[' of the next game's tags
};

// Works with one token of lookahead. Each reading method starts with token_ on the first token of
// its part and leaves it on the first token after that part.
class Parser {
public:
    explicit Parser(const std::string& text) : tokens_(text) {}

    PgnFile read_all() {
        PgnFile file;
        // After a complete game token_ already holds the start of the next one, and reading again
        // would lose it. Only at the start, and after skipping past a fault, must a new token be
        // fetched.
        bool due = true;  // the next token is still to be read
        for (;;) {
            try {
                if (due) advance();
                due = false;
                if (token_.kind == TOKEN_END) break;
                PgnGame game;
                game.first_line = token_.line;
                // The game is added only when read_game returns, so one that throws halfway leaves
                // its error but no partial game.
                if (read_game(game)) file.games.push_back(std::move(game));
            } catch (const SyntaxError& error) {
                file.errors.push_back({error.line, error.message});
                // With at_next_game set, token_ is already the '[' to go on from; skipping would
                // pass over the game it opens.
                if (!error.at_next_game) {
                    tokens_.skip_to_next_game();
                    due = true;
                }
            }
        }
        return file;
    }

private:
    // The only place that fetches tokens. token_ is stored before the check because fail takes the
    // line from it.
    void advance() {
        token_ = tokens_.next();
        if (token_.kind == TOKEN_ERROR) fail(token_.text);
    }
    [[noreturn]] void fail(const std::string& message) { throw SyntaxError{token_.line, message}; }

    // False when the text held nothing of a game (only white space).
    bool read_game(PgnGame& game) {
        bool any = false;
        while (token_.kind == TOKEN_OPEN_BRACKET || token_.kind == TOKEN_COMMENT ||
               token_.kind == TOKEN_LINE_COMMENT) {
            any = true;
            if (token_.kind == TOKEN_OPEN_BRACKET) {
                read_tag(game);
            } else {
                game.line.before.push_back(comment_item());
                advance();
            }
        }
        // Must come after the tags, since the FEN tag sets the number of the first move. Without
        // one, tag gives "" and the ply is 0.
        const int ply = first_ply_of_fen(game.tag("FEN"));
        if (read_line(game.line, ply, 0, game)) any = true;
        return any;
    }

    // Expects token_ on the '[' and leaves it after the ']'. Tags are appended without looking for
    // duplicates, so a repeated name is kept and written back, while PgnGame::tag finds the first.
    void read_tag(PgnGame& game) {
        advance();
        if (token_.kind != TOKEN_SYMBOL) fail("a tag needs a name after '['");
        PgnTag tag;
        tag.name = token_.text;
        advance();
        if (token_.kind != TOKEN_STRING) fail("the tag " + tag.name + " needs a value in quotes");
        tag.value = token_.text;
        advance();
        if (token_.kind != TOKEN_CLOSE_BRACKET) fail("the tag " + tag.name + " is not closed by ']'");
        game.tags.push_back(std::move(tag));
        advance();
    }

    PgnItem comment_item() const {
        PgnItem item;
        item.kind = PgnItem::COMMENT;
        item.text = token_.text;
        item.to_line_end = token_.kind == TOKEN_LINE_COMMENT;
        return item;
    }

    // Reads moves into line from ply on, up to the result (depth 0) or the
    // ')' that closes the variation (depth above 0), which it consumes.
    // Returns whether it read anything.
    bool read_line(PgnLine& line, int ply, int depth, PgnGame& game) {
        // A missing ')' shows only at the end of the text or at the next game, perhaps far below,
        // so the error gives the line where the variation's contents begin.
        const int opened = token_.line;
        bool any = false;
        for (;;) {
            // Chosen anew for each token, because pushing a move changes where the next comment or
            // NAG belongs and may also move the vector's elements.
            std::vector<PgnItem>& items = line.moves.empty() ? line.before : line.moves.back().after;
            switch (token_.kind) {
                case TOKEN_END:
                    if (depth > 0) throw SyntaxError{opened, "variation not closed by ')'"};
                    return any;
                case TOKEN_OPEN_BRACKET:
                    // A '[' that opens a line ends this game; anywhere else among the moves it is
                    // a fault.
                    if (!token_.starts_line) fail("'[' inside the moves");
                    if (depth > 0) throw SyntaxError{opened, "variation not closed by ')'", true};
                    return any;  // a game without its result: the next one starts
                case TOKEN_CLOSE_BRACKET:
                    fail("']' inside the moves");
                case TOKEN_STRING:
                    fail("a string inside the moves");
                case TOKEN_CLOSE_PAREN:
                    if (depth == 0) fail("')' without its '('");
                    advance();
                    return true;
                // Periods are dropped, as move numbers are below, so "1." and "1..." read alike;
                // the ply alone decides how a move is numbered.
                case TOKEN_PERIOD:
                    break;
                case TOKEN_COMMENT:
                case TOKEN_LINE_COMMENT:
                    items.push_back(comment_item());
                    break;
                case TOKEN_NAG: {
                    PgnItem item;
                    item.kind = PgnItem::NAG;
                    // The text is a number read_nag has already held to 0..255, so atoi cannot
                    // fail or overflow.
                    item.nag = std::atoi(token_.text.c_str());
                    items.push_back(item);
                    break;
                }
                case TOKEN_SUFFIX: {
                    if (line.moves.empty()) fail("'" + token_.text + "' before any move");
                    PgnItem item;
                    item.kind = PgnItem::NAG;
                    for (int i = 0; i < 6; i++)
                        if (token_.text == SUFFIXES[i]) item.nag = i + 1;
                    // Marks start at $1, so 0 means that no suffix matched; "!?" at index 4 gives
                    // 5.
                    if (item.nag == 0) fail("unknown move mark '" + token_.text + "'");
                    items.push_back(item);
                    break;
                }
                case TOKEN_OPEN_PAREN: {
                    if (line.moves.empty()) fail("a variation before any move");
                    if (depth >= VARIATION_DEPTH_LIMIT)
                        fail("variations nested deeper than " + std::to_string(VARIATION_DEPTH_LIMIT));
                    PgnItem item;
                    item.kind = PgnItem::VARIATION;
                    item.variation.resize(1);
                    // The variation replaces the last move, so it starts at that move's ply and
                    // not at ply, which is already one further. In "1. e4 e5 (1... c5)" e5 has ply
                    // 1 and ply is 2; c5 gets 1.
                    const int replaced = line.moves.back().ply;
                    advance();
                    read_line(item.variation[0], replaced, depth + 1, game);
                    line.moves.back().after.push_back(std::move(item));
                    any = true;
                    // The nested call has also fetched the token after the ')', so the advance at
                    // the bottom of the loop would drop it.
                    continue;  // the ')' is consumed
                }
                case TOKEN_SYMBOL:
                    if (is_result(token_.text)) {
                        if (depth > 0) fail("a result inside a variation");
                        game.result = token_.text;
                        advance();
                        return true;
                    }
                    if (!is_move_number(token_.text)) {
                        PgnMove move;
                        move.text = token_.text;
                        // Each line counts in its own copy of ply, so a variation does not disturb
                        // the numbering of the line around it.
                        move.ply = ply++;
                        line.moves.push_back(std::move(move));
                    }
                    break;
                case TOKEN_ERROR:
                    break;  // advance has thrown already
            }
            any = true;
            advance();
        }
    }

    Tokenizer tokens_;
    Token token_;
};

}  // namespace

const std::string& PgnGame::tag(const std::string& name) const {
    // Static, so that the reference returned for a missing tag stays valid after the call. A
    // reference to a found tag lasts only until tags is changed.
    static const std::string none;
    for (const PgnTag& t : tags)
        if (t.name == name) return t.value;
    return none;
}

// An existing tag keeps its place and gets the new value; a new one goes to the end, and the
// writer follows that order.
void PgnGame::set_tag(const std::string& name, const std::string& value) {
    for (PgnTag& t : tags)
        if (t.name == name) {
            t.value = value;
            return;
        }
    tags.push_back({name, value});
}

int first_ply_of_fen(const std::string& fen) {
    // The side is the second field and the move number the sixth.
    const char* p = fen.c_str();
    // Fields the FEN lacks stay empty and lead to the defaults, White to move and move 1; ""
    // therefore gives ply 0.
    std::string fields[6];
    for (int f = 0; f < 6; f++) {
        while (*p == ' ') p++;
        while (*p != '\0' && *p != ' ') fields[f] += *p++;
    }
    const int black = fields[1] == "b" ? 1 : 0;
    long number = 1;
    // At most six digits are accepted, which keeps the result well within an int; a longer or
    // non-numeric field counts as 1.
    if (is_move_number(fields[5]) && fields[5].size() < 7) number = std::atol(fields[5].c_str());
    if (number < 1) number = 1;
    // Black to move at move 12 gives 2 * 11 + 1 = 23, and the writer's 23 / 2 + 1 leads back to
    // 12.
    return int(2 * (number - 1) + black);
}

PgnFile read_pgn(const std::string& text) { return Parser(text).read_all(); }
