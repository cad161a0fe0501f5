#pragma once
// One card of a bot's hand as the bot's analyses know it: its value (joker
// flag set as the seat sees it) and the group record holding it. The policy
// owns the records (StandardPolicy::cardsObj); everything else holds a
// HandCardRef, a handle that reads as null once the card has left the hand.
#include <memory>
#include <string>

#include "rules/CardValue.h"

class BotCardGroup;

struct HandCard : std::enable_shared_from_this<HandCard> {
    CardValueRef cardValue;
    BotCardGroup* botGroup = nullptr;  // the group record holding the card, or none
    std::string name;                  // what the log lines call the card
};

class HandCardRef {
public:
    HandCardRef() = default;
    HandCardRef(std::nullptr_t) {}
    HandCardRef(HandCard* c) {
        if (c) w_ = c->weak_from_this();
    }
    HandCardRef(const std::shared_ptr<HandCard>& c) : w_(c) {}
    HandCard* get() const { return w_.lock().get(); }
    HandCard* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator!() const { return get() == nullptr; }

private:
    std::weak_ptr<HandCard> w_;
};
