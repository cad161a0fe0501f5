#pragma once
// Cards by their text and stacked shoes, for the rules tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/CardText.h"
#include "rules/CardValue.h"

namespace stacked {

inline CardValue card(const std::string& text) {
    auto cv = parseCardValue(text);
    EXPECT_TRUE(cv) << text;
    return cv ? *cv : CardValue(0, 0);
}

inline std::vector<CardValue> cards(const std::vector<std::string>& texts) {
    std::vector<CardValue> out;
    for (const auto& t : texts) out.push_back(card(t));
    return out;
}

inline std::vector<std::vector<CardValue>> groups(const std::vector<std::vector<std::string>>& texts) {
    std::vector<std::vector<CardValue>> out;
    for (const auto& g : texts) out.push_back(cards(g));
    return out;
}

// A stacked shoe for a Round dealt by seat 1: hands[s - 1] goes to seat s
// (dealt one card at a time from the seat after seat 1), then the waste
// card, the cards to cut, the stock.
inline std::vector<CardValue> shoe(const std::vector<std::vector<std::string>>& hands, const std::string& waste,
                                   const std::vector<std::string>& cut, const std::vector<std::string>& stock) {
    const int seats = static_cast<int>(hands.size());
    std::vector<CardValue> out;
    for (int k = 0; k < 13; ++k)
        for (int n = 0, s = seats >= 2 ? 2 : 1; n < seats; ++n, s = s % seats + 1)
            out.push_back(card(hands[static_cast<size_t>(s - 1)][static_cast<size_t>(k)]));
    out.push_back(card(waste));
    for (const auto& c : cut) out.push_back(card(c));
    for (const auto& c : stock) out.push_back(card(c));
    return out;
}

}  // namespace stacked
