#pragma once
// Drag behaviour of a card of the human's hand: drop on a group to move the
// card there, on the discard area to discard it; anywhere else it returns.
#include "engine/Input.h"
#include "engine/Object.h"
#include "table/Card.h"

class Draggable : public eng::ComponentOf<Draggable, CardDrag>,
                  public eng::IBeginDragHandler,
                  public eng::IDragHandler,
                  public eng::IEndDragHandler {
public:
    static constexpr float kGrowScale = 1.3f;
    static constexpr float kGrowSeconds = 0.2f;

    eng::Ref<eng::GameObject> draggableParent;   // drop target of the current drag
    eng::Ref<eng::GameObject> parentToReturnTo;  // the card's home
    int siblingIndex = 0;                        // display position in the home when the drag began

    void awake() override;  // home = current parent

    void savePreviousParrent() override;
    void saveDraggableParent(eng::GameObject* parent);

    void OnBeginDrag(eng::PointerEventData& eventData) override;
    void OnDrag(eng::PointerEventData& eventData) override;
    void OnEndDrag(eng::PointerEventData& eventData) override;

    bool canDrop() const;
    void GrowCard();
    void ShrinkCard();

    bool dragging() const { return dragging_; }

private:
    void setPictureHits(bool on);
    bool dragging_ = false;
};
