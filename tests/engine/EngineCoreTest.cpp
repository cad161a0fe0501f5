// Scene tree, component lifecycle, routines, events and pointer dispatch.
#include <thread>
#include <gtest/gtest.h>

#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"

using namespace eng;

namespace {

// One log shared by the probes in this file, so that the order of calls across different objects
// can be compared. Tests clear it just before the step they examine.
std::vector<std::string> g_calls;

// The id is read when a callback runs. A name given after addComponent therefore misses the
// callbacks that ran inside that call, unless a LifecycleBatch holds them back.
class Recorder : public ComponentOf<Recorder> {
public:
    std::string id = "r";
    Ref<GameObject> buddy;
    void awake() override { g_calls.push_back(id + ".awake"); }
    void onEnable() override { g_calls.push_back(id + ".enable"); }
    void start() override { g_calls.push_back(id + ".start"); }
    void update() override { g_calls.push_back(id + ".update"); }
    void onDisable() override { g_calls.push_back(id + ".disable"); }
    void onDestroy() override { g_calls.push_back(id + ".destroy"); }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine's state is global, so it is reset on both sides of a test. The log is cleared
        // after the reset, which drops whatever the reset itself made the recorders write.
        Engine::reset();
        g_calls.clear();
    }
    void TearDown() override { Engine::reset(); }
    // Waits and delays below are counted in frames of this length, so changing it changes the
    // frame numbers they expect.
    static constexpr double dt = 0.1;
};

TEST_F(EngineTest, LifecycleRunsInOrderAndStartPrecedesFirstUpdate) {
    {
        // The batch holds the callbacks back until its scope ends. That lets both ids be set
        // before awake runs and lets the two objects go through awake and enable together.
        LifecycleBatch batch;
        auto* a = GameObject::create("A");
        a->addComponent<Recorder>()->id = "a";
        auto* b = GameObject::create("B", a);
        b->addComponent<Recorder>()->id = "b";
    }
    // Everything of the batch is awake before anything is enabled.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.awake", "b.awake", "a.enable", "b.enable"}));
    g_calls.clear();
    // Both starts come before the first update, and both happen within this one frame.
    Engine::frame(dt);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.start", "b.start", "a.update", "b.update"}));
    g_calls.clear();

    // Switching off the parent disables the child too, parent first, and the callbacks run inside
    // the call without waiting for a frame.
    GameObject::find("A")->setActive(false);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.disable", "b.disable"}));
    EXPECT_EQ(GameObject::find("B"), nullptr);  // inactive objects are not found
    g_calls.clear();
    Engine::frame(dt);
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(EngineTest, DestructionIsDeferredAndHandlesReadAsGone) {
    auto* a = GameObject::create("A");
    auto* rec = a->addComponent<Recorder>();
    Ref<GameObject> handle(a);
    Ref<Recorder> compHandle(rec);
    GameObject::destroy(a);
    EXPECT_TRUE(handle);  // still there until the end of the frame
    Engine::frame(dt);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(compHandle);
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "r.destroy"), g_calls.end());

    auto* b = GameObject::create("B");
    Ref<GameObject> later(b);
    // With frames of 0.1 the delay of 0.25 has not passed after two frames, at 0.2, and has passed
    // after the third, at 0.3.
    GameObject::destroy(b, 0.25f);
    Engine::frame(dt);
    Engine::frame(dt);
    EXPECT_TRUE(later);
    Engine::frame(dt);
    EXPECT_FALSE(later);
}

TEST_F(EngineTest, InstantiateDeepCopiesAndRedirectsInnerReferences) {
    auto tmpl = GameObject::createTemplate("Seat");
    auto* label = GameObject::create("Label", tmpl.get());
    auto* rec = tmpl->addComponent<Recorder>();
    // One handle points inside the tree and the one set below points outside it, so a single copy
    // shows both rules: inner handles are redirected, outer ones are left alone.
    rec->buddy = label;
    auto* outside = GameObject::create("Outside");
    label->addComponent<Recorder>()->buddy = outside;

    EXPECT_TRUE(g_calls.empty());  // templates never run
    auto* parent = GameObject::create("Parent");
    GameObject* copy = GameObject::instantiate(*tmpl, parent);
    ASSERT_EQ(copy->parent(), parent);
    auto* copyRec = copy->getComponent<Recorder>();
    ASSERT_NE(copyRec, nullptr);
    EXPECT_NE(copyRec->buddy.get(), label);
    EXPECT_EQ(copyRec->buddy.get(), copy->findChild("Label"));
    // References to objects outside the copied tree are kept as they are.
    EXPECT_EQ(copy->findChild("Label")->getComponent<Recorder>()->buddy.get(), outside);
    // The two awakes belong to the recorders on the copied root and on the copied label. A higher
    // count would mean that the template's own components had run.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "r.awake"), 2);
}

// A handle is copied, moved and assigned by value everywhere; each of those
// must follow the same target and read as null once it is gone, and a
// component handle inside a template must point into the copy.
class Pointer : public ComponentOf<Pointer> {
public:
    Ref<Recorder> peer;
};

TEST_F(EngineTest, HandlesFollowTheirTargetThroughCopiesMovesAndClones) {
    auto* a = GameObject::create("A");
    auto* b = GameObject::create("B");
    Ref<GameObject> h(a);
    Ref<GameObject> copied(h);
    Ref<GameObject> assigned;
    assigned = h;
    Ref<GameObject> moveSource(a);
    Ref<GameObject> moved(std::move(moveSource));
    EXPECT_FALSE(moveSource);  // a moved-from handle is empty
    Ref<GameObject> moveAssigned(b);
    Ref<GameObject> source2(a);
    moveAssigned = std::move(source2);
    Ref<GameObject> self(a);
    // Moving through a second name makes this a real self-move without writing self on both sides,
    // which some compilers warn about. The handle must still hold its target afterwards.
    Ref<GameObject>& alias = self;
    self = std::move(alias);
    Ref<GameObject> retargeted(a);
    retargeted = b;
    Ref<GameObject> cleared(a);
    cleared = nullptr;
    for (const Ref<GameObject>* r : {&h, &copied, &assigned, &moved, &moveAssigned, &self})
        EXPECT_EQ(r->get(), a);
    EXPECT_EQ(retargeted.get(), b);
    EXPECT_EQ(cleared.get(), nullptr);

    // The six handles reached this object by different copies and moves. All must read null once
    // it is gone, while the one retargeted to b is unaffected.
    GameObject::destroy(a);
    Engine::frame(dt);
    for (const Ref<GameObject>* r : {&h, &copied, &assigned, &moved, &moveAssigned, &self})
        EXPECT_EQ(r->get(), nullptr);
    EXPECT_EQ(retargeted.get(), b);
    // A handle taken before the target went keeps reading null when copied.
    Ref<GameObject> late(h);
    EXPECT_FALSE(late);
    late = retargeted;
    EXPECT_EQ(late.get(), b);

    auto tmpl = GameObject::createTemplate("T");
    auto* rec = tmpl->addComponent<Recorder>();
    auto* ptr = GameObject::create("P", tmpl.get())->addComponent<Pointer>();
    // This handle points upwards, from a child to a component on the template's root, so
    // redirecting must cover the whole copied tree and not just what lies below the handle.
    ptr->peer = rec;
    GameObject* copy = GameObject::instantiate(*tmpl);
    Pointer* copyPtr = copy->findChild("P")->getComponent<Pointer>();
    ASSERT_NE(copyPtr, nullptr);
    EXPECT_EQ(copyPtr->peer.get(), copy->getComponent<Recorder>());
    EXPECT_EQ(ptr->peer.get(), rec);
    // A handle copied out of the clone follows the clone's component and dies with it. The
    // template's own handle still finds its target, as the two trees share nothing.
    Ref<Recorder> copiedPeer = copyPtr->peer;
    GameObject::destroy(copy);
    Engine::frame(dt);
    EXPECT_EQ(copiedPeer.get(), nullptr);
    EXPECT_EQ(ptr->peer.get(), rec);
}

TEST_F(EngineTest, SiblingOrderAndWorldTransform) {
    auto* p = GameObject::create("P");
    p->localPosition = {100, 50, 0};
    p->localScale = {2, 2, 1};
    auto* a = GameObject::create("a", p);
    auto* b = GameObject::create("b", p);
    a->localPosition = {10, 0, 0};
    // The parent's scale applies to the child's offset before the parent's position is added: 100
    // + 2 * 10 = 120.
    EXPECT_FLOAT_EQ(a->position().x, 120);
    b->setAsFirstSibling();
    EXPECT_EQ(b->siblingIndex(), 0);
    EXPECT_EQ(a->siblingIndex(), 1);
    // The second argument keeps the object where it is in the world. With no parent left to supply
    // them, the position 120 and the scale 2 move into its own local values.
    a->setParent(nullptr, true);
    EXPECT_FLOAT_EQ(a->position().x, 120);
    EXPECT_FLOAT_EQ(a->localScale.x, 2);
    // Half a turn about the vertical axis, then back.
    Quat flip = Quat::euler({0, 180, 0});
    // Angles are in degrees: half a turn about y takes (1, 0, 0) to (-1, 0, 0). The comparison
    // allows a small error because the rotation goes through rounded sines and cosines.
    Vec3 r = flip.rotate({1, 0, 0});
    EXPECT_NEAR(r.x, -1, 1e-5);
}

// Routines for the scheduling tests. Most write the frame number after their wait, so a log entry
// tells both that a routine resumed and in which frame.
class Waiter : public ComponentOf<Waiter> {
public:
    std::vector<std::string> log;
    bool flag = false;
    Co gameWait() {
        co_await WaitForSeconds(0.3);
        log.push_back("game@" + std::to_string(Time::frameCount()));
    }
    Co realWait() {
        co_await WaitForSecondsRealtime(0.3);
        log.push_back("real@" + std::to_string(Time::frameCount()));
    }
    Co nested() {
        log.push_back("outer-begin");
        // Awaiting another coroutine runs it to its end, waits included, before this one goes on.
        co_await inner();
        log.push_back("outer-end@" + std::to_string(Time::frameCount()));
    }
    Co inner() {
        co_await NextFrame{};
        log.push_back("inner@" + std::to_string(Time::frameCount()));
    }
    Co until() {
        // The condition reads flag through this whenever it is checked, so a test can release the
        // routine by changing the member.
        co_await WaitUntil([this] { return flag; });
        log.push_back("until@" + std::to_string(Time::frameCount()));
    }
    Co endOfFrame() {
        co_await WaitForEndOfFrame{};
        log.push_back("eof");
    }
    // The handle is taken by value, so the suspended coroutine keeps its own copy and does not
    // depend on the caller's variable.
    Co waitOther(Routine r) {
        co_await r;
        log.push_back("other-done@" + std::to_string(Time::frameCount()));
    }
};

TEST_F(EngineTest, RoutineWaitsFollowGameAndRealTime) {
    auto* w = GameObject::create("W")->addComponent<Waiter>();
    Engine::frame(dt);  // frame 1
    // Both waits begin after frame 1. Real time gains 0.1 in frames 2, 3 and 4, so the real wait
    // of 0.3 ends in frame 4. Game time stands still until the scale returns after frame 6, then
    // needs frames 7, 8 and 9.
    w->startCoroutine(w->gameWait());
    w->startCoroutine(w->realWait());
    Time::setTimeScale(0);  // game time stands still
    Engine::runFrames(5, dt);
    EXPECT_EQ(w->log, (std::vector<std::string>{"real@4"}));
    Time::setTimeScale(1);
    Engine::runFrames(3, dt);
    EXPECT_EQ(w->log, (std::vector<std::string>{"real@4", "game@9"}));
}

TEST_F(EngineTest, NestedRoutinesConditionsAndRoutineWaits) {
    auto* w = GameObject::create("W")->addComponent<Waiter>();
    Engine::frame(dt);
    w->startCoroutine(w->nested());
    EXPECT_EQ(w->log, (std::vector<std::string>{"outer-begin"}));  // runs at once up to its first wait
    Engine::frame(dt);
    // The inner routine resumes in frame 2, and the outer one continues in that same frame without
    // losing another to the hand-over.
    EXPECT_EQ(w->log.back(), "outer-end@2");

    w->log.clear();
    Routine r = w->startCoroutine(w->until());
    w->startCoroutine(w->waitOther(r));
    // These are frames 3 to 5, with the condition still false. The flag is then set, so the next
    // frame is number 6, the one in the expected log.
    Engine::runFrames(3, dt);
    EXPECT_TRUE(w->log.empty());
    w->flag = true;
    Engine::frame(dt);
    // The waiting routine resumes in the same frame as the routine it waited on ends.
    EXPECT_EQ(w->log, (std::vector<std::string>{"until@6", "other-done@6"}));

    // A condition that already holds does not wait at all.
    w->log.clear();
    // The flag is still true from the step above, so the entry must be there as soon as
    // startCoroutine returns, with no frame run.
    w->startCoroutine(w->until());
    EXPECT_EQ(w->log.size(), 1u);

    w->log.clear();
    int rendered = 0;
    // The hook stores the log's size plus one: 1 means it ran while the log was empty, 2 would
    // mean that the routine had resumed before rendering, and 0 that the hook was not called.
    Engine::setRenderHook([&] { rendered = static_cast<int>(w->log.size()) + 1; });
    w->startCoroutine(w->endOfFrame());
    Engine::frame(dt);
    EXPECT_EQ(rendered, 1);  // end-of-frame resumptions come after rendering
    EXPECT_EQ(w->log, (std::vector<std::string>{"eof"}));
    // The hook holds references to variables of this test, so it must be removed before they go
    // out of scope.
    Engine::setRenderHook(nullptr);
}

TEST_F(EngineTest, RoutinesStopWithTheirObject) {
    auto* go = GameObject::create("W");
    auto* w = go->addComponent<Waiter>();
    Engine::frame(dt);
    Routine r = w->startCoroutine(w->gameWait());
    // Deactivating ends the routine inside the call. Activating the object again does not bring it
    // back, which is why a new routine is started for the second half.
    go->setActive(false);
    EXPECT_TRUE(r.done());
    go->setActive(true);
    Routine r2 = w->startCoroutine(w->gameWait());
    // Destruction waits for the end of the frame, so the routine is checked after one has run. The
    // scheduler must then hold nothing, so no stopped routine stays behind.
    GameObject::destroy(go);
    Engine::frame(dt);
    EXPECT_TRUE(r2.done());
    EXPECT_EQ(Scheduler::activeCount(), 0u);

    // A copy of an object whose component runs a routine: the copy's own
    // routine stops with the copy, the original's goes on.
    auto* src = GameObject::create("S");
    auto* ws = src->addComponent<Waiter>();
    Engine::frame(dt);
    Routine original = ws->startCoroutine(ws->gameWait());
    // This copies a live object while its component runs a routine. Copy and original must each
    // own their routines, or switching one off would stop or spare the wrong one.
    auto* wc = GameObject::instantiate(*src)->getComponent<Waiter>();
    ASSERT_NE(wc, nullptr);
    Routine copied = wc->startCoroutine(wc->gameWait());
    wc->go().setActive(false);
    EXPECT_TRUE(copied.done());
    EXPECT_FALSE(original.done());
    src->setActive(false);
    EXPECT_TRUE(original.done());
}

// A listener that subscribes while it is enabled, as the game's components do.
class Listener : public ComponentOf<Listener> {
public:
    std::string id = "l";
    // A plain pointer that does not keep the event alive. While it is null, onEnable skips the
    // subscription, which lets a test enable a listener that is not subscribed.
    Event<int>* event = nullptr;
    std::function<void()> onHear;  // runs first when it hears
    void onEnable() override {
        if (event) event->subscribe(this, &Listener::hear);
    }
    void hear(int v) {
        if (onHear) onHear();
        g_calls.push_back(id + ":" + std::to_string(v));
    }
};

TEST_F(EngineTest, EventListenersGoWithTheirComponentsEnableAndLife) {
    Event<int> ev;
    // The object is switched off before the component is added. On an active object onEnable would
    // run inside addComponent, before id and event are set, and the listener would not subscribe.
    auto make = [&](const std::string& id) {
        GameObject* g = GameObject::create(id);
        g->setActive(false);
        auto* l = g->addComponent<Listener>();
        l->id = id;
        l->event = &ev;
        g->setActive(true);  // enabled: it subscribes
        return l;
    };
    Listener* a = make("a");
    Listener* b = make("b");
    Listener* c = make("c");
    // A subscription made while its component is disabled would never be
    // called: it is reported and dropped.
    GameObject* off = GameObject::create("off");
    // Its event pointer stays null, so neither this enabling nor the later one subscribes it. The
    // explicit subscribe below is the one that could, and the missing "l:1" after raise(1) shows
    // that it was dropped.
    auto* late = off->addComponent<Listener>();
    off->setActive(false);
    {
        LogCapture log;
        ev.subscribe(late, &Listener::hear);
        EXPECT_TRUE(log.contains("subscribed to an event while disabled"));
    }
    off->setActive(true);
    g_calls.clear();
    ev.raise(1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "b:1", "c:1"}));

    // A listener switched off by an earlier one of the same raise is skipped;
    // switched on again it hears the next raise, last.
    g_calls.clear();
    // This runs while raise is going through its listeners, before b's turn, so the list must
    // stand a listener leaving in the middle of a raise.
    a->onHear = [b] { b->go().setActive(false); };
    ev.raise(2);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:2", "c:2"}));
    a->onHear = nullptr;
    // Switching b on runs onEnable, which subscribes it afresh. It lost its old place when it was
    // switched off, hence the order a, c, b.
    b->go().setActive(true);
    g_calls.clear();
    ev.raise(3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:3", "c:3", "b:3"}));

    // A destroyed listener is gone with its object; nothing to remove by hand.
    GameObject::destroy(c->gameObject());
    Engine::frame(dt);
    g_calls.clear();
    ev.raise(4);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a:4", "b:4"}));
    EXPECT_EQ(ev.count(), 2u);
}

TEST_F(EngineTest, AnEventThatIsNeverRaisedKeepsNoGoneListeners) {
    // As a long-lived event sees the listeners of scene after scene: each
    // subscribes when enabled, then is destroyed or switched off.
    Event<int> ev;
    // Odd passes destroy the listener and even ones switch it off. As the event is not raised,
    // stale entries must be cleared by something other than a raise, or 200 of them would pile up.
    for (int i = 0; i < 200; ++i) {
        GameObject* g = GameObject::create("listener");
        g->setActive(false);
        auto* l = g->addComponent<Listener>();
        l->event = &ev;
        g->setActive(true);
        if (i % 2)
            GameObject::destroy(g);
        else
            g->setActive(false);
        Engine::frame(dt);
    }
    // One stored entry is tolerated here, but count must be 0 because no listener is left to hear
    // a raise.
    EXPECT_LE(ev.held(), 1u);
    EXPECT_EQ(ev.count(), 0u);
}

TEST(PictureTest, APictureThatDrawsAloneIsDrawnAheadOnAnotherThreadAndItsFirstReadWaitsForIt) {
    std::thread::id aloneOn, otherOn;
    // The last argument marks this picture as one that draws alone, so drawAhead may run its
    // function on another thread. The second picture lacks the mark and is drawn by whichever
    // thread reads it first.
    auto alone = eng::Picture::deferred(
        "alone",
        [&aloneOn] {
            aloneOn = std::this_thread::get_id();
            return eng::Picture(3, 2, eng::Rgba{1, 2, 3, 255});
        },
        true);
    auto other = eng::Picture::deferred("other", [&otherOn] {
        otherOn = std::this_thread::get_id();
        return eng::Picture(4, 4);
    });
    alone->drawAhead();
    other->drawAhead();  // not one that draws alone: left to its first read
    // A picture counts as pending until its first read, even if the other thread has already
    // finished drawing it.
    EXPECT_TRUE(alone->pending());
    EXPECT_TRUE(other->pending());
    // This read waits for the drawing to finish. It has to come before aloneOn is examined,
    // because the drawing thread writes that variable.
    EXPECT_EQ(alone->width(), 3);
    EXPECT_EQ(alone->at(2, 1), (eng::Rgba{1, 2, 3, 255}));
    EXPECT_FALSE(alone->pending());
    EXPECT_NE(aloneOn, std::this_thread::get_id());
    EXPECT_EQ(other->width(), 4);
    EXPECT_EQ(otherOn, std::this_thread::get_id());
}

TEST_F(EngineTest, AButtonsListenerFollowsItsTargetIntoACopyOfTheTemplate) {
    auto tmpl = GameObject::createTemplate("Row");
    auto* target = tmpl->addComponent<Recorder>();
    target->id = "template";
    auto* button = tmpl->addComponent<Button>();
    // The callback receives its target as an argument instead of capturing the pointer. The copied
    // button can then pass the copy's own recorder; a captured pointer would still lead to the
    // template's.
    button->onClick.addListener(target, std::function<void(Recorder*)>([](Recorder* r) { g_calls.push_back(r->id); }));
    GameObject* copy = GameObject::instantiate(*tmpl);
    copy->getComponent<Recorder>()->id = "copy";
    g_calls.clear();
    ASSERT_TRUE(copy->getComponent<Button>()->press());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"copy"}));
}

TEST_F(EngineTest, AClaimedBackKeyGoesToTheLatestLivingClaimAndNobodyElse) {
    GameObject* a = GameObject::create("A");
    GameObject* b = GameObject::create("B");
    Recorder* ra = a->addComponent<Recorder>();
    Recorder* rb = b->addComponent<Recorder>();
    int toA = 0, toB = 0;
    bool seen = false;
    // The key press is queued and takes effect in the next frame, so its result is read after that
    // frame. Both ways of asking for the key are joined, and a claimed press must be hidden from
    // both.
    auto press = [&] {
        Input::pushBackKey(true);
        Engine::frame(dt);
        seen = Input::GetBackKeyDown() || Input::GetKeyDown(Input::KeyEscape);
    };

    press();
    EXPECT_TRUE(seen) << "no claim: everyone sees the press";

    Input::claimBackKey(ra, [&] { ++toA; });
    Input::claimBackKey(rb, [&] { ++toB; });
    press();
    EXPECT_EQ(toB, 1) << "the latest claim takes it";
    EXPECT_EQ(toA, 0);
    EXPECT_FALSE(seen) << "and nobody else sees it";

    // The new claim also becomes the latest, ahead of rb's. Adding 10 tells it from the old
    // callback: 10 means that the new one alone ran, while 11 would mean both had.
    Input::claimBackKey(ra, [&] { toA += 10; });  // a new claim by the same owner replaces its first
    press();
    EXPECT_EQ(toA, 10);

    // One claim ends by being released and the other by its owner's destruction, so the press
    // below meets no claim and is visible to everyone again.
    Input::releaseBackKey(ra);
    GameObject::destroy(b);
    Engine::frame(dt);
    press();
    EXPECT_EQ(toB, 1) << "a claim whose owner is gone takes nothing";
    EXPECT_EQ(toA, 10);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(Input::backKeyClaimed(rb));
}

TEST_F(EngineTest, AClaimThatDeclinesPassesThePressOnAndATakenPressIsNotReleasedToAnyone) {
    GameObject* a = GameObject::create("A");
    GameObject* b = GameObject::create("B");
    Recorder* ra = a->addComponent<Recorder>();
    Recorder* rb = b->addComponent<Recorder>();
    int toA = 0;
    bool take = false;
    Input::claimBackKey(ra, [&] { ++toA; });
    // This kind of claim decides at the press: returning true takes it, and returning false offers
    // it to the claim made before.
    Input::claimBackKeyIf(rb, [&] { return take; });
    struct Seen {
        bool down, up;
    };
    // Runs one frame for one key event and reports what that frame sees, so a press and its
    // release are examined in separate frames.
    auto key = [&](bool down) {
        Input::pushBackKey(down);
        Engine::frame(dt);
        return Seen{Input::GetBackKeyDown(), Input::GetBackKeyUp()};
    };

    EXPECT_FALSE(key(true).down);
    EXPECT_EQ(toA, 1) << "declined by the latest claim, taken by the one before";
    EXPECT_FALSE(key(false).up) << "the release of a taken press is nobody's";

    Input::releaseBackKey(ra);
    EXPECT_TRUE(key(true).down) << "declined by every claim: the frame sees it";
    EXPECT_TRUE(key(false).up);

    // Taking a press also hides the release that belongs to it, but just that one. The second
    // release below has no taken press behind it and is visible again.
    take = true;
    EXPECT_FALSE(key(true).down);
    EXPECT_FALSE(key(false).up);
    EXPECT_TRUE(key(false).up) << "only the one release";

    // The quit key asks the back key's question past every claim.
    Input::pushKey(Input::KeyQuit, true);
    Engine::frame(dt);
    EXPECT_TRUE(Input::GetBackKeyDown());
    EXPECT_TRUE(Input::GetKeyDown(Input::KeyQuit));
    Input::pushKey(Input::KeyQuit, false);
    Engine::frame(dt);
    EXPECT_TRUE(Input::GetBackKeyUp());
}

// ---- pointer dispatch

class DragProbe : public ComponentOf<DragProbe>, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    // Like a dragged card: transparent to hits while it is dragged.
    void OnBeginDrag(PointerEventData&) override {
        g_calls.push_back("begin");
        // Needs an Image on the same object. Nothing turns this back on, so after its first drag
        // the card takes no further hits.
        go().getComponent<Image>()->raycastTarget = false;
    }
    void OnDrag(PointerEventData&) override { g_calls.push_back("drag"); }
    void OnEndDrag(PointerEventData&) override { g_calls.push_back("end"); }
};
class DropProbe : public ComponentOf<DropProbe>, public IDropHandler {
public:
    // The event names the dragged object, not the one dropped on, so a drop of Card is logged as
    // "drop:Card" by the zone.
    void OnDrop(PointerEventData& e) override { g_calls.push_back("drop:" + e.pointerDrag->name); }
};

TEST_F(EngineTest, ClicksDragsAndDropsReachTheRightObjects) {
    auto* zone = GameObject::create("Zone");
    zone->addComponent<Image>();
    zone->addComponent<DropProbe>();
    zone->localPosition = {300, 0, 0};
    zone->size = {200, 200};

    auto* card = GameObject::create("Card");
    card->size = {80, 120};
    card->addComponent<Image>();
    card->addComponent<DragProbe>();
    int clicks = 0;
    auto* button = card->addComponent<Button>();
    button->onClick.addListener([&] { ++clicks; });
    Engine::frame(dt);

    // Press and release are queued together and handled in one frame, in the order pushed, and
    // must still count as a click.
    Input::pushPointer(PointerAction::Down, {0, 0});
    Input::pushPointer(PointerAction::Up, {0, 0});
    Engine::frame(dt);
    EXPECT_EQ(clicks, 1);

    button->interactable = false;
    Input::pushPointer(PointerAction::Down, {0, 0});
    Input::pushPointer(PointerAction::Up, {0, 0});
    Engine::frame(dt);
    EXPECT_EQ(clicks, 1);

    // The first move both begins the drag and counts as its first step, so two moves give one
    // begin and two drags. On release the drop target is told before the dragged object, so drop
    // precedes end.
    Input::pushPointer(PointerAction::Down, {0, 0});
    Input::pushPointer(PointerAction::Move, {50, 0});
    Input::pushPointer(PointerAction::Move, {300, 0});
    Input::pushPointer(PointerAction::Up, {300, 0});
    Engine::frame(dt);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"begin", "drag", "drag", "drop:Card", "end"}));

    // A CanvasGroup that does not block raycasts hides its subtree from hits.
    auto* cg = zone->addComponent<CanvasGroup>();
    cg->blocksRaycasts = false;
    // The point is the zone's own position and no other object lies there, so with the zone hidden
    // from hits nothing is found.
    EXPECT_EQ(Input::raycast({300, 0}), nullptr);
}

TEST_F(EngineTest, HorizontalLayoutPlacesActiveChildrenAndFitsWidth) {
    auto* row = GameObject::create("Row");
    auto* layout = row->addComponent<HorizontalLayout>();
    // A negative spacing makes neighbours overlap. With the middle child off, two remain, and the
    // row is 100 + 100 - 20 = 180 wide. It spans -90 to 90, so the centres lie at -90 + 50 = -40
    // and 80 further on, at 40.
    layout->spacing = -20;
    layout->fitWidth = true;
    for (int i = 0; i < 3; ++i) GameObject::create("c" + std::to_string(i), row)->size = {100, 140};
    row->child(1)->setActive(false);
    layout->rebuild();
    EXPECT_FLOAT_EQ(row->size.x, 180);
    EXPECT_FLOAT_EQ(row->child(0)->localPosition.x, -40);
    EXPECT_FLOAT_EQ(row->child(2)->localPosition.x, 40);
}

// Overrides no callback, so it can show that a component with nothing to run leaves the update
// order alone.
class Builder : public ComponentOf<Builder> {};

TEST_F(EngineTest, ActiveInHierarchyFollowsParentsThroughMovesCopiesAndDestruction) {
    auto* on = GameObject::create("On");
    auto* off = GameObject::create("Off");
    off->setActive(false);
    auto* child = GameObject::create("Child", on);
    auto* grand = GameObject::create("Grand", child);
    auto* hidden = GameObject::create("Hidden", child);
    hidden->setActive(false);
    EXPECT_TRUE(grand->activeInHierarchy());
    EXPECT_FALSE(hidden->activeInHierarchy());

    // The move changes the state of the whole subtree although none of its own flags changed: an
    // object is active in the hierarchy only if it and its ancestors are all switched on.
    child->setParent(off);  // under an inactive parent
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(grand->activeInHierarchy());
    off->setActive(true);  // the parent comes on: all but the one off by itself
    EXPECT_TRUE(grand->activeInHierarchy());
    EXPECT_FALSE(hidden->activeInHierarchy());
    hidden->setActive(true);
    EXPECT_TRUE(hidden->activeInHierarchy());

    // A copy made under an inactive parent, and one of a template that has an
    // inactive part.
    off->setActive(false);
    GameObject* copy = GameObject::instantiate(*child, off);
    EXPECT_FALSE(copy->child(0)->activeInHierarchy());
    auto tmpl = GameObject::createTemplate("T");
    GameObject::create("Part", tmpl.get())->setActive(false);
    // Sub's own flag is on and only Part's is off. Switching on the copied Part is therefore
    // enough to make Sub active as well.
    GameObject::create("Sub", tmpl->child(0));
    GameObject* t = GameObject::instantiate(*tmpl, on);
    EXPECT_TRUE(t->activeInHierarchy());
    EXPECT_FALSE(t->child(0)->activeInHierarchy());
    EXPECT_FALSE(t->child(0)->child(0)->activeInHierarchy());
    t->child(0)->setActive(true);
    EXPECT_TRUE(t->child(0)->child(0)->activeInHierarchy());

    // Components read the same flag.
    auto* r = grand->addComponent<Recorder>();
    EXPECT_FALSE(r->isActiveAndEnabled());
    // The recorder sits on Grand, two levels below the object being switched, and its state
    // follows at once without a frame.
    off->setActive(true);
    EXPECT_TRUE(r->isActiveAndEnabled());
    child->setParent(nullptr);
    EXPECT_TRUE(r->isActiveAndEnabled());
}

TEST_F(EngineTest, UpdatesRunInTreeOrderAsTheTreeChangesBetweenFrames) {
    auto* a = GameObject::create("A");
    auto* b = GameObject::create("B");
    a->addComponent<Recorder>()->id = "a";
    b->addComponent<Recorder>()->id = "b";
    auto* a1 = GameObject::create("A1", a);
    a1->addComponent<Recorder>()->id = "a1";
    a->addComponent<Builder>();  // no update of its own
    Engine::frame(dt);
    g_calls.clear();
    Engine::frame(dt);
    // Updates go depth first with the parent before its children, so A1 runs ahead of the second
    // root.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.update", "a1.update", "b.update"}));

    // Roots by sort order, children by sibling order, new components from
    // the frame after their start.
    b->sortOrder = -1;
    auto* a2 = GameObject::create("A2", a);
    a2->addComponent<Recorder>()->id = "a2";
    a2->setAsFirstSibling();
    g_calls.clear();
    Engine::frame(dt);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a2.start", "b.update", "a.update", "a2.update", "a1.update"}));

    a1->setActive(false);
    // A2 now runs after its new parent B. A1 is inactive, so A is left with no child that updates.
    a2->setParent(b);
    g_calls.clear();
    Engine::frame(dt);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.update", "a2.update", "a.update"}));

    // An object whose work lies deeper down moves it along; objects with
    // nothing to run change nothing.
    auto* holder = GameObject::create("Holder", b);
    GameObject::create("Deep", holder)->addComponent<Recorder>()->id = "deep";
    // Lets the new recorder start here, so that its start does not appear in the list checked
    // after the move.
    Engine::frame(dt);
    holder->setAsFirstSibling();
    GameObject::create("Plain", b)->setAsFirstSibling();
    g_calls.clear();
    Engine::frame(dt);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.update", "deep.update", "a2.update", "a.update"}));
    // The holder has no component of its own, yet moving it must carry Deep's update along. Under
    // A it comes after A itself, and the inactive A1 adds nothing.
    holder->setParent(a);
    g_calls.clear();
    Engine::frame(dt);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.update", "a2.update", "a.update", "deep.update"}));
}

class Switcher : public ComponentOf<Switcher> {
public:
    Ref<GameObject> toggle;
    // Flips its target once a frame. The handle is looked up anew each time, so an unset or
    // destroyed target is passed over.
    void update() override {
        if (GameObject* g = toggle.get()) g->setActive(!g->activeSelf());
    }
};

TEST_F(EngineTest, AnObjectSwitchedDuringTheUpdatesWaitsForTheNextFrame) {
    // Off during the pass: skipped at once. On during the pass: it was not
    // active when the pass began, so its update comes in the next frame.
    auto* sw = GameObject::create("Switch");
    auto* target = GameObject::create("Target");
    target->addComponent<Recorder>()->id = "t";
    Engine::frame(dt);  // t starts
    // Switch was created before Target, so its update comes first in the pass. The component is
    // added after a frame has passed so that the target has already started and its start stays
    // out of the log.
    sw->addComponent<Switcher>()->toggle = target;
    g_calls.clear();
    Engine::frame(dt);  // the switch starts and turns it off before its turn
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t.disable"}));
    g_calls.clear();
    Engine::frame(dt);  // on before its turn, but not at the pass's start
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t.enable"}));
}

TEST_F(EngineTest, SceneLoadReplacesRootsButKeepsKeptObjects) {
    SceneManager::registerScene("One", [] { GameObject::create("FromOne")->addComponent<Recorder>()->id = "one"; });
    SceneManager::registerScene("Two", [] { GameObject::create("FromTwo"); });
    std::vector<std::string> loaded;
    auto* listener = GameObject::create("Listener")->addComponent<Recorder>();
    // The subscription lives with its component, so the listener must survive the scene changes to
    // record both loads.
    SceneManager::dontDestroyOnLoad(listener->gameObject());
    Engine::frame(dt);  // enabled
    SceneManager::sceneLoaded().subscribe(listener, [&](const std::string& n) { loaded.push_back(n); });
    // This form loads at once, while loadScene below waits for the end of the frame. That is why
    // FromOne can still be found right after the second request.
    SceneManager::loadSceneNow("One");
    // Created after scene One was loaded, so without being marked as kept it would go with that
    // scene's other roots.
    auto* keeper = GameObject::create("Keeper");
    SceneManager::dontDestroyOnLoad(keeper);
    SceneManager::loadScene("Two");
    EXPECT_NE(GameObject::find("FromOne"), nullptr);  // carried out at the end of the frame
    Engine::frame(dt);
    EXPECT_EQ(GameObject::find("FromOne"), nullptr);
    EXPECT_NE(GameObject::find("FromTwo"), nullptr);
    EXPECT_NE(GameObject::find("Keeper"), nullptr);
    EXPECT_EQ(SceneManager::activeSceneName(), "Two");
    EXPECT_EQ(loaded, (std::vector<std::string>{"One", "Two"}));

    LogCapture log;
    // An unregistered name is reported in the log, and the current scene stays the active one.
    SceneManager::loadSceneNow("Nowhere");
    EXPECT_TRUE(log.contains("Nowhere"));
    EXPECT_EQ(SceneManager::activeSceneName(), "Two");
}

}  // namespace
