#pragma once
// A place a dragged card can be dropped on: a group of the hand, or the
// table's discard area.
#include "engine/Input.h"
#include "engine/Object.h"

class Card;

class DropZone : public eng::ComponentOf<DropZone>, public eng::IDropHandler {
public:
    void OnDrop(eng::PointerEventData& eventData) override;
    // Records this zone as the drop target of the card's drag.
    void OnDrop(eng::GameObject* dragged);
};
