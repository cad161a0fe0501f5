/*
 * Turns the bytes of a compiled gettext catalog into lookup tables, picks the right plural form
 * for a number, and can write such a catalog back out. Parsing checks the byte order and table
 * bounds, copies each message's forms into a map, and keeps the entry with the empty id apart as
 * header fields. The Plural-Forms header becomes a tree of expression nodes, built once by a
 * recursive descent parser and evaluated on each plural lookup. Malformed input yields no result
 * plus an optional error text. Lookups return null when there is no usable translation, which
 * leaves the fallback to the caller.
 */
#include "lang/Catalog.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// ---- the plural rule ----

struct PluralRule::Node {
    // Decides which members count: Number reads value, Not and Negate use a, Binary uses op with a
    // and b, and Choose takes a as condition, b when it is nonzero, c otherwise.
    enum Kind { Number, N, Not, Negate, Binary, Choose } kind = Number;
    uint64_t value = 0;
    std::string op;  // for Binary
    std::shared_ptr<const Node> a, b, c;

    // All arithmetic is unsigned 64-bit, so negative results wrap: with n = 0, "n - 1" gives the
    // largest uint64_t, which form() then treats as out of range.
    uint64_t eval(uint64_t n) const {
        switch (kind) {
            case Number: return value;
            case N: return n;
            case Not: return a->eval(n) == 0;
            case Negate: return 0 - a->eval(n);
            case Choose: return a->eval(n) ? b->eval(n) : c->eval(n);
            case Binary: break;
        }
        // The logical operators return before b is evaluated, as in C; the other operators need
        // both sides.
        const uint64_t x = a->eval(n);
        if (op == "&&") return x && b->eval(n);
        if (op == "||") return x || b->eval(n);
        const uint64_t y = b->eval(n);
        if (op == "*") return x * y;
        // Division and remainder by zero yield 0 here, since the divisor may depend on n and the
        // parser cannot rule it out.
        if (op == "/") return y ? x / y : 0;
        if (op == "%") return y ? x % y : 0;
        if (op == "+") return x + y;
        if (op == "-") return x - y;
        if (op == "<") return x < y;
        if (op == "<=") return x <= y;
        if (op == ">") return x > y;
        if (op == ">=") return x >= y;
        if (op == "==") return x == y;
        return x != y;  // "!="
    }
};

namespace {

using NodeP = std::shared_ptr<const PluralRule::Node>;

// Recursive descent over the expression, one function per precedence level.
class ExprParser {
public:
    explicit ExprParser(std::string_view s) : s_(s) {}

    // The whole text must be consumed: "n 1" parses n, then fails on the leftover "1".
    NodeP parseAll(std::string* error) {
        NodeP e = conditional();
        skip();
        if (e && i_ != s_.size()) fail("unexpected '" + std::string(1, s_[i_]) + "'");
        if (!error_.empty()) {
            if (error) *error = error_;
            return nullptr;
        }
        return e;
    }

private:
    static constexpr int kMaxDepth = 64;  // nesting; the real rules need a handful

    // Keeps the first error, because later ones are usually consequences of it while the recursion
    // unwinds.
    void fail(const std::string& why) {
        if (error_.empty()) error_ = why + " at offset " + std::to_string(i_);
    }
    void skip() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    // Consumes the token if it comes next. Leading spaces are skipped even when it does not match,
    // so callers can try several tokens in turn.
    bool eat(std::string_view tok) {
        skip();
        if (s_.substr(i_, tok.size()) != tok) return false;
        // "<" is not the start of "<=", "!" not of "!=", "|" and "&" come doubled.
        if (tok.size() == 1 && i_ + 1 < s_.size() && (tok == "<" || tok == ">" || tok == "!" || tok == "=") &&
            s_[i_ + 1] == '=')
            return false;
        i_ += tok.size();
        return true;
    }
    static NodeP binary(std::string op, NodeP a, NodeP b) {
        auto n = std::make_shared<PluralRule::Node>();
        n->kind = PluralRule::Node::Binary;
        n->op = std::move(op);
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // Lowest precedence. Both branches recurse into this function, so chains group to the right:
    // "n==1 ? 0 : n==2 ? 1 : 2" nests the second choice in the first one's else branch. Each link
    // of such a chain therefore counts towards kMaxDepth. Early returns leave depth_ raised, which
    // is harmless as the parse has failed by then.
    NodeP conditional() {
        if (++depth_ > kMaxDepth) {
            fail("expression nested too deeply");
            return nullptr;
        }
        NodeP cond = logicalOr();
        if (cond && eat("?")) {
            NodeP yes = conditional();
            if (!eat(":")) fail("':' expected");
            NodeP no = conditional();
            if (!yes || !no) return nullptr;
            auto n = std::make_shared<PluralRule::Node>();
            n->kind = PluralRule::Node::Choose;
            n->a = cond;
            n->b = yes;
            n->c = no;
            cond = n;
        }
        --depth_;
        return error_.empty() ? cond : nullptr;
    }
    // Parses one left-associative level: operands come from the next tighter level, and each match
    // folds the tree so far into the left operand. "n - 2 - 1" thus becomes (n - 2) - 1. After a
    // match the operator list is tried from its start again.
    template <class Next>
    NodeP level(std::initializer_list<std::string_view> ops, Next next) {
        NodeP left = (this->*next)();
        while (left) {
            bool matched = false;
            for (std::string_view op : ops)
                if (eat(op)) {
                    NodeP right = (this->*next)();
                    if (!right) return nullptr;
                    left = binary(std::string(op), left, right);
                    matched = true;
                    break;
                }
            if (!matched) break;
        }
        return left;
    }
    NodeP logicalOr() { return level({"||"}, &ExprParser::logicalAnd); }
    NodeP logicalAnd() { return level({"&&"}, &ExprParser::equality); }
    NodeP equality() { return level({"==", "!="}, &ExprParser::relation); }
    NodeP relation() { return level({"<=", ">=", "<", ">"}, &ExprParser::additive); }
    NodeP additive() { return level({"+", "-"}, &ExprParser::multiplicative); }
    NodeP multiplicative() { return level({"*", "/", "%"}, &ExprParser::unary); }
    NodeP unary() {
        for (auto [tok, kind] : {std::pair{"!", PluralRule::Node::Not}, std::pair{"-", PluralRule::Node::Negate}})
            if (eat(tok)) {
                // Prefix operators recurse without passing through conditional(), so a long run of
                // "!" needs its own depth count to keep the stack bounded.
                if (++depth_ > kMaxDepth) {
                    fail("expression nested too deeply");
                    return nullptr;
                }
                NodeP a = unary();
                --depth_;
                if (!a) return nullptr;
                auto n = std::make_shared<PluralRule::Node>();
                n->kind = kind;
                n->a = a;
                return n;
            }
        return primary();
    }
    NodeP primary() {
        skip();
        if (eat("(")) {
            NodeP e = conditional();
            if (!eat(")")) fail("')' expected");
            return error_.empty() ? e : nullptr;
        }
        auto n = std::make_shared<PluralRule::Node>();
        // Accepts n only as a whole word; "n1" falls through to the error below.
        if (i_ < s_.size() && s_[i_] == 'n' &&
            (i_ + 1 == s_.size() || !std::isalnum(static_cast<unsigned char>(s_[i_ + 1])))) {
            ++i_;
            n->kind = PluralRule::Node::N;
            return n;
        }
        if (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
            uint64_t v = 0;
            while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
                // Checked before multiplying, so that v * 10 + 9 still fits. The largest literal
                // accepted is 18446744073709551609.
                if (v > (UINT64_MAX - 9) / 10) {
                    fail("number too large");
                    return nullptr;
                }
                v = v * 10 + static_cast<uint64_t>(s_[i_++] - '0');
            }
            n->value = v;
            return n;
        }
        fail(i_ < s_.size() ? "unexpected '" + std::string(1, s_[i_]) + "'" : "unexpected end");
        return nullptr;
    }

    std::string_view s_;
    size_t i_ = 0;
    int depth_ = 0;
    std::string error_;
};

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

}  // namespace

// Checks the syntax and the count, but not that each result stays below nplurals; form() handles
// that at lookup.
std::optional<PluralRule> PluralRule::parseExpression(std::string_view expression, int nplurals, std::string* error) {
    if (nplurals < 1 || nplurals > 16) {
        if (error) *error = "nplurals must be 1 to 16";
        return std::nullopt;
    }
    ExprParser p(expression);
    NodeP root = p.parseAll(error);
    if (!root) return std::nullopt;
    PluralRule r;
    r.root_ = root;
    r.nplurals_ = nplurals;
    return r;
}

// Reads fields separated by semicolons, in either order; a repeated field overrides the earlier
// one, and unknown or empty parts are skipped.
std::optional<PluralRule> PluralRule::parse(std::string_view forms, std::string* error) {
    int nplurals = -1;
    std::optional<std::string_view> expr;
    while (!forms.empty()) {
        const size_t semi = forms.find(';');
        std::string_view part = trim(forms.substr(0, semi));
        forms = semi == std::string_view::npos ? std::string_view{} : forms.substr(semi + 1);
        if (part.empty()) continue;
        // The first '=' ends the name, so "plural=n==1 ? 0 : 1" keeps its "==" in the value.
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view name = trim(part.substr(0, eq));
        const std::string_view value = trim(part.substr(eq + 1));
        if (name == "nplurals") {
            nplurals = 0;
            for (char c : value) {
                // The size test runs before the next digit is added, so a long number cannot
                // overflow. An empty value leaves 0, which parseExpression() refuses.
                if (!std::isdigit(static_cast<unsigned char>(c)) || nplurals > 100) {
                    nplurals = -1;
                    break;
                }
                nplurals = nplurals * 10 + (c - '0');
            }
        } else if (name == "plural") {
            expr = value;
        }
    }
    if (nplurals < 0 || !expr) {
        if (error) *error = "Plural-Forms needs nplurals=<number> and plural=<expression>";
        return std::nullopt;
    }
    return parseExpression(*expr, nplurals, error);
}

// Dereferenced unchecked because this constant expression always parses: 1 gives form 0, while 0
// and 5 give form 1.
PluralRule PluralRule::english() { return *parseExpression("n != 1", 2); }

// Without a parsed rule, the English one applies. A result outside the declared count falls back
// to form 0, so with two forms a result of 2 selects the first.
int PluralRule::form(uint64_t n) const {
    const uint64_t f = root_ ? root_->eval(n) : (n != 1);
    return f < static_cast<uint64_t>(nplurals_) ? static_cast<int>(f) : 0;
}

// ---- the catalog ----

std::optional<Catalog> Catalog::parse(std::string_view bytes, std::string* error) {
    auto fail = [error](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    if (bytes.size() < 28) return fail("too short for a catalog");
    // Copies the bytes because the offset may not be aligned for a uint32_t, then reverses them if
    // the file has the other byte order.
    auto word = [&bytes](size_t at, bool swap) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        if (swap) v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
        return v;
    };
    bool swap = false;
    // The magic number reveals the byte order: if it matches only after reversal, every later word
    // is reversed too.
    if (word(0, false) != 0x950412deu) {
        if (word(0, true) != 0x950412deu) return fail("not a compiled gettext catalog (bad magic number)");
        swap = true;
    }
    // The major revision sits in the upper 16 bits; 0 and 1 are accepted, with any minor revision.
    if ((word(4, swap) >> 16) > 1) return fail("unknown catalog revision");
    const uint64_t count = word(8, swap), origAt = word(12, swap), transAt = word(16, swap);
    const uint64_t size = bytes.size();
    // Each table holds 8 bytes per message, a length and an offset. The sums are 64-bit, so huge
    // 32-bit counts cannot wrap past this check.
    if (origAt + count * 8 > size || transAt + count * 8 > size) return fail("message tables run past the end");

    auto text = [&](uint64_t table, uint64_t i, std::string_view& out) {
        const uint64_t length = word(static_cast<size_t>(table + i * 8), swap);
        const uint64_t at = word(static_cast<size_t>(table + i * 8 + 4), swap);
        // With 100 bytes in total, a text at 90 may be 9 long but not 10.
        if (at + length >= size) return false;  // the terminating NUL must be inside too
        out = bytes.substr(static_cast<size_t>(at), static_cast<size_t>(length));
        return true;
    };
    Catalog c;
    for (uint64_t i = 0; i < count; ++i) {
        std::string_view id, tr;
        if (!text(origAt, i, id) || !text(transAt, i, tr))
            return fail("message " + std::to_string(i) + " runs past the end");
        // A plural message's id is "singular\0plural": it is found by the singular.
        const std::string key(id.substr(0, id.find('\0')));
        // Splits the translation at its NULs into plural forms. There is always at least one,
        // possibly empty.
        std::vector<std::string> forms;
        for (size_t from = 0;;) {
            const size_t nul = tr.find('\0', from);
            forms.emplace_back(tr.substr(from, nul == std::string_view::npos ? std::string_view::npos : nul - from));
            if (nul == std::string_view::npos) break;
            from = nul + 1;
        }
        if (key.empty()) {
            // The header: "Field: value" lines.
            std::string_view h = tr;
            while (!h.empty()) {
                const size_t nl = h.find('\n');
                const std::string_view line = h.substr(0, nl);
                h = nl == std::string_view::npos ? std::string_view{} : h.substr(nl + 1);
                // Only the first colon splits the line, since a plural expression contains colons
                // of its own.
                const size_t colon = line.find(':');
                if (colon == std::string_view::npos) continue;
                c.header_[std::string(trim(line.substr(0, colon)))] = std::string(trim(line.substr(colon + 1)));
            }
            continue;
        }
        c.messages_[key] = std::move(forms);
    }
    // Done after the loop because the rule depends on the header entry, wherever it stands. A bad
    // rule rejects the whole catalog; a missing one leaves the default.
    if (auto it = c.header_.find("Plural-Forms"); it != c.header_.end()) {
        std::string why;
        auto rule = PluralRule::parse(it->second, &why);
        if (!rule) return fail("Plural-Forms: " + why);
        c.plural_ = *rule;
    }
    return c;
}

// Sorts by id, as gettext readers may search the table by bisection. The layout is a 28-byte
// header, the id table, the translation table, then the texts: with two entries the tables start
// at 28 and 44, and the texts at 60.
std::string Catalog::write(std::vector<std::pair<std::string, std::string>> entries) {
    std::sort(entries.begin(), entries.end());
    std::string mo(28 + entries.size() * 16, '\0');
    // Writes the low 32 bits, lowest byte first, whatever the host's byte order. Header words not
    // put stay zero, meaning revision 0 and no hash table.
    auto put = [&mo](size_t at, uint64_t v) {
        for (size_t i = 0; i < 4; ++i) mo[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put(0, 0x950412deu);
    put(8, entries.size());
    put(12, 28);
    put(16, 28 + entries.size() * 8);
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t side = 0; side < 2; ++side) {
            const std::string& s = side == 0 ? entries[i].first : entries[i].second;
            put(28 + side * entries.size() * 8 + i * 8, s.size());
            // The current size is the offset of the text about to be appended, so this must
            // precede the append.
            put(28 + side * entries.size() * 8 + i * 8 + 4, mo.size());
            mo += s;
            mo += '\0';
        }
    return mo;
}

// An empty translation counts as untranslated. For a plural message this gives its first form. The
// pointer refers into the catalog's own storage.
const std::string* Catalog::find(const std::string& id) const {
    auto it = messages_.find(id);
    if (it == messages_.end() || it->second.empty() || it->second.front().empty()) return nullptr;
    return &it->second.front();
}

// Also null when the message has fewer forms than the rule selects, for example form 1 of a
// message with a single form.
const std::string* Catalog::findPlural(const std::string& id, uint64_t n) const {
    auto it = messages_.find(id);
    if (it == messages_.end()) return nullptr;
    const size_t f = static_cast<size_t>(plural_.form(n));
    if (f >= it->second.size() || it->second[f].empty()) return nullptr;
    return &it->second[f];
}

// A missing field and an empty one both give an empty string.
std::string Catalog::header(const std::string& field) const {
    auto it = header_.find(field);
    return it == header_.end() ? std::string() : it->second;
}

// The header's empty id is not among them, as parse() stores it separately.
std::vector<std::string> Catalog::ids() const {
    std::vector<std::string> out;
    out.reserve(messages_.size());
    for (const auto& [id, forms] : messages_) out.push_back(id);
    return out;
}
