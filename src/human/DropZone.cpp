/*
 * Records the zone on the dragged card's Draggable, which acts on it when the drag ends.
 */
#include "human/DropZone.h"

#include "human/Draggable.h"

void DropZone::OnDrop(eng::PointerEventData& eventData) { OnDrop(eventData.pointerDrag.get()); }

void DropZone::OnDrop(eng::GameObject* dragged) {
    if (!dragged) return;
    if (auto* d = dragged->getComponent<Draggable>()) d->saveDraggableParent(gameObject());
}
