#pragma once
// Short card notation used by the tools, the tests and the state dump:
// rank 2..10, J, Q, K, A followed by the suit letter C, D, H or S ("9C",
// "10H", "AS"); "PJ" is a printed joker. A trailing '*' marks a card whose
// joker flag is set (a card of the wild rank): "9C*". Printed jokers never
// carry the star since they are always jokers.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rules/CardValue.h"

// "9C", "9C*", "PJ". Values outside the card range print their unknown part
// as '?' ("?C", "9?").
std::string cardToString(const CardValue& cv);
// The same appended to out; or written at out (at most kMaxCardText
// characters), returning the end of the text.
inline constexpr int kMaxCardText = 4;
void appendCardText(std::string& out, const CardValue& cv);
char* appendCardText(char* out, const CardValue& cv);
// Space-separated notation of every card, in list order ("" when empty).
std::string cardsToString(const std::vector<CardValueRef>& cards);

// Case-insensitive: "9C", "10h", "pj", "QS*". A trailing '*' sets the joker
// flag; "PJ" is always a joker. Anything else (empty text, "1C", "11C",
// "9X", "PJ5", spaces) gives nothing.
std::optional<CardValueRef> parseCard(std::string_view text);
// The same as a plain value; or into `out`, false (out unchanged) for
// anything else (defined below: the batch tools parse a card per word).
std::optional<CardValue> parseCardValue(std::string_view text);
bool parseCardValue(std::string_view text, CardValue& out);

// "2".."10", "J", "Q", "K", "A" (case-insensitive) -> 2..14; nothing otherwise.
std::optional<int> parseRank(std::string_view text);

// Why these cards cannot all be in one hand dealt from a shoe of `decks`
// decks: a card (suit and rank, whatever its joker mark) more than `decks`
// times, or more than 2 x `decks` printed jokers. "" when they can.
std::string impossibleCards(const std::vector<CardValueRef>& cards, int decks = 2);
std::string impossibleCards(const std::vector<CardValue>& cards, int decks = 2);

// The rank part of the notation ("2".."10", "J", "Q", "K", "A"); "?" for other ranks.
std::string rankText(int rank);

namespace card_text {
// The rank and the suit a character of the notation names (either case), 0
// for none; "10" and "PJ" are read apart.
inline constexpr std::array<unsigned char, 256> kRankOf = [] {
    std::array<unsigned char, 256> t{};
    for (int r = 2; r <= 9; ++r) t['0' + r] = static_cast<unsigned char>(r);
    const char courts[] = "JQKA";  // ranks 11 to 14
    for (int i = 0; i < 4; ++i) {
        t[static_cast<unsigned char>(courts[i])] = static_cast<unsigned char>(11 + i);
        t[static_cast<unsigned char>(courts[i] - 'A' + 'a')] = static_cast<unsigned char>(11 + i);
    }
    return t;
}();
inline constexpr std::array<unsigned char, 256> kSuitOf = [] {
    std::array<unsigned char, 256> t{};
    const char suits[] = "CDHS";  // suits 1 to 4
    for (int i = 0; i < 4; ++i) {
        t[static_cast<unsigned char>(suits[i])] = static_cast<unsigned char>(1 + i);
        t[static_cast<unsigned char>(suits[i] - 'A' + 'a')] = static_cast<unsigned char>(1 + i);
    }
    return t;
}();
}  // namespace card_text

inline bool parseCardValue(std::string_view text, CardValue& out) {
    using card_text::kRankOf;
    using card_text::kSuitOf;
    const bool star = !text.empty() && text.back() == '*';
    if (star) text.remove_suffix(1);
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    if (text.size() == 2) {
        if (kRankOf[at(0)] && kSuitOf[at(1)]) {
            out = CardValue(kSuitOf[at(1)], kRankOf[at(0)]);
            out.setJoker(star);
            return true;
        }
        // "PJ" in either case (the only characters that give 'p' and 'j'
        // with the case bit set).
        if ((at(0) | 0x20) == 'p' && (at(1) | 0x20) == 'j') {
            out = CardValue(0, 0);
            out.setJoker(true);
            return true;
        }
        return false;
    }
    if (text.size() == 3 && text[0] == '1' && text[1] == '0' && kSuitOf[at(2)]) {
        out = CardValue(kSuitOf[at(2)], 10);
        out.setJoker(star);
        return true;
    }
    return false;
}

inline std::optional<CardValue> parseCardValue(std::string_view text) {
    CardValue cv(0, 0);
    if (!parseCardValue(text, cv)) return std::nullopt;
    return cv;
}
