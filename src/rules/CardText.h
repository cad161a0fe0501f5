#pragma once
// Short card notation used by the tools, the tests and the state dump:
// rank 2..10, J, Q, K, A followed by the suit letter C, D, H or S ("9C",
// "10H", "AS"); "PJ" is a printed joker. A trailing '*' marks a card whose
// joker flag is set (a card of the wild rank): "9C*". Printed jokers never
// carry the star since they are always jokers.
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
// The same as a plain value.
std::optional<CardValue> parseCardValue(std::string_view text);

// "2".."10", "J", "Q", "K", "A" (case-insensitive) -> 2..14; nothing otherwise.
std::optional<int> parseRank(std::string_view text);

// Why these cards cannot all be in one hand dealt from a shoe of `decks`
// decks: a card (suit and rank, whatever its joker mark) more than `decks`
// times, or more than 2 x `decks` printed jokers. "" when they can.
std::string impossibleCards(const std::vector<CardValueRef>& cards, int decks = 2);
std::string impossibleCards(const std::vector<CardValue>& cards, int decks = 2);

// The rank part of the notation ("2".."10", "J", "Q", "K", "A"); "?" for other ranks.
std::string rankText(int rank);
