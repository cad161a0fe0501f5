#pragma once
// The strong bot level: plays the hand solver's advice (rules/HandAdvice.h)
// over what the seat may see, and nothing else: its own hand, the waste
// pile's top card and the cut joker. It keeps no state between moves, never
// drops, and never reads another seat's cards or the stock.
//
//  - Before its draw: declares when the hand as it stands counts 0 points
//    with the required melding; otherwise takes the waste top when the
//    advice says it improves the hand (adviseDraw), else draws from the stock.
//  - After its draw: declares when the solver finds the drawn hand
//    declarable (the melds, the card to throw left out); otherwise throws
//    the solver's card to throw.
#include "rules/Round.h"
#include "rules/SeatView.h"

class StrongPolicy : public rules::SeatPolicy {
public:
    rules::Move nextMove(const rules::SeatView& view) override;
};
