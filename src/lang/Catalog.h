#pragma once
// A compiled gettext catalog (.mo file) read into memory, and the plural
// rule of its header.
//
// Only what the game's catalogs use is read: the messages (a plural
// message keeps all its forms), the header's fields and its Plural-Forms.
// Message contexts are kept as part of the key ("context\x04id"), as the
// file stores them. Every offset and length is checked against the file: a
// damaged or hostile file is refused with a reason, never read past its end.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The C expression of a catalog's "plural=" in terms of n: integer
// literals, n, parentheses, ! and unary -, * / %, + -, < <= > >=, == !=,
// &&, || and ?: with C's precedence. Division or remainder by zero gives 0.
class PluralRule {
public:
    // The rule of a Plural-Forms value ("nplurals=3; plural=(n==1 ? 0 : ...);");
    // nothing (error says why) when it cannot be read.
    static std::optional<PluralRule> parse(std::string_view pluralForms, std::string* error = nullptr);
    // The rule of the expression alone, for nplurals forms.
    static std::optional<PluralRule> parseExpression(std::string_view expression, int nplurals,
                                                     std::string* error = nullptr);
    // The English rule: nplurals=2; plural=(n != 1).
    static PluralRule english();

    // The form for n, always below nplurals (a value out of range gives 0).
    int form(uint64_t n) const;
    int nplurals() const { return nplurals_; }

    struct Node;

private:
    std::shared_ptr<const Node> root_;
    int nplurals_ = 2;
};

class Catalog {
public:
    // The catalog held in bytes; nothing (error says why) when they are not
    // a .mo file this reader understands.
    static std::optional<Catalog> parse(std::string_view bytes, std::string* error = nullptr);

    // The bytes of a .mo file holding entries (id, translation); a plural
    // entry's id is "singular\0plural" and its translation the forms joined
    // by '\0'; the header is the entry with the empty id.
    static std::string write(std::vector<std::pair<std::string, std::string>> entries);

    // The translation of id (its first form), or nullptr when the catalog
    // has no message id or leaves it untranslated.
    const std::string* find(const std::string& id) const;
    // The form of a plural message for n, by the catalog's plural rule;
    // nullptr as for find().
    const std::string* findPlural(const std::string& id, uint64_t n) const;
    // A field of the header entry ("Language", "X-Rummy-Name"); "" when absent.
    std::string header(const std::string& field) const;
    const PluralRule& plural() const { return plural_; }
    // The message ids, sorted (the header's empty id left out).
    std::vector<std::string> ids() const;
    size_t size() const { return messages_.size(); }

private:
    std::map<std::string, std::vector<std::string>> messages_;  // id -> forms
    std::map<std::string, std::string> header_;
    PluralRule plural_ = PluralRule::english();
};
