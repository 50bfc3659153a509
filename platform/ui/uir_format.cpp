// The panel resource files (KLV6400.uir, BXN9.uir): a line-oriented text format of our own.
//
//   # a comment runs to the end of its line
//   panel <number> [key=value ...]           starts a panel; "end" closes it
//       title="..." width=N height=N top=N|center left=N|center callback=<panel callback>
//       close=<control that the close box commits> closebox=0|1 minimize=0|1 maximize=0|1
//       sizable=0|1 back=0xRRGGBB
//   control <number> <style> [key=value ...]  one control of the panel
//       styles: numeric string textbox text button toggle checkbox led squareled switch
//               picturebutton ring list table graph picture timer frame
//       label="..." top=N left=N width=N height=N callback=<control callback>
//       type=char|uchar|short|ushort|int|uint|float|double|string   value=<number or "text">
//       mode=hot|normal|indicator|validate min=N max=N step=N precision=N maxlen=N
//       dimmed=0|1 visible=0|1 labelpos=top|left labelwidth=N bold=0|1 size=<points>
//       color=0xRRGGBB back=0xRRGGBB oncolor=0xRRGGBB (text, background, lit LED)
//       ontext="..." offtext="..." onvalue=N offvalue=N image="file.ico" masked=0|1
//       items=["label":value, ...]                              rings and list boxes
//       columns=["title":type(:precision(:width)), ...] rows=N rowlabels=["...", ...]   tables
//       interval=<seconds> enabled=0|1                          timers
//       xname="..." yname="..." xrange=[min, max] yrange=[min, max]   graphs
//   menu <number> "name"                      a menu of the panel's menu bar
//   item <number> "name" [callback=<menu callback>] [separator=1] [dimmed=1] [checked=1]
//                                             an item of the menu above it
//   end
//
// Numbers are decimal (or 0x hexadecimal); texts are in double quotes with \" \\ \n \t escapes
// and are UTF-8. A list may run over several lines, and a line that starts with key=value
// carries on the line above. Menu and control numbers are the program's
// handles for them, unique within their panel. Callback names resolve through the program's
// callback table; a name it lacks is an error. Every error names the file and the line.

#include "platform/ui/uir_format.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

namespace uir {
namespace {

// Limits applied while reading. Ids run from 1 to kMaxId, so 0 never names a real panel, control
// or menu, and the reader uses 0 to mean "none".
constexpr int kMaxId = 99999;
constexpr int kMaxCoordinate = 20000;
constexpr int kMaxItems = 2000;
constexpr int kMaxRows = 5000;
constexpr int kMaxColumns = 256;
constexpr long kMaxCells = 200000;
constexpr std::size_t kMaxText = 4000;

// Thrown anywhere in lexing, parsing or reading. It is caught only by read_panel and check_file,
// which turn the line and the message into the reported error text.
struct Error {
    int line;
    std::string what;
};

// One parsed value. The kind decides which field holds it: number for Number, text for Text and
// Word, items for List and Tuple. A Word with empty text marks an empty part of a ':' group.
struct Value {
    enum Kind { Number, Text, Word, List, Tuple } kind = Number;
    double number = 0;
    std::string text;  // Text, Word
    std::vector<Value> items;
    // Where the value starts, so errors about a value name its own line even when the statement
    // spans several lines.
    int line = 0;
};

struct Token {
    // End is also what a default Token holds, and next() returns such a token unchanged once the
    // input runs out.
    enum Kind { Word, Number, Text, Punct, Newline, End } kind = End;
    std::string text;
    double number = 0;
    int line = 0;
};

// Turns the source into tokens on demand. Its whole state is a pointer to the source plus a
// position and a line count, so copying a Lexer is cheap; the Parser copies it to look ahead and
// to backtrack. The source string must outlive the Lexer.
class Lexer {
public:
    explicit Lexer(const std::string &src) : src_(&src) {}

    // Skips spaces, tabs, carriage returns and comments, then picks the token kind from the first
    // character. Line ends come back as Newline tokens because a line end closes a statement.
    Token next()
    {
        for (;;) {
            while (pos_ < size() && (at(pos_) == ' ' || at(pos_) == '\t' || at(pos_) == '\r'))
                ++pos_;
            // The comment stops before its '\n', so the newline is still returned as a token and
            // counted.
            if (pos_ < size() && at(pos_) == '#') {
                while (pos_ < size() && at(pos_) != '\n')
                    ++pos_;
                continue;
            }
            break;
        }
        Token t;
        // A token records the line it starts on; for a Newline token that is the line it ends.
        t.line = line_;
        if (pos_ >= size())
            return t;
        char c = at(pos_);
        if (c == '\n') {
            ++pos_;
            ++line_;
            t.kind = Token::Newline;
            return t;
        }
        if (c == '=' || c == '[' || c == ']' || c == ',' || c == ':') {
            ++pos_;
            t.kind = Token::Punct;
            t.text = std::string(1, c);
            return t;
        }
        if (c == '"')
            return text(t);
        // A leading '-', '+' or '.' always starts a number, so no word can begin with one.
        if ((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.')
            return number(t);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') {
            std::size_t start = pos_;
            while (pos_ < size() && (std::isalnum(static_cast<unsigned char>(at(pos_))) || at(pos_) == '_'))
                ++pos_;
            t.kind = Token::Word;
            t.text = src_->substr(start, pos_ - start);
            return t;
        }
        // Any other byte is an error. printable() keeps the message on one line for control and
        // non-ASCII bytes.
        throw Error{line_, std::string("unexpected character '") + printable(c) + "'"};
    }

private:
    char at(std::size_t i) const { return (*src_)[i]; }
    std::size_t size() const { return src_->size(); }

    // Renders bytes outside printable ASCII as \xNN; for example, a tab becomes "\x09".
    static std::string printable(char c)
    {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", static_cast<unsigned char>(c));
            return buf;
        }
        return std::string(1, c);
    }

    // Reads a quoted text, starting on its opening quote, and decodes the four escapes. A text
    // cannot cross a line end: a raw '\n' or the end of the file before the closing quote is an
    // error, reported on the line where the text opened.
    Token text(Token t)
    {
        ++pos_;
        t.kind = Token::Text;
        for (;;) {
            if (pos_ >= size() || at(pos_) == '\n')
                throw Error{t.line, "text without its closing quote"};
            char c = at(pos_++);
            if (c == '"')
                break;
            if (c == '\\') {
                if (pos_ >= size())
                    throw Error{t.line, "text without its closing quote"};
                char e = at(pos_++);
                switch (e) {
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case '"': c = '"'; break;
                case '\\': c = '\\'; break;
                default: throw Error{t.line, std::string("unknown escape \\") + printable(e)};
                }
            }
            // The test runs before each append and counts decoded bytes, so a text holds at most
            // kMaxText bytes and an escaped "\n" counts as one.
            if (t.text.size() >= kMaxText)
                throw Error{t.line, "text longer than 4000 bytes"};
            t.text += c;
        }
        return t;
    }

    // Takes the whole run of letters, digits, '.', '+' and '-' as one word and requires all of it
    // to convert. So "12px" and "1-2" are errors, not split tokens. A 0x prefix after an optional
    // sign is read as hexadecimal, so "-0x1F" gives -31; everything else goes to strtod, which
    // also accepts "1e3".
    Token number(Token t)
    {
        std::size_t start = pos_;
        while (pos_ < size() && (std::isalnum(static_cast<unsigned char>(at(pos_))) || at(pos_) == '.' ||
                                    at(pos_) == '-' || at(pos_) == '+'))
            ++pos_;
        std::string word = src_->substr(start, pos_ - start);
        const char *p = word.c_str();
        char *end = nullptr;
        bool negative = *p == '-';
        const char *digits = (*p == '-' || *p == '+') ? p + 1 : p;
        double v;
        // "0x" alone has no digit after the prefix and fails the digits[2] test. strtod then stops
        // at the 'x', and the word is rejected.
        if (digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X') && digits[2]) {
            unsigned long long u = std::strtoull(digits + 2, &end, 16);
            v = static_cast<double>(u);
            if (negative)
                v = -v;
        } else {
            v = std::strtod(p, &end);
        }
        // Leftover characters after the conversion mean the word is not a whole number. Non-finite
        // results such as "-inf" are also refused.
        if (end == nullptr || *end != '\0' || !std::isfinite(v))
            throw Error{t.line, "'" + word + "' is not a number"};
        t.kind = Token::Number;
        t.number = v;
        t.text = word;
        return t;
    }

    const std::string *src_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// One key=value setting. used is set by Reader::find, so none_left can report keys that no reader
// asked for.
struct Attribute {
    std::string key;
    Value value;
    int line;
    bool used = false;
};

// One logical statement, which may span several physical lines. Positional args always come before
// attrs, and attrs keep their file order.
struct Statement {
    std::string keyword;
    std::vector<Value> args;  // positional
    std::vector<Attribute> attrs;
    int line = 0;
};

// Builds Statements from tokens with one token of lookahead in tok_, which the constructor primes.
// value, single and list parse lists and ':' groups; their depth argument counts open brackets, so
// line ends inside brackets are skipped.
class Parser {
public:
    explicit Parser(const std::string &src) : lex_(src) { advance(); }

    // The next statement, or false at the end of the file.
    bool statement(Statement &st)
    {
        while (tok_.kind == Token::Newline)
            advance();
        if (tok_.kind == Token::End)
            return false;
        // This only checks that the line starts with a word; read_file decides which words are
        // allowed.
        if (tok_.kind != Token::Word)
            throw Error{tok_.line, "a line must start with panel, control, menu, item or end"};
        // The caller reuses st, so it is reset here; otherwise args and attrs would carry over
        // from the previous statement.
        st = Statement{};
        st.keyword = tok_.text;
        st.line = tok_.line;
        advance();
        for (;;) {
            // A line end closes the statement unless the next non-blank line opens with key=. In
            // that case continues() leaves tok_ on that key, and the loop reads it as a setting.
            if (tok_.kind == Token::Newline && !continues())
                break;
            if (tok_.kind == Token::End)
                break;
            // A word followed by '=' is a key; any other token is a positional value. For example,
            // `control 3 numeric label="x"` gives args 3 and numeric and one attribute.
            if (tok_.kind == Token::Word && peek_is_equals()) {
                Attribute a;
                a.key = tok_.text;
                a.line = tok_.line;
                advance();  // key
                advance();  // =
                a.value = value(0);
                // Duplicates are caught even across continuation lines, so each key appears at
                // most once per statement. drop_callback and Reader::find rely on this.
                for (const Attribute &other : st.attrs)
                    if (other.key == a.key)
                        throw Error{a.line, "'" + a.key + "' given twice"};
                st.attrs.push_back(std::move(a));
            } else {
                // Positional values must all come before the first setting.
                if (!st.attrs.empty())
                    throw Error{tok_.line, "a plain value after key=value settings"};
                st.args.push_back(value(0));
            }
        }
        return true;
    }

private:
    void advance() { tok_ = lex_.next(); }

    // A line that starts with key=value carries on the statement of the line above (blank and
    // comment lines may stand between). Moves past the line end when it does.
    bool continues()
    {
        // Both the lexer and the current token are saved, so the line end is consumed only when a
        // continuation is actually found.
        Lexer savedLexer = lex_;
        Token savedToken = tok_;
        while (tok_.kind == Token::Newline)
            advance();
        if (tok_.kind == Token::Word && peek_is_equals())
            return true;
        lex_ = savedLexer;
        tok_ = savedToken;
        return false;
    }
    bool peek_is_equals()
    {
        // Words are followed by '=' only as keys; look one token ahead without losing it.
        Lexer copy = lex_;
        Token t = copy.next();
        return t.kind == Token::Punct && t.text == "=";
    }

    // Inside brackets line ends do not end the statement.
    void skip_newlines_if(int depth)
    {
        // At depth 0 this does nothing, so outside brackets a line end still ends the statement.
        while (depth > 0 && tok_.kind == Token::Newline)
            advance();
    }

    // Reads one value without ':' grouping. A '[' opens a list only at depth 0, so lists nest at
    // most one level deep.
    Value single(int depth)
    {
        skip_newlines_if(depth);
        Value v;
        v.line = tok_.line;
        switch (tok_.kind) {
        case Token::Number: v.kind = Value::Number; v.number = tok_.number; advance(); return v;
        case Token::Text: v.kind = Value::Text; v.text = tok_.text; advance(); return v;
        case Token::Word: v.kind = Value::Word; v.text = tok_.text; advance(); return v;
        case Token::Punct:
            if (tok_.text == "[") {
                if (depth >= 1)
                    throw Error{tok_.line, "lists inside lists are not part of the format"};
                return list(depth + 1);
            }
            // A ':' where a value should start means the part before it is empty. The ':' is not
            // consumed, so value() still sees it and goes on gathering parts.
            if (tok_.text == ":") {  // an empty part of a tuple ("t":string::90)
                v.kind = Value::Word;
                return v;
            }
            break;
        default:
            break;
        }
        throw Error{tok_.line, tok_.kind == Token::Newline || tok_.kind == Token::End ? "a value is missing"
                                                                                     : "'" + tok_.text + "' where a value belongs"};
    }

    // Reads a value and, if a ':' follows, gathers the parts into a Tuple. A part missing before
    // ':', ',' or ']' becomes an empty Word, so "t":string::90 yields four parts: "t", string, an
    // empty part and 90.
    Value value(int depth)
    {
        Value first = single(depth);
        if (!(tok_.kind == Token::Punct && tok_.text == ":"))
            return first;
        Value tuple;
        tuple.kind = Value::Tuple;
        tuple.line = first.line;
        tuple.items.push_back(std::move(first));
        while (tok_.kind == Token::Punct && tok_.text == ":") {
            advance();
            // The check runs before the next part is added, so a group holds at most eight parts;
            // a ninth ':' is an error.
            if (tuple.items.size() >= 8)
                throw Error{tok_.line, "too many parts joined with ':'"};
            if (tok_.kind == Token::Punct && (tok_.text == ":" || tok_.text == "," || tok_.text == "]")) {
                Value empty;
                empty.kind = Value::Word;
                empty.line = tok_.line;
                tuple.items.push_back(empty);
                continue;
            }
            Value part = single(depth);
            // At depth 0, single() would open a list, so a '[' after ':' outside brackets is
            // refused here.
            if (part.kind == Value::List)
                throw Error{part.line, "a list cannot be part of a ':' group"};
            tuple.items.push_back(std::move(part));
        }
        return tuple;
    }

    // Entered on '[', with depth already counting that bracket. Entries are separated by commas
    // and may run over several lines. A trailing comma, as in [1, 2,], is rejected because
    // single() then meets ']' where a value belongs.
    Value list(int depth)
    {
        Value v;
        v.kind = Value::List;
        v.line = tok_.line;
        advance();  // [
        skip_newlines_if(depth);
        if (tok_.kind == Token::Punct && tok_.text == "]") {
            advance();
            return v;
        }
        for (;;) {
            // The count is checked before each entry, so a list holds at most kMaxItems entries.
            if (v.items.size() >= static_cast<std::size_t>(kMaxItems))
                throw Error{tok_.line, "list longer than 2000 entries"};
            v.items.push_back(value(depth));
            skip_newlines_if(depth);
            if (tok_.kind == Token::Punct && tok_.text == ",") {
                advance();
                skip_newlines_if(depth);
                continue;
            }
            if (tok_.kind == Token::Punct && tok_.text == "]") {
                advance();
                return v;
            }
            // At the end of the file there is no useful current line, so the error names the line
            // where the list opened.
            throw Error{tok_.kind == Token::End ? v.line : tok_.line, "list without its closing ']'"};
        }
    }

    Lexer lex_;
    Token tok_;
};

// ---- Meaning -----------------------------------------------------------------------------

struct StyleName {
    const char *name;
    int style;
};
// Maps style words to control style codes. Matching is exact and case-sensitive.
constexpr StyleName kStyles[] = {
    {"numeric", CTRL_NUMERIC}, {"string", CTRL_STRING}, {"textbox", CTRL_TEXT_BOX}, {"text", CTRL_TEXT_MSG},
    {"button", CTRL_COMMAND_BUTTON}, {"toggle", CTRL_TOGGLE_BUTTON}, {"checkbox", CTRL_CHECK_BOX},
    {"led", CTRL_ROUND_LED}, {"squareled", CTRL_SQUARE_LED}, {"switch", CTRL_BINARY_SWITCH},
    {"picturebutton", CTRL_PICTURE_BUTTON}, {"ring", CTRL_RING}, {"list", CTRL_LIST_BOX}, {"table", CTRL_TABLE},
    {"graph", CTRL_GRAPH}, {"picture", CTRL_PICTURE}, {"timer", CTRL_TIMER}, {"frame", CTRL_DECORATION},
};

struct TypeName {
    const char *name;
    int type;
};
// Data type names, used both by type= and by the type part of a table column.
constexpr TypeName kTypes[] = {
    {"char", VAL_CHAR}, {"uchar", VAL_UNSIGNED_CHAR}, {"short", VAL_SHORT_INTEGER},
    {"ushort", VAL_UNSIGNED_SHORT_INTEGER}, {"int", VAL_INTEGER}, {"uint", VAL_UNSIGNED_INTEGER},
    {"float", VAL_FLOAT}, {"double", VAL_DOUBLE}, {"string", VAL_STRING},
};

// Gives typed access to one statement's settings. Each getter leaves its output untouched when the
// key is absent and returns whether it was present, so callers keep defaults already set in the
// spec. Every lookup marks the setting used, and none_left, called last, rejects anything no
// getter asked for. All ranges are inclusive.
class Reader {
public:
    Reader(Statement &st, const Callbacks &callbacks) : st_(st), callbacks_(callbacks) {}

    // Linear scan. Keys are unique per statement, so the first match is the only one.
    Attribute *find(const char *key)
    {
        for (Attribute &a : st_.attrs)
            if (a.key == key) {
                a.used = true;
                return &a;
            }
        return nullptr;
    }

    // Checks the kind before the range, so a quoted "5" fails with "needs a number" and not "out
    // of range".
    static double number(const Value &v, const std::string &key, double lo, double hi)
    {
        if (v.kind != Value::Number)
            throw Error{v.line, "'" + key + "' needs a number"};
        if (v.number < lo || v.number > hi)
            throw Error{v.line, "'" + key + "' out of range"};
        return v.number;
    }
    // The range is checked before the cast, so the cast to int cannot overflow. A width of 30000
    // fails "out of range", while 2.5 passes the range and then fails "needs a whole number".
    static int whole(const Value &v, const std::string &key, int lo, int hi)
    {
        double d = number(v, key, lo, hi);
        if (d != std::floor(d))
            throw Error{v.line, "'" + key + "' needs a whole number"};
        return static_cast<int>(d);
    }
    static std::string text(const Value &v, const std::string &key)
    {
        if (v.kind != Value::Text)
            throw Error{v.line, "'" + key + "' needs a text in double quotes"};
        return v.text;
    }
    // An empty Word only arises from an empty ':' part, and it is refused here like any non-name.
    static std::string word(const Value &v, const std::string &key)
    {
        if (v.kind != Value::Word || v.text.empty())
            throw Error{v.line, "'" + key + "' needs a name"};
        return v.text;
    }

    bool get(const char *key, int &out, int lo, int hi)
    {
        if (Attribute *a = find(key)) {
            out = whole(a->value, key, lo, hi);
            return true;
        }
        return false;
    }
    bool get(const char *key, double &out, double lo, double hi)
    {
        if (Attribute *a = find(key)) {
            out = number(a->value, key, lo, hi);
            return true;
        }
        return false;
    }
    // Only 0 and 1 are accepted; a word such as true is not a number and fails.
    bool get(const char *key, bool &out)
    {
        int v = 0;
        if (get(key, v, 0, 1)) {
            out = v != 0;
            return true;
        }
        return false;
    }
    bool get(const char *key, std::string &out)
    {
        if (Attribute *a = find(key)) {
            out = text(a->value, key);
            return true;
        }
        return false;
    }
    // Accepts the word center, mapped to VAL_AUTO_CENTER, or a whole number within plus or minus
    // kMaxCoordinate.
    bool position(const char *key, int &out)
    {
        if (Attribute *a = find(key)) {
            if (a->value.kind == Value::Word && a->value.text == "center")
                out = VAL_AUTO_CENTER;
            else
                out = whole(a->value, key, -kMaxCoordinate, kMaxCoordinate);
            return true;
        }
        return false;
    }
    // Accepts 0 to 0xffffff; for example, back=0xFF8000 reads as 16744448.
    bool color(const char *key, int &out)
    {
        return get(key, out, 0, 0xffffff);
    }

    // Resolves callback= by exact name, and the first matching table entry wins. It returns null
    // when there is no callback setting, leaving the spec's callback as it was. A name registered
    // under another kind is an error rather than being skipped.
    const UiCallbackEntry *callback(UiCallbackKind kind)
    {
        Attribute *a = find("callback");
        if (!a)
            return nullptr;
        std::string name = word(a->value, "callback");
        for (int i = 0; i < callbacks_.count; ++i) {
            const UiCallbackEntry &e = callbacks_.entries[i];
            if (e.name && name == e.name) {
                if (e.kind != kind)
                    throw Error{a->line, "callback '" + name + "' is not a " + kind_name(kind) + " callback"};
                return &e;
            }
        }
        throw Error{a->line, "unknown callback name '" + name + "'"};
    }

    // Must run after every getter for the statement. The first unused setting in file order is the
    // one reported.
    void none_left()
    {
        for (const Attribute &a : st_.attrs)
            if (!a.used)
                throw Error{a.line, "'" + a.key + "' does not belong on " + st_.keyword + " lines"};
    }

private:
    static std::string kind_name(UiCallbackKind kind)
    {
        return kind == UI_CB_CONTROL ? "control" : kind == UI_CB_PANEL ? "panel" : "menu";
    }
    Statement &st_;
    const Callbacks &callbacks_;
};

int type_named(const Value &v, const std::string &key)
{
    std::string name = Reader::word(v, key);
    for (const TypeName &t : kTypes)
        if (name == t.name)
            return t.type;
    throw Error{v.line, "unknown data type '" + name + "'"};
}

// Treats as integer every type code from VAL_CHAR through VAL_UNSIGNED_INTEGER inclusive.
bool is_integer(int type)
{
    return type >= VAL_CHAR && type <= VAL_UNSIGNED_INTEGER;
}

// Reads the positional number at index as an id in the range 1 to kMaxId.
int whole_id(const Statement &st, std::size_t index, const char *what)
{
    if (st.args.size() <= index)
        throw Error{st.line, std::string(what) + " number missing"};
    return Reader::whole(st.args[index], std::string(what) + " number", 1, kMaxId);
}

// Each entry must be a two-part group of a text and a number, as in ["Off":0, "On":1]. Values are
// limited to plus or minus 1e15.
void read_items(Reader &r, ControlSpec &c)
{
    Attribute *a = r.find("items");
    if (!a)
        return;
    if (c.style != CTRL_RING && c.style != CTRL_LIST_BOX)
        throw Error{a->line, "only rings and list boxes have items"};
    if (a->value.kind != Value::List)
        throw Error{a->line, "'items' needs a list [\"label\":value, ...]"};
    for (const Value &item : a->value.items) {
        if (item.kind != Value::Tuple || item.items.size() != 2)
            throw Error{item.line, "an item is \"label\":value"};
        ItemSpec entry;
        entry.label = Reader::text(item.items[0], "item label");
        entry.value = Reader::number(item.items[1], "item value", -1e15, 1e15);
        c.items.push_back(entry);
    }
}

// Reads columns, rows and rowlabels for tables. Rows are read after the columns so the cell limit
// sees both. Row labels are read after rows so their count is checked against the row count just
// read.
void read_columns(Reader &r, ControlSpec &c)
{
    Attribute *a = r.find("columns");
    if (a) {
        if (c.style != CTRL_TABLE)
            throw Error{a->line, "only tables have columns"};
        if (a->value.kind != Value::List)
            throw Error{a->line, "'columns' needs a list [\"title\":type, ...]"};
        if (a->value.items.size() > static_cast<std::size_t>(kMaxColumns))
            throw Error{a->line, "more than 256 columns"};
        for (const Value &v : a->value.items) {
            ColumnSpec col;
            // A bare text is a column with only a title, and its type, precision and width keep
            // their defaults.
            const std::vector<Value> *parts = v.kind == Value::Tuple ? &v.items : nullptr;
            const Value &title = parts ? (*parts)[0] : v;
            col.label = Reader::text(title, "column title");
            if (parts && parts->size() > 4)
                throw Error{v.line, "a column is \"title\":type:precision:width"};
            // An empty type part, as in "t"::3, leaves the column's data and cell types at their
            // defaults.
            if (parts && parts->size() >= 2 && !((*parts)[1].kind == Value::Word && (*parts)[1].text.empty())) {
                col.dataType = type_named((*parts)[1], "column type");
                col.cellType = col.dataType == VAL_STRING ? VAL_CELL_STRING : VAL_CELL_NUMERIC;
            }
            // The default precision follows the type just read: "Count":int gets 0, "Volts":double
            // gets 2, and "Volts":double:4 gets 4 from the line below.
            col.precision = is_integer(col.dataType) ? 0 : 2;
            if (parts && parts->size() >= 3 && !((*parts)[2].kind == Value::Word && (*parts)[2].text.empty()))
                col.precision = Reader::whole((*parts)[2], "column precision", 0, 15);
            if (parts && parts->size() >= 4)
                col.width = Reader::whole((*parts)[3], "column width", 0, kMaxCoordinate);
            c.columns.push_back(col);
        }
    }
    if (r.get("rows", c.rows, 0, kMaxRows) && c.style != CTRL_TABLE)
        throw Error{r.find("rows")->line, "only tables have rows"};
    // For example, 5000 rows by 41 columns makes 205000 cells, which is refused; 5000 by 40 makes
    // 200000, which is allowed.
    if (static_cast<long>(c.rows) * static_cast<long>(c.columns.size()) > kMaxCells)
        throw Error{r.find("rows")->line, "table larger than 200000 cells"};
    if (Attribute *labels = r.find("rowlabels")) {
        if (c.style != CTRL_TABLE || labels->value.kind != Value::List)
            throw Error{labels->line, "'rowlabels' needs a list of texts on a table"};
        if (labels->value.items.size() > static_cast<std::size_t>(c.rows))
            throw Error{labels->line, "more row labels than rows"};
        for (const Value &v : labels->value.items)
            c.rowLabels.push_back(Reader::text(v, "row label"));
    }
}

// Needs exactly two numbers with min strictly below max, so [5, 5] is refused. has is set only
// after both checks pass.
void read_range(Reader &r, const char *key, bool &has, double &lo, double &hi)
{
    Attribute *a = r.find(key);
    if (!a)
        return;
    if (a->value.kind != Value::List || a->value.items.size() != 2)
        throw Error{a->line, std::string("'") + key + "' needs [min, max]"};
    lo = Reader::number(a->value.items[0], key, -1e300, 1e300);
    hi = Reader::number(a->value.items[1], key, -1e300, 1e300);
    if (!(lo < hi))
        throw Error{a->line, std::string("'") + key + "' needs min below max"};
    has = true;
}

// Reads one control line. The style is settled first because later checks depend on it. The type
// is read before the value because the value's form depends on the style. Settings limited to some
// styles are read and then refused on other styles, so none_left reports only keys that no getter
// knows.
ControlSpec read_control(Statement &st, const Callbacks &callbacks)
{
    Reader r(st, callbacks);
    ControlSpec c;
    c.line = st.line;
    c.id = whole_id(st, 0, "control");
    if (st.args.size() < 2)
        throw Error{st.line, "control style missing"};
    if (st.args.size() > 2)
        throw Error{st.line, "one number and one style, then key=value settings"};
    std::string style = Reader::word(st.args[1], "control style");
    for (const StyleName &s : kStyles)
        if (style == s.name)
            c.style = s.style;
    // A style of 0 is treated as "no name matched".
    if (c.style == 0)
        throw Error{st.args[1].line, "unknown control style '" + style + "'"};
    r.get("label", c.label);
    r.get("top", c.top, -kMaxCoordinate, kMaxCoordinate);
    r.get("left", c.left, -kMaxCoordinate, kMaxCoordinate);
    r.get("width", c.width, 0, kMaxCoordinate);
    r.get("height", c.height, 0, kMaxCoordinate);
    if (const UiCallbackEntry *e = r.callback(UI_CB_CONTROL))
        c.callback = e->control;
    if (Attribute *a = r.find("type"))
        c.dataType = type_named(a->value, "type");
    bool textStyle = c.style == CTRL_STRING || c.style == CTRL_TEXT_BOX || c.style == CTRL_TEXT_MSG;
    // A dataType of -1 is treated as "no type= given". Text styles accept only the string type,
    // and the string type belongs only on text styles.
    if (c.dataType == VAL_STRING && !textStyle)
        throw Error{r.find("type")->line, "only string, textbox and text controls hold texts"};
    if (c.dataType != -1 && c.dataType != VAL_STRING && textStyle)
        throw Error{r.find("type")->line, "string, textbox and text controls hold texts only"};
    // Text styles need a quoted text. Tables, graphs, timers and frames take no value. Every other
    // style takes a number.
    if (Attribute *a = r.find("value")) {
        if (textStyle) {
            c.text = Reader::text(a->value, "value");
            c.hasText = true;
        } else if (c.style == CTRL_TABLE || c.style == CTRL_GRAPH || c.style == CTRL_TIMER ||
                   c.style == CTRL_DECORATION) {
            throw Error{a->line, "this control has no value"};
        } else {
            c.value = Reader::number(a->value, "value", -1e300, 1e300);
            c.hasValue = true;
        }
    }
    if (Attribute *a = r.find("mode")) {
        std::string m = Reader::word(a->value, "mode");
        // Maps the word to a mode; 0 marks an unknown word.
        c.mode = m == "hot" ? VAL_HOT : m == "normal" ? VAL_NORMAL : m == "indicator" ? VAL_INDICATOR
               : m == "validate" ? VAL_VALIDATE : 0;
        if (c.mode == 0)
            throw Error{a->line, "mode is hot, normal, indicator or validate"};
    }
    c.hasMin = r.get("min", c.minValue, -1e300, 1e300);
    c.hasMax = r.get("max", c.maxValue, -1e300, 1e300);
    if ((c.hasMin || c.hasMax) && c.style != CTRL_NUMERIC)
        throw Error{st.line, "only numeric controls have min and max"};
    // Equal min and max are allowed; only min above max is refused.
    if (c.hasMin && c.hasMax && c.minValue > c.maxValue)
        throw Error{st.line, "min above max"};
    r.get("step", c.step, 0, 1e300);
    r.get("precision", c.precision, 0, 15);
    r.get("maxlen", c.maxLength, 0, 100000);
    r.get("dimmed", c.dimmed);
    r.get("visible", c.visible);
    if (Attribute *a = r.find("labelpos")) {
        std::string p = Reader::word(a->value, "labelpos");
        if (p != "top" && p != "left")
            throw Error{a->line, "labelpos is top or left"};
        c.labelLeft = p == "left";
    }
    r.get("labelwidth", c.labelWidth, 0, kMaxCoordinate);
    r.get("bold", c.bold);
    r.get("size", c.pointSize, 1, 200);
    r.color("color", c.textColor);
    r.color("back", c.backColor);
    r.color("oncolor", c.onColor);
    c.hasOnText = r.get("ontext", c.onText);
    c.hasOffText = r.get("offtext", c.offText);
    r.get("onvalue", c.onValue, -1e15, 1e15);
    r.get("offvalue", c.offValue, -1e15, 1e15);
    r.get("image", c.image);
    r.get("masked", c.masked);
    if (c.masked && c.style != CTRL_STRING)
        throw Error{st.line, "only string controls can be masked"};
    read_items(r, c);
    read_columns(r, c);
    // Interval is in seconds, from 0.001 to 1e6.
    bool hasInterval = r.get("interval", c.interval, 0.001, 1e6);
    bool hasEnabled = r.get("enabled", c.enabled);
    if ((hasInterval || hasEnabled) && c.style != CTRL_TIMER)
        throw Error{st.line, "only timers have an interval and an enabled state"};
    r.get("xname", c.xName);
    r.get("yname", c.yName);
    read_range(r, "xrange", c.hasXRange, c.xMin, c.xMax);
    read_range(r, "yrange", c.hasYRange, c.yMin, c.yMax);
    r.none_left();
    return c;
}

// Fills p from the panel line; settings that are absent leave p's fields as they were, so the
// caller resets p first. close= is only range-checked here. Whether that control exists is checked
// at the panel's end, once all its controls have been read.
void read_panel_line(Statement &st, const Callbacks &callbacks, PanelSpec &p)
{
    Reader r(st, callbacks);
    p.line = st.line;
    p.id = whole_id(st, 0, "panel");
    if (st.args.size() > 1)
        throw Error{st.line, "one panel number, then key=value settings"};
    r.get("title", p.title);
    r.get("width", p.width, 1, kMaxCoordinate);
    r.get("height", p.height, 1, kMaxCoordinate);
    r.position("top", p.top);
    r.position("left", p.left);
    if (const UiCallbackEntry *e = r.callback(UI_CB_PANEL))
        p.callback = e->panel;
    r.get("close", p.closeControl, 1, kMaxId);
    r.get("closebox", p.closeBox);
    r.get("minimize", p.canMinimize);
    r.get("maximize", p.canMaximize);
    r.get("sizable", p.sizable);
    r.color("back", p.backColor);
    r.none_left();
}

// Menu and item lines share the form number "name". Only items read callback, separator and
// checked; on a menu line those settings stay unused and none_left refuses them. parent is 0 for
// menus and the id of the menu above for items.
MenuSpec read_menu(Statement &st, const Callbacks &callbacks, bool isMenu, int parent)
{
    Reader r(st, callbacks);
    MenuSpec m;
    m.id = whole_id(st, 0, isMenu ? "menu" : "item");
    m.isMenu = isMenu;
    m.parent = parent;
    if (st.args.size() != 2)
        throw Error{st.line, std::string(isMenu ? "menu" : "item") + " needs a number and a \"name\""};
    m.name = Reader::text(st.args[1], "name");
    if (!isMenu) {
        if (const UiCallbackEntry *e = r.callback(UI_CB_MENU))
            m.callback = e->menu;
        r.get("separator", m.separatorBefore);
        r.get("checked", m.checked);
    }
    r.get("dimmed", m.dimmed);
    r.none_left();
    return m;
}

// The callbacks of a panel that is not being loaded are only checked for their form: their
// names may belong to screens that this program does not hold.
void drop_callback(Statement &st)
{
    // Erasing invalidates the iterator, so the loop returns at once. Keys are unique per
    // statement, so there is no second callback to find.
    for (auto it = st.attrs.begin(); it != st.attrs.end(); ++it)
        if (it->key == "callback") {
            Reader::word(it->value, "callback");
            st.attrs.erase(it);
            return;
        }
}

// Reads the whole file. Every panel's syntax is checked; only the panels that want() accepts
// are given meaning (and so have their callbacks resolved).
template <typename Want, typename Take>
void read_file(const std::string &text, const Callbacks &callbacks, Want want, Take take)
{
    // panelIds spans the whole file. The other state describes the current panel and is reset at
    // each panel line.
    Parser parser(text);
    Statement st;
    std::set<int> panelIds;
    bool inPanel = false;
    bool wanted = false;
    PanelSpec panel;
    std::set<int> controlIds, menuIds;
    int lastMenu = 0;
    while (parser.statement(st)) {
        if (st.keyword == "panel") {
            if (inPanel)
                throw Error{st.line, "panel inside a panel: 'end' missing"};
            int id = whole_id(st, 0, "panel");
            // The duplicate check runs before want(), so a panel described twice is an error even
            // if it is not wanted.
            if (!panelIds.insert(id).second)
                throw Error{st.line, "panel " + std::to_string(id) + " described twice"};
            wanted = want(id);
            panel = PanelSpec{};
            // The callback is removed before read_panel_line, so Reader::callback finds nothing
            // and the name is never resolved for an unwanted panel.
            if (!wanted)
                drop_callback(st);
            read_panel_line(st, callbacks, panel);
            inPanel = true;
            controlIds.clear();
            menuIds.clear();
            lastMenu = 0;
            continue;
        }
        if (!inPanel)
            throw Error{st.line, "'" + st.keyword + "' outside a panel"};
        if (st.keyword == "control") {
            if (!wanted)
                drop_callback(st);
            // Controls of unwanted panels are still fully read and checked; their specs are
            // dropped along with the panel.
            ControlSpec c = read_control(st, callbacks);
            if (!controlIds.insert(c.id).second)
                throw Error{st.line, "control " + std::to_string(c.id) + " described twice in this panel"};
            panel.controls.push_back(std::move(c));
        } else if (st.keyword == "menu" || st.keyword == "item") {
            bool isMenu = st.keyword == "menu";
            // lastMenu of 0 means no menu yet, since menu ids start at 1.
            if (!isMenu && lastMenu == 0)
                throw Error{st.line, "item before any menu"};
            if (!wanted)
                drop_callback(st);
            MenuSpec m = read_menu(st, callbacks, isMenu, isMenu ? 0 : lastMenu);
            if (!menuIds.insert(m.id).second)
                throw Error{st.line, "menu number " + std::to_string(m.id) + " used twice in this panel"};
            if (isMenu)
                lastMenu = m.id;
            panel.menus.push_back(std::move(m));
        } else if (st.keyword == "end") {
            if (!st.args.empty() || !st.attrs.empty())
                throw Error{st.line, "nothing follows 'end'"};
            // A closeControl of 0 means no close= was given.
            if (panel.closeControl && !controlIds.count(panel.closeControl))
                throw Error{panel.line, "close control " + std::to_string(panel.closeControl) + " is not on the panel"};
            inPanel = false;
            // A panel is handed to take only here, after the end checks, so a panel without its
            // 'end' is never handed over.
            if (wanted)
                take(std::move(panel));
        } else {
            throw Error{st.line, "unknown keyword '" + st.keyword + "'"};
        }
    }
    if (inPanel)
        throw Error{panel.line, "panel " + std::to_string(panel.id) + " has no 'end'"};
}

// Formats an error as "file:line: message".
std::string where(const std::string &fileName, int line, const std::string &what)
{
    return fileName + ":" + std::to_string(line) + ": " + what;
}

}  // namespace

// Reads the whole file even after the wanted panel is found, so an error anywhere in the file
// returns UIE_BAD_RESOURCE. out is filled when the panel's end is read, so it may already hold the
// panel when a later error is reported. A clean file without the panel returns
// UIE_RESOURCE_NOT_FOUND; success returns 0 and clears error.
int read_panel(const std::string &text, const std::string &fileName, int panelId, const Callbacks &callbacks,
               PanelSpec &out, std::string &error)
{
    bool found = false;
    try {
        read_file(text, callbacks, [panelId](int id) { return id == panelId; },
                  [&](PanelSpec &&p) {
                      out = std::move(p);
                      found = true;
                  });
    } catch (const Error &e) {
        error = where(fileName, e.line, e.what);
        return UIE_BAD_RESOURCE;
    }
    if (!found) {
        error = fileName + ": no panel " + std::to_string(panelId);
        return UIE_RESOURCE_NOT_FOUND;
    }
    error.clear();
    return 0;
}

// Wants every panel, so every callback name in the file is resolved against the table. ids
// collects panel numbers in file order and is emptied again on any error.
int check_file(const std::string &text, const std::string &fileName, const Callbacks &callbacks,
               std::vector<int> &ids, std::string &error)
{
    ids.clear();
    try {
        read_file(text, callbacks, [](int) { return true; }, [&](PanelSpec &&p) { ids.push_back(p.id); });
    } catch (const Error &e) {
        ids.clear();
        error = where(fileName, e.line, e.what);
        return UIE_BAD_RESOURCE;
    }
    error.clear();
    return 0;
}

}  // namespace uir
