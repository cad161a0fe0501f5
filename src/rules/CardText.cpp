/*
 * Converts cards to and from their short notation and checks whether a hand can come from a given
 * number of decks. The text functions build on the appendCardText() that writes into a plain
 * buffer, and parseCard() wraps the header's inline parser. The hand check runs a quick count
 * first and does the slower work of wording a reason only when that count finds something unusual.
 */
#include "rules/CardText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace {

// The notation is ASCII: letters are compared without the locale.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Indexed directly by suit, 1 to 4, so suit 2 gives 'D'; the first character only fills place 0.
constexpr const char* kSuitLetters = "?CDHS";

}  // namespace

std::string rankText(int rank) {
    switch (rank) {
        case 11: return "J";
        case 12: return "Q";
        case 13: return "K";
        case 14: return "A";
        default: break;
    }
    if (rank >= 2 && rank <= 10) return std::to_string(rank);
    return "?";
}

// Writes no terminating zero; the caller takes the length from the returned end. The longest text
// is a marked ten such as "10H*", which fills kMaxCardText exactly, so a longer notation needs a
// larger limit.
char* appendCardText(char* out, const CardValue& cv) {
    if (cv.suit == 0) {
        *out++ = 'P';
        *out++ = 'J';
        // Leaves before the star is considered, so a printed joker is "PJ" whatever its flag.
        return out;
    }
    if (cv.rank >= 2 && cv.rank <= 9) {
        *out++ = static_cast<char>('0' + cv.rank);
    } else {
        switch (cv.rank) {
            case 10: *out++ = '1'; *out++ = '0'; break;
            case 11: *out++ = 'J'; break;
            case 12: *out++ = 'Q'; break;
            case 13: *out++ = 'K'; break;
            case 14: *out++ = 'A'; break;
            default: *out++ = '?'; break;
        }
    }
    *out++ = (cv.suit >= 1 && cv.suit <= 4) ? kSuitLetters[cv.suit] : '?';
    if (cv.isJoker()) *out++ = '*';
    return out;
}

void appendCardText(std::string& out, const CardValue& cv) {
    char text[kMaxCardText];
    out.append(text, appendCardText(text, cv));
}

std::string cardToString(const CardValue& cv) {
    std::string s;
    appendCardText(s, cv);
    return s;
}

std::string cardsToString(const std::vector<CardValueRef>& cards) {
    std::string out;
    for (const auto& c : cards) {
        // Each card adds at least one character, so an empty text can only mean the first card. A
        // null card is written as "-" and keeps its place.
        if (!out.empty()) out += ' ';
        out += c ? cardToString(*c) : std::string("-");
    }
    return out;
}

std::optional<int> parseRank(std::string_view text) {
    if (text.size() == 1) {
        switch (upper(text[0])) {
            case 'J': return 11;
            case 'Q': return 12;
            case 'K': return 13;
            case 'A': return 14;
            default: break;
        }
        // '1' alone is no rank; ten is accepted only as the two characters tested below.
        if (text[0] >= '2' && text[0] <= '9') return text[0] - '0';
        return std::nullopt;
    }
    if (text == "10") return 10;
    return std::nullopt;
}

std::optional<CardValueRef> parseCard(std::string_view text) {
    auto cv = parseCardValue(text);
    if (!cv) return std::nullopt;
    return std::make_shared<CardValue>(*cv);
}

// Null entries are left out of the count, so gaps in a hand do not matter.
std::string impossibleCards(const std::vector<CardValueRef>& cards, int decks) {
    std::vector<CardValue> values;
    values.reserve(cards.size());
    for (const auto& cv : cards)
        if (cv) values.push_back(*cv);
    return impossibleCards(values, decks);
}

std::string impossibleCards(const std::vector<CardValue>& cards, int decks) {
    // Cards of the four suits, the common case, counted in a table first:
    // when none is there too often the hand is possible.
    bool plain = true, tooMany = false;
    int printedJokers = 0;
    // Rows 1 to 4 are suits and columns 0 to 15 ranks. The range test below keeps other values out
    // of the table and leaves them to the slower count.
    uint8_t copies[5][16] = {};
    for (const CardValue& cv : cards) {
        if (cv.suit == 0) {
            ++printedJokers;
        } else if (cv.suit < 1 || cv.suit > 4 || cv.rank < 0 || cv.rank > 15) {
            plain = false;
        } else if (++copies[cv.suit][cv.rank] > decks) {
            tooMany = true;
        }
    }
    // With two decks, four printed jokers still pass here and a fifth leads to the count below.
    if (plain && !tooMany && printedJokers <= 2 * decks) return "";
    // The copies of each card seen so far, counted in list order; a hand is
    // short, so a list of the kinds seen serves.
    struct Seen {
        int suit, rank, copies;
    };
    std::array<Seen, 16> few;
    // There can be no more kinds than cards, so sixteen places serve up to sixteen cards, and a
    // longer list gets one place per card.
    std::vector<Seen> many(cards.size() > few.size() ? cards.size() : 0);
    Seen* seen = many.empty() ? few.data() : many.data();
    size_t kinds = 0;
    int printed = 0;
    for (const CardValue& cv : cards) {
        if (cv.suit == 0) {
            ++printed;
            continue;
        }
        Seen* it = std::find_if(seen, seen + kinds, [&](const Seen& s) { return s.suit == cv.suit && s.rank == cv.rank; });
        // A new kind is written exactly where the failed search ended, so the pointer is valid for
        // the count on the next line.
        if (it == seen + kinds) seen[kinds++] = Seen{cv.suit, cv.rank, 0};
        // With two decks, the third 9C ends the search. The total in the message is then counted
        // over the whole list, so four of them are reported as 4, not 3.
        if (++it->copies > decks) {
            const std::string shoe = decks == 1 ? "one deck holds" : std::to_string(decks) + " decks hold";
            // Built from suit and rank only, because marked and unmarked copies count as the same
            // card.
            const CardValue plain(cv.suit, cv.rank);
            int n = 0;
            for (const CardValue& other : cards) n += other.suit == cv.suit && other.rank == cv.rank;
            return cardToString(plain) + " appears " + std::to_string(n) + " times, but " + shoe + " only " +
                   std::to_string(decks) + " of it";
        }
    }
    // Reached only when no suit card is there too often, so such a card is reported ahead of
    // surplus jokers.
    if (printed > 2 * decks) {
        const std::string shoe = decks == 1 ? "one deck holds" : std::to_string(decks) + " decks hold";
        return std::to_string(printed) + " printed jokers, but " + shoe + " only " + std::to_string(2 * decks);
    }
    return "";
}
