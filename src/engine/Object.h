#pragma once
// Scene objects and components.
//
// A GameObject has a name, a tag, an active flag, a parent and ordered
// children (display order = sibling index), a local transform (position,
// quaternion rotation, scale) and a rectangle size used for drawing, layout
// and pointer hits. Components attach behaviour and data to objects.
//
// Lifecycle of a component, as driven by the engine:
//   awake()     once, when its object first becomes active in a live tree
//   onEnable()  every time it becomes active and enabled
//   start()     once, before its first update (next frame start)
//   update()    every frame while active and enabled
//   lateUpdate() every frame while active and enabled, after the routines
//               have run and before layouts are rebuilt and the frame drawn
//   onDisable() every time it stops being active and enabled
//   onDestroy() once, when its object (or the component) is destroyed
// Objects built in one batch (a scene build, an instantiate) are all created
// before any of them is awoken, and all awoken before any is enabled.
//
// Destruction is deferred to the end of the frame. Anything that refers to an
// object or component across frames holds a Ref<T>, which reads as null once
// the target is destroyed.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace eng {

class GameObject;
class Component;
class CloneContext;
class Co;
class Routine;

namespace detail {
// Active while a template is being deep-copied: every Ref copied during the
// copy registers itself so that it can be pointed at the copy of its target.
CloneContext* activeClone();
void registerRefFixup(void* ref, void (*fix)(void*, CloneContext&));
std::shared_ptr<GameObject> cloneMapObject(CloneContext&, const GameObject*);
std::shared_ptr<Component> cloneMapComponent(CloneContext&, const Component*);
inline bool isDestroyed(const GameObject*);  // defined below the classes
inline bool isDestroyed(const Component*);
// Reports an event subscription made while the component was not enabled.
void subscribedWhileDisabled(const Component& c);

// The object or component a handle's target is part of: its address with
// the lowest bit set for a component. Kept beside the target's own pointer,
// so that a handle can be checked, copied and redirected where the target's
// type is only declared.
class TargetBase {
public:
    TargetBase() = default;
    explicit TargetBase(const GameObject* g) : bits_(reinterpret_cast<uintptr_t>(g)) {}
    explicit TargetBase(const Component* c) : bits_(reinterpret_cast<uintptr_t>(c) | 1u) {}
    bool isComponent() const { return bits_ & 1u; }
    const void* address() const { return reinterpret_cast<const void*>(bits_ & ~uintptr_t{1}); }
    inline bool destroyed() const;  // defined below the classes
    // The shared pointer of the copy made of this target by the running
    // template copy (null when the target is not part of it).
    std::shared_ptr<void> copyIn(CloneContext& ctx) const;

private:
    uintptr_t bits_ = 0;
};
}  // namespace detail

// Weak handle to a GameObject or a component. get() returns null once the
// target has been destroyed; the pointer it returns is valid for the frame.
//
// Next to the weak pointer the handle keeps the target's address, so get()
// checks expired() (one load) instead of locking (two atomic operations).
// That is sound because scene objects are only created, used and released on
// the main thread: nothing can release the target between the check and the
// use. Every path that changes w_ keeps p_ and base_ in step.
//
// T may be a type that is only declared where a handle is held, copied,
// checked or compared: only making a handle from a T* (and converting
// between handle types) needs the whole class.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    Ref(const Ref& o) : w_(o.w_), p_(o.p_), base_(o.base_) { track(); }
    Ref(Ref&& o) noexcept : w_(std::move(o.w_)), p_(o.p_), base_(o.base_) { o.p_ = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : Ref(o.get()) {}
    Ref& operator=(const Ref& o) {
        w_ = o.w_;
        p_ = o.p_;
        base_ = o.base_;
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (this == &o) return *this;
        w_ = std::move(o.w_);
        p_ = o.p_;
        base_ = o.base_;
        o.p_ = nullptr;
        return *this;
    }
    Ref& operator=(T* p) {
        reset(p);
        return *this;
    }

    T* get() const {
        if (!p_ || w_.expired() || base_.destroyed()) return nullptr;
        return p_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

    // Raw shared pointer, for code that must keep the object alive briefly.
    std::shared_ptr<T> lock() const {
        std::shared_ptr<const void> s = w_.lock();
        return s ? std::shared_ptr<T>(s, p_) : nullptr;
    }

private:
    template <class U>
    friend class Ref;
    void reset(T* p);
    void track() {
        if (detail::activeClone()) detail::registerRefFixup(this, &Ref::fixup);
    }
    // Points the handle at the copy of its target, when the running template
    // copy made one. The copy has the target's type, so T sits at the same
    // distance from the object or component it is part of.
    static void fixup(void* self, CloneContext& ctx) {
        auto* r = static_cast<Ref*>(self);
        if (!r->p_ || r->w_.expired()) return;
        std::shared_ptr<void> copy = r->base_.copyIn(ctx);
        if (!copy) return;
        const auto offset = reinterpret_cast<const char*>(r->p_) - static_cast<const char*>(r->base_.address());
        T* p = reinterpret_cast<T*>(static_cast<char*>(copy.get()) + offset);
        r->base_ = r->base_.isComponent() ? detail::TargetBase(static_cast<const Component*>(copy.get()))
                                          : detail::TargetBase(static_cast<const GameObject*>(copy.get()));
        r->w_ = copy;
        r->p_ = p;
    }
    // Tracks the object or component the target is part of (made from its
    // own weak pointer: no count of the owners changes).
    std::weak_ptr<const void> w_;
    T* p_ = nullptr;  // the target, while w_ lives
    detail::TargetBase base_;
};

using ObjRef = Ref<GameObject>;

// Pointer events delivered by the event system (see Input.h).
struct PointerEventData;
class RequiredRefs;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    // Copies are made when a template is instantiated: the data is copied,
    // the runtime state is not.
    Component(const Component& o) : std::enable_shared_from_this<Component>(), enabled_(o.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    GameObject* gameObject() const { return owner_; }
    GameObject& go() const { return *owner_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }
    // Counts the component's enables: the number of the one running, 0 while
    // the component is disabled (before onEnable, after onDisable).
    uint64_t enableSerial() const { return enableCalled_ ? enables_ : 0; }

    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    // A named message delivered by GameObject::sendMessage/broadcastMessage.
    virtual void onMessage(std::string_view) {}
    // Lists the references the component cannot work without (see
    // Required.h); a scene test checks them all once the scene is built.
    virtual void requiredReferences(RequiredRefs&) {}

    virtual std::shared_ptr<Component> cloneComponent() const = 0;
    // Whether the class has an update() or a lateUpdate() of its own: the
    // engine's frame lists hold only those.
    virtual bool updates() const { return true; }
    virtual bool lateUpdates() const { return true; }
    // True for a HorizontalLayout (and only for one): its frame work is the
    // layout pass.
    virtual bool laysOut() const { return false; }
    // Whether update() and lateUpdate() would change nothing in the coming
    // frames, however much time passes, while nothing else changes the
    // scene: the engine then may leave such frames out (Engine::quietFor).
    // A component answers true only when its frame work is settled (the
    // default, false, has every frame run while it is active).
    virtual bool frameWorkIdle() const { return false; }
    // The three answers above, as asked when the component was attached.
    bool attachedUpdates() const { return updates_; }
    bool attachedLateUpdates() const { return lateUpdates_; }
    bool attachedLaysOut() const { return laysOut_; }

    // Routines (see Coroutine.h).
    Routine startCoroutine(Co co);
    void stopAllCoroutines();
    void stopCoroutine(Routine& r);

private:
    friend class GameObject;
    friend class Engine;
    friend struct Lifecycle;
    friend class Scheduler;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool ranRoutines_ = false;  // has started a routine: only then has stopAll anything to look for
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;
    bool destroyed_ = false;
    bool startQueued_ = false;
    bool updates_ = false;      // updates(), asked once when attached
    bool lateUpdates_ = false;  // lateUpdates(), likewise
    bool laysOut_ = false;      // laysOut(), likewise
    uint64_t enables_ = 0;
};

// Base for concrete components: supplies the deep copy. Base is Component
// or an abstract component class the concrete one implements (a seat).
template <class Derived, class Base = Component>
class ComponentOf : public Base {
    static_assert(std::is_base_of_v<Component, Base>, "a component derives from Component");

public:
    std::shared_ptr<Component> cloneComponent() const override {
        return std::make_shared<Derived>(static_cast<const Derived&>(*this));
    }
    bool updates() const override {
        return !std::is_same_v<decltype(&Derived::update), void (Component::*)()> || lateUpdates();
    }
    bool lateUpdates() const override {
        return !std::is_same_v<decltype(&Derived::lateUpdate), void (Component::*)()>;
    }
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // Creates an object under parent (or as a root of the current scene).
    static GameObject* create(std::string name, GameObject* parent = nullptr);
    // Creates an object that belongs to no scene: a template. Its components
    // never run; instantiate() copies it into the live tree.
    static std::shared_ptr<GameObject> createTemplate(std::string name);
    // Deep copy of a template (or of any object) under parent.
    static GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
    // Destroys at the end of the frame, or after delaySeconds of game time.
    static void destroy(GameObject* obj, float delaySeconds = 0.f);
    static void destroy(Component* c);

    static GameObject* find(std::string_view name);  // active objects only
    static std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag);
    template <class T>
    static T* findObjectOfType();

    Ref<GameObject> ref() { return Ref<GameObject>(this); }

    std::string name;
    std::string tag;

    // Activation
    bool activeSelf() const { return activeSelf_; }
    // Kept up to date by setActive and setParent: reading it walks nothing.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool isLive() const { return live_; }  // part of a scene (not a template)
    // Components with an update() on this object and its descendants: the
    // frame loop's walks skip the subtrees without any.
    int frameWorkBelow() const { return workBelow_; }
    bool destroyed() const { return destroyed_; }

    // Hierarchy
    GameObject* parent() const { return parent_; }
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* child(int i) const { return children_.at(static_cast<size_t>(i)).get(); }
    GameObject* findChild(std::string_view childName) const;  // direct or deeper, first in order
    void setParent(GameObject* newParent, bool worldPositionStays = true);
    int siblingIndex() const;
    void setSiblingIndex(int index);
    void setAsFirstSibling() { setSiblingIndex(0); }
    void setAsLastSibling();
    bool isChildOf(const GameObject* ancestor) const;

    // Transform
    Vec3 localPosition;
    Quat localRotation;
    Vec3 localScale{1, 1, 1};
    Vec2 size{100, 100};  // rectangle size in local units, centred on the position
    int sortOrder = 0;     // roots only: larger draws later (on top)
    bool ignoreLayout = false;

    Vec3 position() const;  // world
    void setPosition(Vec3 world);
    Quat rotation() const;  // world
    void setRotation(Quat world);
    Vec3 lossyScale() const;
    Vec3 localEulerAngles() const { return localRotation.eulerAngles(); }
    void setLocalEulerAngles(Vec3 deg) { localRotation = Quat::euler(deg); }
    Vec3 transformPoint(Vec3 local) const;         // local -> world
    Vec3 inverseTransformPoint(Vec3 world) const;  // world -> local

    // Components
    template <class T, class... Args>
    T* addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    void sendMessage(std::string_view message);       // this object's components
    void broadcastMessage(std::string_view message);  // and all descendants

private:
    friend class Component;
    friend class Engine;
    friend class SceneManager;
    friend struct Lifecycle;
    friend class CloneContext;

    void attachComponent(std::shared_ptr<Component> c);
    void setLiveRecursive(bool live);
    static std::shared_ptr<GameObject> cloneTree(const GameObject& src, CloneContext& ctx);
    void visit(const std::function<void(GameObject&)>& fn);
    // Recomputes activeInHierarchy_ here and below; with `all`, every object
    // of the subtree (a fresh copy), otherwise only as far as it changes.
    void refreshActive(bool all = false);
    // Adds n to the frame-work count of this object and its ancestors.
    void addWork(int n);
    // Recounts a fresh copy's frame work, bottom up.
    int countWork();

    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // activeSelf_ here and in every ancestor
    bool live_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    int workBelow_ = 0;  // components with an update() here and below
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
};

// Engine-internal lifecycle operations, shared by GameObject, Scene and Engine.
struct Lifecycle {
    // Runs awake/onEnable for everything in the subtree that is now active.
    static void activate(GameObject& root);
    static void awakeThenEnable(const std::vector<Ref<Component>>& comps);
    // Runs onDisable for everything in the subtree that was enabled.
    static void deactivate(GameObject& root);
    static void componentEnabledChanged(Component& c);
    // While a batch is open, activation of newly live objects is collected
    // and run when the outermost batch closes.
    static void beginBatch();
    static void endBatch();
    static void queueStart(Component& c);
    static void runPendingStarts();
    static bool startsPending();
    static void destroyNow(GameObject& obj);
    static void destroyComponentNow(Component& c);
};

class LifecycleBatch {
public:
    LifecycleBatch() { Lifecycle::beginBatch(); }
    ~LifecycleBatch() { Lifecycle::endBatch(); }
    LifecycleBatch(const LifecycleBatch&) = delete;
    LifecycleBatch& operator=(const LifecycleBatch&) = delete;
};

// ---- templates ----

namespace detail {
inline bool isDestroyed(const GameObject* g) { return g->destroyed(); }
inline bool isDestroyed(const Component* c) {
    return c->destroyed() || !c->gameObject() || c->gameObject()->destroyed();
}
inline bool TargetBase::destroyed() const {
    return isComponent() ? isDestroyed(static_cast<const Component*>(address()))
                         : isDestroyed(static_cast<const GameObject*>(address()));
}

const std::vector<std::shared_ptr<GameObject>>& worldRoots();  // scene roots then kept roots
// Bumped whenever an object or component joins, leaves or moves in the live
// tree (creation, copy, parenting, sibling order, destruction): cached
// walks of the tree compare it to tell whether they are still right.
uint64_t treeVersion();
// Moves with the changes of the tree that touch components with frame work
// (updates, late updates, layouts): one joins or leaves, or an object with
// such components below it comes, goes or moves. Lists of those components
// in tree order stay right while it stays the same.
uint64_t frameWorkVersion();
void treeChanged();
// The game time at which the next delayed destruction is due (infinity for
// none); false when something goes at the end of the coming frame.
bool nextDestroyDue(double& gameTime);
}

template <class T>
void Ref<T>::reset(T* p) {
    if (!p) {
        w_.reset();
        p_ = nullptr;
        base_ = {};
        return;
    }
    if constexpr (std::is_base_of_v<Component, T>) {
        Component* c = static_cast<Component*>(p);
        w_ = c->weak_from_this();
        base_ = detail::TargetBase(static_cast<const Component*>(c));
    } else {
        static_assert(std::is_base_of_v<GameObject, T>, "a handle is to an object or a component");
        w_ = static_cast<GameObject*>(p)->weak_from_this();
        base_ = detail::TargetBase(static_cast<const GameObject*>(p));
    }
    p_ = p;
}

template <class T, class... Args>
T* GameObject::addComponent(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    attachComponent(std::move(c));
    return raw;
}

namespace detail {
// dynamic_cast<T*> of a component. Its answer depends only on the
// component's dynamic type, so the types that are no T, and those that are
// with the T's place in them, are remembered (per thread) and later lookups
// skip the cast; a component of exactly type T needs no cast at all.
template <class T>
T* componentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        thread_local std::vector<const std::type_info*> notT;
        // Types that are a T, with where the T lies in them (components never
        // inherit virtually, so that is the same in every object of a type).
        thread_local std::vector<std::pair<const std::type_info*, std::ptrdiff_t>> isT;
        const std::type_info* dyn = &typeid(*c);
        if constexpr (std::is_base_of_v<Component, T>)  // T may also be an interface beside Component
            if (dyn == &typeid(T)) return static_cast<T*>(c);
        for (const std::type_info* k : notT)
            if (k == dyn) return nullptr;
        for (const auto& [k, offset] : isT)
            if (k == dyn) return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + offset);
        T* t = dynamic_cast<T*>(c);
        if (!t)
            notT.push_back(dyn);
        else
            isT.emplace_back(dyn, reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c));
        return t;
    }
}
}  // namespace detail

template <class T>
T* GameObject::getComponent() const {
    for (const auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = detail::componentCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy() && live_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (const auto& ch : children_) {
        if (!includeInactive && !ch->activeSelf_) continue;
        if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    std::function<void(const GameObject&)> walk = [&](const GameObject& g) {
        if (!includeInactive && !g.activeSelf_) return;
        for (const auto& c : g.components_)
            if (!c->destroyed_)
                if (auto* t = detail::componentCast<T>(c.get())) out.push_back(t);
        for (const auto& ch : g.children_) walk(*ch);
    };
    walk(*this);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (auto* t = g->getComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* GameObject::findObjectOfType() {
    for (const auto& root : detail::worldRoots())
        if (auto* t = root->getComponentInChildren<T>(false)) return t;
    return nullptr;
}

}  // namespace eng
