/*
 * Keeps the scene tree of the current world: shared pointers own objects from the roots down, and
 * plain parent pointers lead back up. Structural changes keep the stored active state, the counts
 * of updating components and two version numbers in step, then hand over to the lifecycle code.
 * That code runs awake and then onEnable, at once or at the end of a batch, and queues start for a
 * later pass. Requested destroys are queued too and carried out by processPendingDestroys().
 * Callbacks may change the tree, so the lifecycle code works from its own lists and checks state
 * again before each call.
 */
#include "engine/Object.h"

#include <algorithm>
#include <limits>

#include "engine/Coroutine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace eng {

// ---------------------------------------------------------------- world roots

namespace {
struct PendingDestroy {
    Ref<GameObject> obj;
    // Negative means due at the next processing, whatever the clock says.
    double dueTime;  // game time
};

// The world's scene tree: its roots, the destroys waiting for the end of a
// frame (or their time), and the activations and starts waiting to run.
struct SceneTree {
    std::vector<std::shared_ptr<GameObject>> roots;
    // Moves with changes to the tree's structure or components, so a list built from the tree can
    // be checked for staleness by comparing numbers.
    uint64_t version = 1;
    uint64_t workVersion = 1;  // moves with the changes that touch frame work
    std::vector<PendingDestroy> pendingDestroy;
    std::vector<Ref<Component>> pendingComponentDestroy;
    // Above 0, activations are collected in batchActivations instead of being run.
    int batchDepth = 0;
    std::vector<Ref<GameObject>> batchActivations;
    std::vector<Ref<Component>> startQueue;
    // Lists of components for activations and deactivations, kept for their
    // capacity; one per activation running (an awake() may activate more).
    std::vector<std::vector<Ref<Component>>> spareLists;
};
// Looked up at each call, because the current world decides which tree is meant.
SceneTree& tree() { return World::current().get<SceneTree>(); }

// A component list from the tree's spares, given back (emptied) when it ends.
class ComponentList {
public:
    ComponentList() {
        auto& spare = tree().spareLists;
        if (!spare.empty()) {
            // The spare is moved out of the pool, so an activation nested inside this one takes
            // another list and cannot disturb the one being walked.
            list_ = std::move(spare.back());
            spare.pop_back();
        }
    }
    ~ComponentList() {
        list_.clear();
        tree().spareLists.push_back(std::move(list_));
    }
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    std::vector<Ref<Component>>& operator*() { return list_; }
    std::vector<Ref<Component>>* operator->() { return &list_; }

private:
    std::vector<Ref<Component>> list_;
};

// The caller must hold its own shared pointer to g: the erase may drop the tree's last one, and g
// is still read afterwards.
void removeFrom(std::vector<std::shared_ptr<GameObject>>& v, const GameObject* g) {
    auto it = std::find_if(v.begin(), v.end(), [g](const auto& p) { return p.get() == g; });
    if (it != v.end()) v.erase(it);
    ++tree().version;
    if (g->frameWorkBelow() > 0) ++tree().workVersion;
}
}  // namespace

namespace detail {
const std::vector<std::shared_ptr<GameObject>>& worldRoots() { return tree().roots; }
uint64_t treeVersion() { return tree().version; }
uint64_t frameWorkVersion() { return tree().workVersion; }
void treeChanged() {
    ++tree().version;
    ++tree().workVersion;
}
}  // namespace detail

// ------------------------------------------------------------------- cloning

class CloneContext {
public:
    // Originals and their copies, in the order the copy made them (objects
    // parents first). Copies are mostly small templates, so the lookups of the
    // reference fixups search the lists; large copies get a hash index.
    std::vector<std::pair<const GameObject*, std::shared_ptr<GameObject>>> objects;
    std::vector<std::pair<const Component*, std::shared_ptr<Component>>> components;
    // Addresses of references inside copied components, each with the function that redirects it
    // once all copies exist.
    std::vector<std::pair<void*, void (*)(void*, CloneContext&)>> fixups;

    template <class K, class V>
    static V find(const std::vector<std::pair<const K*, V>>& list, std::unordered_map<const K*, size_t>& index,
                  const K* key) {
        constexpr size_t kLinear = 32;
        if (list.size() <= kLinear) {
            for (const auto& [k, v] : list)
                if (k == key) return v;
            return nullptr;
        }
        // The lists only grow while a copy is made, so equal sizes mean the index is current. A
        // key outside the copied tree yields null.
        if (index.size() != list.size()) {
            index.clear();
            index.reserve(list.size());
            for (size_t i = 0; i < list.size(); ++i) index.emplace(list[i].first, i);
        }
        auto it = index.find(key);
        return it == index.end() ? nullptr : list[it->second].second;
    }
    std::unordered_map<const GameObject*, size_t> objectIndex;
    std::unordered_map<const Component*, size_t> componentIndex;
};

namespace {
// Set while instantiate() copies components and null otherwise, unless an outer copy is running.
thread_local CloneContext* t_clone = nullptr;
}

namespace detail {
CloneContext* activeClone() { return t_clone; }
// Call this only while activeClone() is not null; the context is used without a check.
void registerRefFixup(void* ref, void (*fix)(void*, CloneContext&)) { t_clone->fixups.emplace_back(ref, fix); }
std::shared_ptr<GameObject> cloneMapObject(CloneContext& ctx, const GameObject* g) {
    return CloneContext::find(ctx.objects, ctx.objectIndex, g);
}
std::shared_ptr<Component> cloneMapComponent(CloneContext& ctx, const Component* c) {
    return CloneContext::find(ctx.components, ctx.componentIndex, c);
}
void subscribedWhileDisabled(const Component& c) {
    Log::warning("A " + std::string(typeid(c).name()) + " subscribed to an event while disabled: it will not be called");
}
std::shared_ptr<void> TargetBase::copyIn(CloneContext& ctx) const {
    if (isComponent()) return cloneMapComponent(ctx, static_cast<const Component*>(address()));
    return cloneMapObject(ctx, static_cast<const GameObject*>(address()));
}
}  // namespace detail

// Copies the objects and their own values but no components, and records each pair in ctx. The
// copies are not live and their stored active state is not yet worked out; instantiate() does both
// later.
std::shared_ptr<GameObject> GameObject::cloneTree(const GameObject& src, CloneContext& ctx) {
    auto g = std::make_shared<GameObject>(src.name);
    g->tag = src.tag;
    g->activeSelf_ = src.activeSelf_;
    g->localPosition = src.localPosition;
    g->localRotation = src.localRotation;
    g->localScale = src.localScale;
    g->size = src.size;
    g->sortOrder = src.sortOrder;
    g->ignoreLayout = src.ignoreLayout;
    ctx.objects.emplace_back(&src, g);
    for (const auto& ch : src.children_) {
        if (ch->destroyed_) continue;
        auto c = cloneTree(*ch, ctx);
        c->parent_ = g.get();
        g->children_.push_back(std::move(c));
    }
    return g;
}

GameObject* GameObject::instantiate(const GameObject& original, GameObject* parent) {
    LifecycleBatch batch;
    CloneContext ctx;
    ctx.objects.reserve(8);  // room for a small template: one allocation each
    ctx.components.reserve(16);
    ctx.fixups.reserve(16);
    auto copy = cloneTree(original, ctx);
    // Components are copied once every object exists, so that references to
    // objects anywhere in the copied tree can be redirected to the copies.
    {
        // The earlier context is put back afterwards, so a copy started from within another copy's
        // component pass leaves the outer one intact.
        CloneContext* saved = t_clone;
        t_clone = &ctx;
        for (auto& [src, dst] : ctx.objects) {
            dst->components_.reserve(src->components_.size());
            for (const auto& c : src->components_) {
                if (c->destroyed_) continue;
                auto n = c->cloneComponent();
                n->owner_ = dst.get();
                // The answers of these virtual calls are stored once. The work counts rely on the
                // stored flag, so it has to be set before countWork() runs below.
                n->updates_ = n->updates();
                n->lateUpdates_ = n->lateUpdates();
                n->laysOut_ = n->laysOut();
                // Each copy keeps its components in the original's order.
                dst->components_.push_back(n);
                ctx.components.emplace_back(c.get(), std::move(n));
            }
        }
        t_clone = saved;
    }
    // Runs after the last component is copied; any earlier, a reference to a component later in
    // the tree would find no copy.
    for (auto& [ref, fix] : ctx.fixups) fix(ref, ctx);

    GameObject* raw = copy.get();
    copy->parent_ = parent;
    // Forced through the whole copy: without it the walk would stop at the first object whose
    // state happens to match, leaving those below it stale.
    copy->refreshActive(true);
    // Sets the counts inside the copy; the ancestors learn of them through addWork().
    const int work = copy->countWork();
    if (parent) parent->addWork(work);
    ++tree().version;
    if (work > 0) ++tree().workVersion;
    if (parent) {
        parent->children_.push_back(copy);
        // Under a parent that is not live the copy stays dormant too: no awake and no onEnable.
        if (parent->live_) {
            raw->setLiveRecursive(true);
            // While a batch is open this only queues the root, and endBatch() wakes it.
            if (raw->activeInHierarchy()) Lifecycle::activate(*raw);
        }
    } else {
        tree().roots.push_back(copy);
        raw->setLiveRecursive(true);
        if (raw->activeInHierarchy()) Lifecycle::activate(*raw);
    }
    return raw;
}

// --------------------------------------------------------------- GameObject

GameObject::GameObject(std::string n) : name(std::move(n)) {}
GameObject::~GameObject() {
    // Others may still hold a component or a child, so their plain pointers back to this object
    // are cleared before it goes.
    for (auto& c : components_) c->owner_ = nullptr;
    for (auto& ch : children_) {
        ch->parent_ = nullptr;
        ch->refreshActive();
    }
}

// Adds n to this object and every ancestor. Moving a subtree with 3 updating components takes 3
// from each old ancestor and adds 3 to each new one, and the subtree's own counts stay.
void GameObject::addWork(int n) {
    if (n == 0) return;
    for (GameObject* g = this; g; g = g->parent_) g->workBelow_ += n;
}

// Recounts from the components upwards and overwrites the stored counts of this subtree, leaving
// the ancestors alone.
int GameObject::countWork() {
    int n = 0;
    for (const auto& c : components_) n += c->updates_ ? 1 : 0;
    for (const auto& ch : children_) n += ch->countWork();
    workBelow_ = n;
    return n;
}

void GameObject::refreshActive(bool all) {
    const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    // When this object's state has not changed, nothing below can have changed through it, so the
    // walk ends here.
    if (now == activeInHierarchy_ && !all) return;
    activeInHierarchy_ = now;
    for (auto& ch : children_) ch->refreshActive(all);
}

GameObject* GameObject::create(std::string name, GameObject* parent) {
    auto g = std::make_shared<GameObject>(std::move(name));
    GameObject* raw = g.get();
    ++tree().version;
    if (parent) {
        g->parent_ = parent;
        g->live_ = parent->live_;
        // Enough without a lifecycle call, since a new object has no components to wake.
        g->activeInHierarchy_ = parent->activeInHierarchy_;
        parent->children_.push_back(std::move(g));
    } else {
        g->live_ = true;
        tree().roots.push_back(std::move(g));
    }
    return raw;
}

// The template stays out of the roots and is owned by the returned pointer alone; instantiate()
// makes live copies of it.
std::shared_ptr<GameObject> GameObject::createTemplate(std::string name) {
    return std::make_shared<GameObject>(std::move(name));
}

void GameObject::destroy(GameObject* obj, float delaySeconds) {
    if (!obj || obj->destroyed_) return;
    if (!obj->live_) {
        Log::warning("Destroy of a template object '" + obj->name + "' ignored");
        return;
    }
    if (delaySeconds <= 0) {
        // Stops repeated requests for the end of the frame. Delayed requests may pile up, which
        // does no harm because destroyNow() returns at once for a destroyed object.
        if (obj->destroyQueued_) return;
        obj->destroyQueued_ = true;
    }
    // A delay of 2 asked for at game time 10 is due at 12; with no delay the entry gets -1.
    tree().pendingDestroy.push_back({Ref<GameObject>(obj), delaySeconds <= 0 ? -1.0 : Time::time() + delaySeconds});
}

void GameObject::destroy(Component* c) {
    if (c && !c->destroyed_) tree().pendingComponentDestroy.emplace_back(c);
}

void GameObject::setActive(bool on) {
    if (activeSelf_ == on) return;
    // What counts is the state in the hierarchy: switching an object on under an inactive parent
    // changes activeSelf_ but wakes nothing.
    bool was = activeInHierarchy_;
    activeSelf_ = on;
    refreshActive();
    bool now = activeInHierarchy_;
    if (!live_ || was == now) return;
    if (now)
        Lifecycle::activate(*this);
    else
        Lifecycle::deactivate(*this);
}

GameObject* GameObject::findChild(std::string_view childName) const {
    // All direct children are tried before any deeper level, so a near match wins over one inside
    // an earlier sibling. Inactive objects are found as well.
    for (const auto& ch : children_)
        if (ch->name == childName && !ch->destroyed_) return ch.get();
    for (const auto& ch : children_)
        if (auto* g = ch->findChild(childName)) return g;
    return nullptr;
}

bool GameObject::isChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = parent_; g; g = g->parent_)
        if (g == ancestor) return true;
    return false;
}

void GameObject::setParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    if (newParent == this || (newParent && newParent->isChildOf(this))) {
        Log::error("setParent: '" + name + "' cannot become a child of its own descendant");
        return;
    }
    // The world transform is only needed when it is to be kept.
    Vec3 wp, ws;
    Quat wr;
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    bool wasActive = live_ && activeInHierarchy();

    // Keeps the object alive between leaving the old list and entering the new one.
    std::shared_ptr<GameObject> self = shared_from_this();
    if (parent_) {
        removeFrom(parent_->children_, this);
        // Taken from the old parent upwards; this must use the parent's chain, since the object's
        // own count does not change.
        parent_->addWork(-workBelow_);
    } else {
        removeFrom(tree().roots, this);
    }
    parent_ = newParent;
    // The new ancestors' counts are raised by hand because the subtree moves with its counts
    // already made.
    if (newParent) newParent->addWork(workBelow_);
    if (newParent)
        newParent->children_.push_back(self);
    else
        tree().roots.push_back(self);
    refreshActive();

    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3{1, 1, 1};
        // Divides the parent's scale out per axis: world scale 2 under a parent of scale 4 gives
        // local scale 0.5. Under a parent scale of 0 the world value is kept as it is.
        auto div = [](float a, float b) { return b != 0 ? a / b : a; };
        localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }

    bool nowLive = newParent ? newParent->live_ : true;
    // A former template becomes live when it enters a live tree or the roots, and must be so
    // before the check below, or it would not be activated.
    if (nowLive && !live_) setLiveRecursive(true);
    bool nowActive = live_ && activeInHierarchy();
    // Moving between two active parents calls neither, so components see no disable and enable.
    if (wasActive && !nowActive) Lifecycle::deactivate(*this);
    if (!wasActive && nowActive) Lifecycle::activate(*this);
}

int GameObject::siblingIndex() const {
    const auto& v = parent_ ? parent_->children_ : tree().roots;
    for (size_t i = 0; i < v.size(); ++i)
        if (v[i].get() == this) return static_cast<int>(i);
    return -1;
}

void GameObject::setSiblingIndex(int index) {
    auto& v = parent_ ? parent_->children_ : tree().roots;
    auto it = std::find_if(v.begin(), v.end(), [this](const auto& p) { return p.get() == this; });
    if (it == v.end()) return;
    auto self = *it;
    v.erase(it);
    // Clamped after the removal, so the size is the last valid place: among 4 siblings, index 9
    // becomes 3 and the object goes last.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, self);
    ++tree().version;
    if (workBelow_ > 0) ++tree().workVersion;
}

void GameObject::setAsLastSibling() {
    const auto& v = parent_ ? parent_->children_ : tree().roots;
    setSiblingIndex(static_cast<int>(v.size()) - 1);
}

Vec3 GameObject::transformPoint(Vec3 p) const {
    const GameObject* g = this;
    while (g) {
        // Scale first, then rotation, then translation, one level at a time up to the root. The
        // point (1, 0) under scale 2, a quarter turn about z and position (10, 0) goes to (2, 0),
        // (0, 2) and then (10, 2).
        p = g->localRotation.rotate(mul(p, g->localScale)) + g->localPosition;
        g = g->parent_;
    }
    return p;
}

Vec3 GameObject::inverseTransformPoint(Vec3 w) const {
    // Walk from the root down.
    std::vector<const GameObject*> chain;
    for (const GameObject* g = this; g; g = g->parent_) chain.push_back(g);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const GameObject* g = *it;
        // Undoes the steps of transformPoint() in reverse order. The conjugate is the inverse only
        // for a unit quaternion, so localRotation must be normalized.
        w = g->localRotation.conjugate().rotate(w - g->localPosition);
        // An axis scaled to 0 has no inverse; its coordinate becomes 0 instead of infinite.
        auto div = [](float a, float b) { return b != 0 ? a / b : 0.f; };
        w = {div(w.x, g->localScale.x), div(w.y, g->localScale.y), div(w.z, g->localScale.z)};
    }
    return w;
}

Vec3 GameObject::position() const { return parent_ ? parent_->transformPoint(localPosition) : localPosition; }

void GameObject::setPosition(Vec3 world) {
    localPosition = parent_ ? parent_->inverseTransformPoint(world) : world;
}

Quat GameObject::rotation() const {
    Quat q = localRotation;
    // The parent goes on the left, so the child's rotation is applied first.
    for (const GameObject* g = parent_; g; g = g->parent_) q = g->localRotation * q;
    return q;
}

void GameObject::setRotation(Quat world) {
    Quat pr = parent_ ? parent_->rotation() : Quat{};
    // Normalizing keeps rounding errors from building up over repeated changes.
    localRotation = (pr.conjugate() * world).normalized();
}

Vec3 GameObject::lossyScale() const {
    Vec3 s = localScale;
    // A product per axis that leaves rotations between the levels out of account.
    for (const GameObject* g = parent_; g; g = g->parent_) s = mul(s, g->localScale);
    return s;
}

void GameObject::attachComponent(std::shared_ptr<Component> c) {
    c->owner_ = this;
    c->updates_ = c->updates();
    c->lateUpdates_ = c->lateUpdates();
    c->laysOut_ = c->laysOut();
    if (c->updates_) addWork(1);
    // The shared pointer is moved away on the next line, so the rest of the method reaches the
    // component through this reference.
    Component& ref = *c;
    components_.push_back(std::move(c));
    ++tree().version;
    if (ref.updates_) ++tree().workVersion;
    if (!live_ || !activeInHierarchy()) return;
    if (tree().batchDepth > 0) {
        // Queues the owner, not the component: endBatch() collects whatever components the object
        // has by then.
        tree().batchActivations.emplace_back(this);
        return;
    }
    if (!ref.awoken_) {
        // Set before the call, so that a re-entry from awake() cannot run it a second time.
        ref.awoken_ = true;
        ref.awake();
    }
    // Checked afresh because awake() may have disabled, destroyed or deactivated the component, or
    // already enabled it by way of setEnabled().
    if (ref.enabled_ && !ref.enableCalled_ && !ref.destroyed_ && activeInHierarchy()) {
        ref.enableCalled_ = true;
        ref.enables_++;
        ref.onEnable();
        Lifecycle::queueStart(ref);
    }
}

void GameObject::setLiveRecursive(bool live) {
    live_ = live;
    for (auto& ch : children_) ch->setLiveRecursive(live);
}

void GameObject::visit(const std::function<void(GameObject&)>& fn) {
    fn(*this);
    // Goes by index because fn may add children, which can move the vector's storage; those added
    // at the end are visited too.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->visit(fn);
}

void GameObject::sendMessage(std::string_view message) {
    // Works on a copy, so a handler may add or remove components without upsetting the loop, and
    // each one stays alive until it ends.
    auto comps = components_;
    for (auto& c : comps)
        if (!c->destroyed_) c->onMessage(message);
}

void GameObject::broadcastMessage(std::string_view message) {
    sendMessage(message);
    auto kids = children_;
    for (auto& ch : kids) ch->broadcastMessage(message);
}

GameObject* GameObject::find(std::string_view name) {
    std::function<GameObject*(GameObject&)> walk = [&](GameObject& g) -> GameObject* {
        // An inactive or destroyed object hides its whole subtree. The walk tries parents before
        // children and takes the first match, root by root.
        if (!g.activeSelf_ || g.destroyed_) return nullptr;
        if (g.name == name) return &g;
        for (auto& ch : g.children_)
            if (auto* f = walk(*ch)) return f;
        return nullptr;
    };
    for (auto& r : tree().roots)
        if (auto* f = walk(*r)) return f;
    return nullptr;
}

std::vector<GameObject*> GameObject::findGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        if (!g.activeSelf_ || g.destroyed_) return;
        if (g.tag == tag) out.push_back(&g);
        for (auto& ch : g.children_) walk(*ch);
    };
    for (auto& r : tree().roots) walk(*r);
    return out;
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    Lifecycle::componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->live_ && owner_->activeInHierarchy_;
}

// ---------------------------------------------------------------- Lifecycle

namespace {
// Components of the objects of the subtree that are active in the hierarchy,
// parents first.
void collectActive(GameObject& g, std::vector<Ref<Component>>& out) {
    // Checking each object's own flag is enough here: callers have made sure that the root is
    // active in the hierarchy.
    if (!g.activeSelf() || g.destroyed()) return;
    for (auto& c : g.components()) out.emplace_back(c.get());
    for (const auto& ch : g.children()) collectActive(*ch, out);
}

// Components of the subtree's objects for a deactivation: the root whatever
// its state, below it the active objects, parents first.
void collectDeactivated(GameObject& g, std::vector<Ref<Component>>& out) {
    if (g.destroyed()) return;
    // The root's own flag is not tested, because setActive(false) has already cleared it when this
    // runs.
    for (auto& c : g.components()) out.emplace_back(c.get());
    for (const auto& ch : g.children())
        if (ch->activeSelf()) collectDeactivated(*ch, out);
}
}  // namespace

void Lifecycle::activate(GameObject& root) {
    if (tree().batchDepth > 0) {
        tree().batchActivations.emplace_back(&root);
        return;
    }
    if (!root.live_ || !root.activeInHierarchy()) return;
    ComponentList comps;
    collectActive(root, *comps);
    awakeThenEnable(*comps);
}

// Awakes every component of the list first, then enables them, so that each
// is awake before any of them is enabled. Handles are re-read at each step:
// an awake() may destroy or deactivate others.
void Lifecycle::awakeThenEnable(const std::vector<Ref<Component>>& comps) {
    for (auto& r : comps) {
        Component* c = r.get();
        if (c && !c->awoken_ && c->owner_->activeInHierarchy()) {
            c->awoken_ = true;
            c->awake();
        }
    }
    for (auto& r : comps) {
        Component* c = r.get();
        // A component that appears twice in the list is enabled once, since enableCalled_ is set
        // before onEnable() runs.
        if (c && c->awoken_ && c->enabled_ && !c->enableCalled_ && c->owner_->activeInHierarchy()) {
            c->enableCalled_ = true;
            c->enables_++;
            c->onEnable();
            queueStart(*c);
        }
    }
}

void Lifecycle::deactivate(GameObject& root) {
    ComponentList comps;
    collectDeactivated(root, *comps);
    for (auto& r : *comps) {
        Component* c = r.get();
        if (!c) continue;
        // Stopped for disabled components as well, and before onDisable(), so this call cannot
        // stop anything that onDisable() starts.
        Scheduler::stopAll(*c);
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->onDisable();
        }
    }
}

void Lifecycle::componentEnabledChanged(Component& c) {
    if (!c.owner_ || !c.owner_->live_ || !c.owner_->activeInHierarchy() || c.destroyed_) return;
    if (c.enabled_ && !c.enableCalled_) {
        if (!c.awoken_) {
            c.awoken_ = true;
            c.awake();
        }
        // Set before onEnable(), which may switch the component off again; the nested call then
        // sees the flag and runs onDisable().
        c.enableCalled_ = true;
        c.enables_++;
        c.onEnable();
        queueStart(c);
    } else if (!c.enabled_ && c.enableCalled_) {
        // Unlike deactivate(), this leaves the component's work in the Scheduler alone.
        c.enableCalled_ = false;
        c.onDisable();
    }
}

void Lifecycle::beginBatch() { ++tree().batchDepth; }

void Lifecycle::endBatch() {
    // Only the end of the outermost batch goes further. The depth is then 0, so activations made
    // by the callbacks below run at once.
    if (--tree().batchDepth > 0) return;
    auto pending = std::move(tree().batchActivations);
    tree().batchActivations.clear();
    // Every component of the batch exists before any of them is awoken.
    ComponentList comps;
    for (auto& r : pending) {
        GameObject* g = r.get();
        if (!g || !g->live_ || !g->activeInHierarchy()) continue;
        // An object given three components during the batch was queued three times and is
        // collected as often; the awoken_ and enableCalled_ flags make the repeats harmless.
        collectActive(*g, *comps);
    }
    awakeThenEnable(*comps);
}

void Lifecycle::queueStart(Component& c) {
    // started_ is not reset on disabling, so a component starts once in its life however often it
    // is enabled.
    if (c.started_ || c.startQueued_) return;
    c.startQueued_ = true;
    tree().startQueue.emplace_back(&c);
}

bool Lifecycle::startsPending() { return !tree().startQueue.empty(); }

void Lifecycle::runPendingStarts() {
    // Components created by a start() are started in the same pass.
    for (int round = 0; round < 16 && !tree().startQueue.empty(); ++round) {
        ComponentList queue;
        // Swapped out first, so that starts queued by a start() land in a fresh list and run in
        // the next round. After 16 rounds what is left waits for the next call.
        queue->swap(tree().startQueue);
        for (auto& r : *queue) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued_ = false;
            // A component disabled since it was queued is passed over; with startQueued_ cleared,
            // its next enabling queues it again.
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->start();
        }
    }
}

void Lifecycle::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    Scheduler::stopAll(c);
    if (c.enableCalled_) {
        c.enableCalled_ = false;
        c.onDisable();
    }
    // Set after onDisable() and before onDestroy(), which runs only for a component that was
    // awoken.
    c.destroyed_ = true;
    if (c.awoken_) c.onDestroy();
    if (GameObject* g = c.owner_) {
        auto& v = g->components_;
        // The erase may drop the last other owner, and c is still read after it.
        auto keep = c.shared_from_this();
        const size_t before = v.size();
        v.erase(std::remove_if(v.begin(), v.end(), [&](const auto& p) { return p.get() == &c; }), v.end());
        if (v.size() != before && c.updates_) g->addWork(-1);
        ++tree().version;
        if (c.updates_) ++tree().workVersion;
    }
}

void Lifecycle::destroyNow(GameObject& obj) {
    if (obj.destroyed_) return;
    // Keeps the object, and through it the subtree, alive until the method ends, though the tree
    // lets go of it below.
    auto keep = obj.shared_from_this();
    std::vector<GameObject*> objs;
    std::function<void(GameObject&)> walk = [&](GameObject& g) {
        objs.push_back(&g);
        for (auto& ch : g.children_) walk(*ch);
    };
    walk(obj);
    std::vector<std::shared_ptr<Component>> comps;
    for (auto* g : objs) {
        // The whole subtree is marked and its components gathered before the first callback, so
        // callbacks already see every one of these objects as destroyed.
        g->destroyed_ = true;
        for (auto& c : g->components_) comps.push_back(c);
    }
    // Every onDisable() comes before the first onDestroy(), so no component is disabled after
    // another one has been torn down here.
    for (auto& c : comps) {
        Scheduler::stopAll(*c);
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->onDisable();
        }
    }
    for (auto& c : comps) {
        if (c->destroyed_) continue;
        c->destroyed_ = true;
        if (c->awoken_) c->onDestroy();
    }
    if (obj.parent_) {
        // Unlinked after the callbacks, which can therefore still reach the parent. The ancestors'
        // counts are lowered while parent_ is still set.
        removeFrom(obj.parent_->children_, &obj);
        obj.parent_->addWork(-obj.workBelow_);
        obj.parent_ = nullptr;
        obj.refreshActive();
    } else {
        removeFrom(tree().roots, &obj);
    }
}

namespace detail {
// Runs the destructions that are due: everything queued for the end of this
// frame, and delayed destructions whose time has come.
void processPendingDestroys() {
    // Callbacks may queue further destroys, which are handled in the same call for up to 8 rounds;
    // any beyond that wait for the next call.
    for (int round = 0; round < 8; ++round) {
        bool any = false;
        auto comps = std::move(tree().pendingComponentDestroy);
        tree().pendingComponentDestroy.clear();
        for (auto& r : comps)
            if (Component* c = r.get()) {
                Lifecycle::destroyComponentNow(*c);
                any = true;
            }
        std::vector<PendingDestroy> later;
        auto pending = std::move(tree().pendingDestroy);
        tree().pendingDestroy.clear();
        double now = Time::time();
        for (auto& p : pending) {
            GameObject* g = p.obj.get();
            if (!g) continue;
            // The small tolerance lets a time that rounding left just short of the due time count
            // as reached: due at 12, an entry waits at 11.5 but not a hair below 12.
            if (p.dueTime >= 0 && p.dueTime > now + 1e-9) {
                later.push_back(std::move(p));
                continue;
            }
            Lifecycle::destroyNow(*g);
            any = true;
        }
        // Added behind whatever the callbacks queued during this round.
        for (auto& p : later) tree().pendingDestroy.push_back(std::move(p));
        // Entries still waiting for their time do not count as work, so they cannot keep the
        // rounds going.
        if (!any) break;
    }
}

void destroyAllRoots(bool keepKept, const std::function<bool(const GameObject&)>& kept) {
    // A copy, because destroyNow() removes each object from the tree's own list. kept is called
    // only when keepKept is true and may be empty otherwise.
    auto roots = tree().roots;
    for (auto& r : roots)
        if (!keepKept || !kept(*r)) Lifecycle::destroyNow(*r);
}

size_t pendingDestroyCount() { return tree().pendingDestroy.size(); }

// False means a destroy is due at the next processing regardless of the clock. Otherwise gameTime
// receives the earliest due time, or infinity when none waits: entries at 12 and 15 give 12.
bool nextDestroyDue(double& gameTime) {
    gameTime = std::numeric_limits<double>::infinity();
    if (!tree().pendingComponentDestroy.empty()) return false;
    for (const auto& p : tree().pendingDestroy) {
        if (!p.obj) continue;
        if (p.dueTime < 0) return false;
        gameTime = std::min(gameTime, p.dueTime);
    }
    return true;
}
}  // namespace detail

}  // namespace eng
