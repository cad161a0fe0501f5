#pragma once
// Pointer and key input, and the event system that turns pointer presses,
// moves and releases into click, drag and drop events on the scene tree.
//
// Hit test: the topmost (last drawn) active Image with raycastTarget under the
// pointer, skipping subtrees under a CanvasGroup that does not block raycasts.
// The event goes to the first object from the hit upwards that has a handler.
// On release after a drag, the drop handler under the pointer receives the
// drop before the dragged object receives the end of its drag.
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace eng {

struct PointerEventData {
    Vec2 position;       // design space, origin at the centre, y up
    Vec2 pressPosition;
    Vec2 delta;
    Ref<GameObject> pointerPress;  // object that received the press
    Ref<GameObject> pointerDrag;   // object being dragged
    Ref<GameObject> hit;           // raycast hit under the pointer
    bool dragging = false;
    bool used = false;
};

struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData&) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData&) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData&) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData&) = 0;
};

enum class PointerAction { Down, Move, Up };

// The queue, the pointer, the keys of the frame and the focus are the
// world's.
class Input {
public:
    // Fed by the front end (or by tests), in design-space coordinates.
    static void pushPointer(PointerAction a, Vec2 designPos);
    static void pushBackKey(bool down);
    static void pushText(const std::string& utf8);
    static void pushKey(int key, bool down);  // keys below

    static constexpr int KeyEnter = 1, KeyBackspace = 2, KeyEscape = 3;
    // The game's keys at a desktop keyboard: F1, Ctrl+Q, the arrows and
    // Space, and a letter pressed alone (no Ctrl, Alt or system key held),
    // keyLetter('h') for H. KeyQuit also counts as a press of the back key
    // that no panel's claim takes (the question before quitting).
    static constexpr int KeyHelp = 4, KeyQuit = 5, KeyLeft = 6, KeyRight = 7, KeyUp = 8, KeyDown = 9, KeySpace = 10;
    // Tab, and Tab with Shift.
    static constexpr int KeyTab = 11, KeyBackTab = 12;
    static constexpr int keyLetter(char c) { return 0x100 + ((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); }

    // Per-frame state, valid during the frame after processFrame().
    static bool GetBackKeyDown();
    static bool GetBackKeyUp();
    static bool GetKeyDown(int key);
    static Vec2 mousePosition();
    static bool pointerHeld();
    // A drag of the pointer is under way (from its begin to its end).
    static bool dragging();
    static const std::string& typedText();
    // This frame's typing in the order it came: pieces of text, and an empty
    // piece for each Backspace press (each repeat included), so that an
    // editor applies every key, however many fall into one frame.
    static const std::vector<std::string>& textEdits();

    // Engine: consumes the queued input and dispatches pointer events.
    static void processFrame();
    // Nothing queued and nothing pressed or typed in this frame: the next
    // frame's input changes nothing.
    static bool idle();
    static void reset();

    // The back key for a panel in front of everything else. While a claim
    // stands, a press of the back key goes to the latest claim whose owner
    // is still alive (its onBack runs while the frame's input is processed)
    // and nobody else sees it: GetBackKeyDown(), GetKeyDown(KeyEscape) and,
    // when the key comes up, GetBackKeyUp() stay false. A panel claims when
    // it opens and releases when it closes (or goes); a second claim by the
    // same owner replaces its first.
    static void claimBackKey(Component* owner, std::function<void()> onBack);
    // A claim that decides at each press: onBack returns whether it took
    // the press; one it did not take goes on to the claim before it, and
    // past the first to the frame.
    static void claimBackKeyIf(Component* owner, std::function<bool()> onBack);
    static void releaseBackKey(const Component* owner);
    static bool backKeyClaimed(const Component* owner);

    // Focus for text entry.
    static Component* focusedInput();
    static void setFocusedInput(Component* c);

    // Raycast for tests and the event system.
    static GameObject* raycast(Vec2 designPos);

    static constexpr float kDragThreshold = 8.f;

private:
    static void handlePointer(PointerAction a, Vec2 pos);
    // Offers a back press to the claims, latest first; true when one took
    // it. Drops claims whose owner is gone.
    static bool offerBackKey();
};

// True when point lies in the object's rectangle (world transform applied).
bool hitTest(const GameObject& g, Vec2 designPos);

namespace detail {
// The live root objects, in the order they are drawn (by sortOrder, stable).
// The list is kept between calls: it stays valid until the tree changes.
const std::vector<GameObject*>& rootsInDrawOrder();
// Changes whenever rootsInDrawOrder() would give another list.
uint64_t drawOrderVersion();
}

}  // namespace eng
