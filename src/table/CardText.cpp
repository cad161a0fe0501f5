/*
 * Writes card values as short text and reads them back, and checks whether a list of cards can
 * come from a given number of decks. Printing and parsing mirror each other: the rank part goes
 * through rankText or parseRank, the suit is the last letter, and the star stands for the joker
 * flag.
 */
#include "table/CardText.h"

#include <cctype>
#include <map>
#include <utility>

namespace {

// toupper needs a value in the unsigned char range, so a negative char is converted first.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Indexed by suit number: 1 is C, 4 is S.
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

std::string cardToString(const CardValue& cv) {
    if (cv.suit == 0) return "PJ";
    std::string s = rankText(cv.rank);
    s += (cv.suit >= 1 && cv.suit <= 4) ? kSuitLetters[cv.suit] : '?';
    if (cv.isJoker()) s += '*';
    return s;
}

std::string cardsToString(const std::vector<CardValueRef>& cards) {
    std::string out;
    for (const auto& c : cards) {
        if (!out.empty()) out += ' ';
        // A null entry prints as "-", so positions in the list stay visible.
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
        if (text[0] >= '2' && text[0] <= '9') return text[0] - '0';
        return std::nullopt;
    }
    if (text == "10") return 10;
    return std::nullopt;
}

std::optional<CardValueRef> parseCard(std::string_view text) {
    bool star = false;
    // The star comes off first, so the last character is then the suit letter.
    if (!text.empty() && text.back() == '*') {
        star = true;
        text.remove_suffix(1);
    }
    if (text.size() < 2) return std::nullopt;

    // Tested before the suit letters, since J is not one of them and "PJ" would be rejected below.
    if (text.size() == 2 && upper(text[0]) == 'P' && upper(text[1]) == 'J') {
        auto cv = makeCard(0, 0);
        cv->setJoker(true);
        return cv;
    }

    int suit = 0;
    switch (upper(text.back())) {
        case 'C': suit = 1; break;
        case 'D': suit = 2; break;
        case 'H': suit = 3; break;
        case 'S': suit = 4; break;
        default: return std::nullopt;
    }
    // For "10H" this passes "10", for "9C" it passes "9".
    auto rank = parseRank(text.substr(0, text.size() - 1));
    if (!rank) return std::nullopt;
    auto cv = makeCard(suit, *rank);
    cv->setJoker(star);
    return cv;
}

std::string impossibleCards(const std::vector<CardValueRef>& cards, int decks) {
    const std::string shoe = decks == 1 ? "one deck holds" : std::to_string(decks) + " decks hold";
    int printed = 0;
    std::map<std::pair<int, int>, int> copies;
    for (const auto& cv : cards) {
        if (!cv) continue;
        if (cv->suit == 0) {
            ++printed;
            continue;
        }
        // With two decks the third copy stops the scan. The copies are then counted again over the
        // whole list, so the message gives the full number.
        if (++copies[{cv->suit, cv->rank}] > decks) {
            // A fresh value has no joker flag, so the message names the card without a star.
            CardValue plain(cv->suit, cv->rank);
            int n = 0;
            for (const auto& other : cards) n += other && other->suit == cv->suit && other->rank == cv->rank;
            return cardToString(plain) + " appears " + std::to_string(n) + " times, but " + shoe + " only " +
                   std::to_string(decks) + " of it";
        }
    }
    if (printed > 2 * decks)
        return std::to_string(printed) + " printed jokers, but " + shoe + " only " + std::to_string(2 * decks);
    return "";
}
