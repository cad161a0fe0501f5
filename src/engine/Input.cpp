/*
 * Queues what the platform reports and replays it once a frame as input state and as calls to the
 * handlers of game objects. The push functions only append; processFrame clears what held for the
 * last frame, then works through the queue in order. Pointer events find their object by a walk in
 * draw order and reach the nearest handler at or above it, while back presses go to the claims
 * first. The state belongs to the current world, so it changes with World::current().
 */
#include "engine/Input.h"

#include <algorithm>
#include <utility>

#include "engine/Ui.h"
#include "engine/World.h"

namespace eng {

namespace detail {
namespace {
struct DrawOrder {
    uint64_t treeVersion = 0;
    uint64_t version = 0;
    std::vector<GameObject*> roots;
    std::vector<int> sortOrders;  // of roots, as they were sorted
    std::vector<GameObject*> next;  // the order being made, kept for its capacity
};
DrawOrder& drawOrder() { return World::current().get<DrawOrder>(); }
}  // namespace

// Sorted again only when the tree changed or a root changed its sort order;
// the version moves only when the order itself did.
const std::vector<GameObject*>& rootsInDrawOrder() {
    DrawOrder& d = drawOrder();
    bool same = d.treeVersion == treeVersion();
    // Testing same first matters: once the tree version has moved, the raw pointers in roots may
    // be stale and must not be followed.
    for (size_t i = 0; same && i < d.roots.size(); ++i) same = d.roots[i]->sortOrder == d.sortOrders[i];
    if (same) return d.roots;
    d.next.clear();
    for (const auto& r : worldRoots())
        if (!r->destroyed()) d.next.push_back(r.get());
    // Stable, so roots of equal sortOrder keep their order in the world: A, B, C with 1, 0, 1
    // become B, A, C.
    std::stable_sort(d.next.begin(), d.next.end(),
                     [](const GameObject* a, const GameObject* b) { return a->sortOrder < b->sortOrder; });
    if (d.next != d.roots || d.version == 0) ++d.version;
    d.roots.swap(d.next);
    d.sortOrders.clear();
    for (const GameObject* r : d.roots) d.sortOrders.push_back(r->sortOrder);
    d.treeVersion = treeVersion();
    return d.roots;
}

uint64_t drawOrderVersion() {
    // Brings the order up to date first, or the version could be that of an older order.
    rootsInDrawOrder();
    return drawOrder().version;
}
}  // namespace detail

bool hitTest(const GameObject& g, Vec2 p) {
    // In local space the object is centred on the origin and its edges count: with a size of 100 x
    // 40, (50, -20) hits and (51, 0) does not.
    Vec3 local = g.inverseTransformPoint({p.x, p.y, 0});
    return std::fabs(local.x) <= g.size.x * 0.5f && std::fabs(local.y) <= g.size.y * 0.5f;
}

namespace {

// Parents are tested before children and later hits overwrite best, so the last one in draw order
// wins. Children are walked even when the point misses their parent, but an inactive object or a
// CanvasGroup that lets rays through takes its whole subtree out.
void raycastWalk(GameObject& g, Vec2 p, GameObject*& best) {
    if (!g.activeSelf() || g.destroyed()) return;
    if (auto* cg = g.getComponent<CanvasGroup>(); cg && cg->enabled() && !cg->blocksRaycasts) return;
    bool target = false;
    if (auto* img = g.getComponent<Image>(); img && img->enabled() && img->raycastTarget) target = true;
    if (auto* t = g.getComponent<Text>(); t && t->enabled() && t->raycastTarget) target = true;
    if (target && hitTest(g, p)) best = &g;
    for (size_t i = 0; i < g.children().size(); ++i) raycastWalk(*g.children()[i], p, best);
}

template <class Handler>
GameObject* handlerUpwards(GameObject* g) {
    for (; g; g = g->parent())
        for (const auto& c : g->components())
            if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return g;
    return nullptr;
}

template <class Handler, class Fn>
void callHandlers(GameObject* g, Fn fn) {
    if (!g) return;
    // A copy, so a handler may add or remove components during the walk; each is tested just
    // before its turn, and one disabled by an earlier handler is passed over.
    auto comps = g->components();
    for (auto& c : comps)
        if (c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<Handler*>(c.get())) fn(*h);
}

struct PointerState {
    PointerEventData data;
    Ref<GameObject> clickTarget;
    Ref<GameObject> dragCandidate;
    bool pressed = false;
};
struct Queued {
    int kind;  // 0 pointer, 1 back, 2 text, 3 key
    PointerAction action;
    Vec2 pos;
    bool down;
    int key;
    std::string text;
};

// The world's input.
struct InputState {
    std::vector<Queued> queue;
    bool backDown = false, backUp = false;
    std::vector<int> keysDown;
    Vec2 pointer;
    bool held = false;
    std::string typed;
    std::vector<std::string> edits;
    PointerState ptr;
    Ref<Component> focus;
    // Who takes a back press before the frame sees it (the last claim).
    struct BackClaim {
        Ref<Component> owner;
        // Only compared, never followed, so a claim can still be released once owner no longer
        // resolves.
        const Component* key;
        std::function<bool()> onBack;
    };
    std::vector<BackClaim> backClaims;
    // A claim took the press: its release is nobody's either.
    bool backTaken = false;
};
InputState& in() { return World::current().get<InputState>(); }

}  // namespace

GameObject* Input::raycast(Vec2 p) {
    GameObject* best = nullptr;
    for (GameObject* r : detail::rootsInDrawOrder()) raycastWalk(*r, p, best);
    return best;
}

bool Input::GetBackKeyDown() { return in().backDown; }
bool Input::GetBackKeyUp() { return in().backUp; }
Vec2 Input::mousePosition() { return in().pointer; }
bool Input::pointerHeld() { return in().held; }
bool Input::dragging() { return in().ptr.data.dragging; }
const std::string& Input::typedText() { return in().typed; }
const std::vector<std::string>& Input::textEdits() { return in().edits; }

Component* Input::focusedInput() { return in().focus.get(); }
void Input::setFocusedInput(Component* c) { in().focus = c; }

void Input::pushPointer(PointerAction a, Vec2 pos) { in().queue.push_back({0, a, pos, false, 0, {}}); }
void Input::pushBackKey(bool down) { in().queue.push_back({1, PointerAction::Move, {}, down, 0, {}}); }
void Input::pushText(const std::string& utf8) { in().queue.push_back({2, PointerAction::Move, {}, false, 0, utf8}); }
void Input::pushKey(int key, bool down) { in().queue.push_back({3, PointerAction::Move, {}, down, key, {}}); }

bool Input::GetKeyDown(int key) { return std::find(in().keysDown.begin(), in().keysDown.end(), key) != in().keysDown.end(); }

void Input::claimBackKey(Component* owner, std::function<void()> onBack) {
    // The wrapper is never empty, so an empty onBack is tested inside it; the press counts as
    // taken either way.
    claimBackKeyIf(owner, [onBack = std::move(onBack)] {
        if (onBack) onBack();
        return true;
    });
}

void Input::claimBackKeyIf(Component* owner, std::function<bool()> onBack) {
    // One claim per owner: claiming again replaces the old one and moves to the end, where it is
    // asked first. A null owner claims nothing.
    releaseBackKey(owner);
    if (owner) in().backClaims.push_back({Ref<Component>(owner), owner, std::move(onBack)});
}

void Input::releaseBackKey(const Component* owner) {
    std::erase_if(in().backClaims, [owner](const InputState::BackClaim& c) { return c.key == owner; });
}

bool Input::backKeyClaimed(const Component* owner) {
    return std::any_of(in().backClaims.begin(), in().backClaims.end(),
                       [owner](const InputState::BackClaim& c) { return c.key == owner && c.owner; });
}

bool Input::offerBackKey() {
    std::erase_if(in().backClaims, [](const InputState::BackClaim& c) { return !c.owner; });
    // A claim may release itself, or open a panel that claims, while it
    // answers: each is asked from a copy of the list as it stood.
    const auto claims = in().backClaims;
    // Newest first, until one answers true. A claim without a callback takes the press, and an
    // owner lost to an earlier answer is passed over.
    for (auto it = claims.rbegin(); it != claims.rend(); ++it) {
        if (!it->owner) continue;
        if (!it->onBack || it->onBack()) return true;
    }
    return false;
}

void Input::reset() { in() = InputState{}; }

// False also after a frame that reported something, until another processFrame has cleared it. A
// held pointer does not count.
bool Input::idle() {
    const InputState& s = in();
    return s.queue.empty() && !s.backDown && !s.backUp && s.keysDown.empty() && s.typed.empty() && s.edits.empty();
}

void Input::processFrame() {
    in().backDown = in().backUp = false;
    in().keysDown.clear();
    in().typed.clear();
    in().edits.clear();
    // Taken out whole, so events pushed by a handler during the loop wait for the next frame
    // instead of altering the list being walked.
    auto q = std::move(in().queue);
    in().queue.clear();
    for (auto& e : q) {
        switch (e.kind) {
            case 0:
                handlePointer(e.action, e.pos);
                break;
            case 1:
                if (e.down) {
                    // A press that a claim takes never shows in backDown or keysDown, and
                    // backTaken hides the matching release.
                    in().backTaken = offerBackKey();
                    if (in().backTaken) break;
                    in().backDown = true;
                    in().keysDown.push_back(KeyEscape);
                } else if (!std::exchange(in().backTaken, false)) {
                    in().backUp = true;
                }
                break;
            case 2:
                in().typed += e.text;
                // An empty entry in edits stands for a backspace, so empty text is kept out.
                // Typing ab, backspace and c gives the edits ab, empty, c, while typed holds abc.
                if (!e.text.empty()) in().edits.push_back(e.text);
                break;
            case 3:
                // Ctrl+Q: the back key's question, past any open panel.
                if (e.key == KeyQuit) {
                    if (e.down) in().backDown = true, in().keysDown.push_back(KeyEscape);
                    else in().backUp = true;
                }
                if (e.down) in().keysDown.push_back(e.key);
                if (e.down && e.key == KeyBackspace) in().edits.emplace_back();
                break;
        }
    }
}

void Input::handlePointer(PointerAction a, Vec2 pos) {
    PointerEventData& d = in().ptr.data;
    d.delta = pos - in().pointer;
    in().pointer = pos;
    d.position = pos;
    switch (a) {
        case PointerAction::Down: {
            in().held = true;
            in().ptr.pressed = true;
            // Drops the last gesture's drag and hit; delta goes back to its default as well.
            d = PointerEventData{};
            d.position = d.pressPosition = pos;
            GameObject* hit = raycast(pos);
            d.hit = hit;
            GameObject* click = handlerUpwards<IPointerClickHandler>(hit);
            d.pointerPress = click;
            in().ptr.clickTarget = click;
            in().ptr.dragCandidate = handlerUpwards<IBeginDragHandler>(hit);
            // Pressing anywhere but the focused text field ends its edit.
            if (auto* f = dynamic_cast<InputField*>(in().focus.get()))
                if (!click || click != f->gameObject()) f->endEdit();
            break;
        }
        case PointerAction::Move: {
            if (!in().ptr.pressed) break;
            if (!d.dragging) {
                GameObject* cand = in().ptr.dragCandidate.get();
                Vec2 moved = pos - d.pressPosition;
                // Straight distance from the press, not the path travelled: a shift of 3 and 4
                // counts as 5.
                if (cand && std::hypot(moved.x, moved.y) >= kDragThreshold) {
                    d.dragging = true;
                    d.pointerDrag = cand;
                    callHandlers<IBeginDragHandler>(cand, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
                }
            }
            // No else: the move that starts a drag sends OnDrag too, right after OnBeginDrag.
            if (d.dragging)
                callHandlers<IDragHandler>(d.pointerDrag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
            break;
        }
        case PointerAction::Up: {
            in().held = false;
            if (!in().ptr.pressed) break;
            in().ptr.pressed = false;
            GameObject* hit = raycast(pos);
            d.hit = hit;
            if (d.dragging) {
                GameObject* drop = handlerUpwards<IDropHandler>(hit);
                // The drop comes before the end of the drag, and dragging is still true in both
                // calls. With no drop handler under the pointer only OnEndDrag is sent.
                callHandlers<IDropHandler>(drop, [&](IDropHandler& h) { h.OnDrop(d); });
                callHandlers<IEndDragHandler>(d.pointerDrag.get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });
                d.dragging = false;
            } else {
                GameObject* click = handlerUpwards<IPointerClickHandler>(hit);
                // A click needs the same handler object at press and release. Leaving and coming
                // back still clicks, as long as no drag began.
                if (click && click == in().ptr.clickTarget.get())
                    callHandlers<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
            }
            in().ptr.clickTarget = nullptr;
            in().ptr.dragCandidate = nullptr;
            break;
        }
    }
}

}  // namespace eng
