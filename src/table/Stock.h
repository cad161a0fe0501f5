#pragma once
// The closed stock: one face-down picture with the counter. Its cards are
// Dealer::instance->deck.
#include "engine/Coroutine.h"
#include "engine/Object.h"
#include "rules/CardValue.h"

class Stock : public eng::ComponentOf<Stock> {
public:
    static inline Stock* instance = nullptr;

    eng::Ref<eng::GameObject> stock;  // the stock picture (the counter label is its child)

    void awake() override;
    void requiredReferences(eng::RequiredRefs& r) override;
    void start() override;  // hides the picture for 1 s of real time, then shows the themed back
    void onDestroy() override;

    // The top stock value, or nullptr (logged "No More Cards") when the
    // stock is empty. Hides the picture when the stock runs out.
    CardValueRef drawCard();
    // Seat `seat` draws: drawCard(), played on the table's round.
    CardValueRef drawCard(int seat);

private:
    eng::Co showWhenReady();
};
