#pragma once
// The card object as the bot code sees it.
#if __has_include("table/Card.h")
#include "table/Card.h"
#else
// Stand-in until the card object is in place: only what the stubs touch.
#include "engine/Object.h"
#include "table/CardValue.h"
class Card : public eng::ComponentOf<Card> {
public:
    CardValueRef cardValue;
};
#endif
