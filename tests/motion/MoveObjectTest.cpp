/*
 * Checks the move, turn and scale routines of MoveObject step by step, with frame times chosen so
 * that positions can be worked out by hand. A test runs one frame to set the frame time, starts a
 * routine on a Runner and then compares the object after each further frame. Starting a routine
 * takes its first step at once, and a move or turn reports done one resumption after its last
 * step, so a two-step move needs two more frames. Other tests cover pausing, objects destroyed on
 * the way, routines that wait for a motion, and the single shared instance.
 */
#include "motion/MoveObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Coroutine.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Time.h"

using eng::Engine;
using eng::GameObject;
using eng::Quat;
using eng::Vec3;
using MoveType = MoveObject::MoveType;

namespace {

// Hosts the routines a test runs, the way a card or a seat would.
class Runner : public eng::ComponentOf<Runner> {};

// The easing expected of translations: 0 and 1 stay put, 0.25 gives 0.15625, 0.5 gives 0.5 and
// 0.75 gives 0.84375. The clamp holds a step that overshoots at the end position.
float smooth(float t) {
    t = eng::clamp01(t);
    return 3.f * t * t - 2.f * t * t * t;
}

Vec3 lerp(Vec3 a, Vec3 b, float s) { return a + (b - a) * s; }

void expectNear(Vec3 actual, Vec3 expected, float eps, const std::string& where) {
    EXPECT_NEAR(actual.x, expected.x, eps) << where;
    EXPECT_NEAR(actual.y, expected.y, eps) << where;
    EXPECT_NEAR(actual.z, expected.z, eps) << where;
}

// Gives each test a fresh engine with one MoveObject, a host for routines and a card to move. The
// MoveObject has to exist before a test body runs, because several helpers reach it through
// MoveObject::instance rather than through the fixture.
class MoveObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::reset();
        mover = GameObject::create("MoveObject")->addComponent<MoveObject>();
        runner = GameObject::create("Runner")->addComponent<Runner>();
        card = GameObject::create("Card");
    }
    void TearDown() override { Engine::reset(); }

    // The routine runs up to its first suspension inside this call, so the first step is already
    // visible when it returns. The returned handle tells whether it has finished.
    eng::Routine run(eng::Co co) { return runner->startCoroutine(std::move(co)); }

    // Plain pointers to objects the engine holds. Once a test destroys one and the frame has
    // ended, the pointer must not be used, so a test that needs the object later takes its ref()
    // beforehand.
    MoveObject* mover = nullptr;
    Runner* runner = nullptr;
    GameObject* card = nullptr;
};

// ---- timing of a translation ----

enum class Kind { TranslateTo2, DealerCard };

// Lets one test body cover both translations. The meaning of value depends on type: seconds for
// MoveType::Time, units per second for MoveType::Speed.
eng::Co moveWith(Kind kind, GameObject* obj, Vec3 end, float value, MoveType type) {
    if (kind == Kind::TranslateTo2) return MoveObject::instance->TranslateTo2(obj->ref(), end, value, type);
    return MoveObject::instance->TranslateDealerCardTo(obj->ref(), end, value, type);
}

class TranslationTiming : public MoveObjectTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(TranslationTiming, QuarterSecondMoveInEighthSecondFramesIsHalfwayThenAtTheEndThenDone) {
    const Vec3 start{10, 20, 0}, end{110, -20, 0};
    card->setPosition(start);
    // The first step uses the frame time of the latest frame, so this frame has to come before the
    // start. With 0.125 s of a 0.25 s move, each step advances t by 0.5.
    Engine::frame(0.125);  // the move starts between frames, with a frame time of 0.125 s

    auto r = run(moveWith(GetParam(), card, end, 0.25f, MoveType::Time));
    EXPECT_EQ(card->position(), lerp(start, end, 0.5f)) << "first run: smoothstep(0.5) = 0.5";
    EXPECT_FALSE(r.done());

    Engine::frame(0.125);
    EXPECT_EQ(card->position(), end) << "the last step lands exactly on the end";
    EXPECT_FALSE(r.done()) << "finishes only on the resumption after the last step";

    Engine::frame(0.125);
    EXPECT_TRUE(r.done());
    EXPECT_EQ(card->position(), end);
}

TEST_P(TranslationTiming, SpeedMoveCoversItsPathAtTheGivenSpeedWithEasing) {
    // 50 units at 100 units/s: half a second, a quarter of the path's time per 0.125 s frame.
    const Vec3 start{0, 0, 0}, end{30, 40, 0};
    // The path from (0, 0) to (30, 40) is 50 units long. After the first step t is 0.25, eased to
    // 0.15625, which puts the card at (4.6875, 6.25).
    card->setPosition(start);
    Engine::frame(0.125);
    auto r = run(moveWith(GetParam(), card, end, 100.f, MoveType::Speed));
    // The check comes before the frame, since run() has already taken step 1. The frame after the
    // fourth check has nothing left to move and finishes the routine.
    for (int step = 1; step <= 4; ++step) {
        expectNear(card->position(), lerp(start, end, smooth(0.25f * step)), 1e-4f, "step " + std::to_string(step));
        EXPECT_FALSE(r.done()) << "step " << step;
        Engine::frame(0.125);
    }
    EXPECT_TRUE(r.done());
    EXPECT_EQ(card->position(), end);
}

TEST_P(TranslationTiming, SpeedMoveOntoItsOwnPositionArrivesOnTheFirstStep) {
    // Paused too: no game time times an unbounded rate must not make NaN.
    for (float timeScale : {1.f, 0.f}) {
        // Start and end are the same, so the path length is 0 and speed divided by length has no
        // finite value. The move must still arrive on its first step, whatever the time scale.
        const Vec3 here{-75, 12.5f, 0};
        card->setPosition(here);
        Engine::frame(0.125);
        eng::Time::setTimeScale(timeScale);
        auto r = run(moveWith(GetParam(), card, here, 300.f, MoveType::Speed));
        const Vec3 p = card->position();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "time scale " << timeScale;
        EXPECT_EQ(p, here);
        Engine::frame(0.125);
        EXPECT_TRUE(r.done()) << "time scale " << timeScale;
        EXPECT_EQ(card->position(), here);
        eng::Time::setTimeScale(1.f);
    }
}

TEST_P(TranslationTiming, MovesThatCannotBePacedCompleteAtOnceInsteadOfHanging) {
    struct Case {
        float value;
        MoveType type;
        float timeScale;
    };
    // None of these gives a usable rate: zero speed would never advance t, and a zero duration
    // cannot be divided by. NaN needs its own row because comparisons such as value <= 0 are false
    // for it.
    const Case cases[] = {
        {0.f, MoveType::Time, 1.f},     // zero duration
        {-1.f, MoveType::Time, 1.f},    // negative duration
        {0.f, MoveType::Speed, 1.f},    // zero speed
        {0.f, MoveType::Speed, 0.f},    // zero speed while paused
        {NAN, MoveType::Time, 1.f},
    };
    const Vec3 end{200, 100, 0};
    for (const Case& c : cases) {
        card->setPosition({0, 0, 0});
        Engine::frame(0.125);
        eng::Time::setTimeScale(c.timeScale);
        auto r = run(moveWith(GetParam(), card, end, c.value, c.type));
        EXPECT_EQ(card->position(), end) << "value " << c.value;
        Engine::frame(0.125);
        EXPECT_TRUE(r.done()) << "value " << c.value;
        // Put back before the next case, whose opening frame should again run at normal speed.
        eng::Time::setTimeScale(1.f);
    }
}

// The name generator makes a failure show which translation broke instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Pacings, TranslationTiming, ::testing::Values(Kind::TranslateTo2, Kind::DealerCard),
                         [](const auto& info) {
                             return std::string(info.param == Kind::TranslateTo2 ? "TranslateTo2" : "DealerCard");
                         });

TEST_F(MoveObjectTest, StartPositionIsReadWhenTheRoutineFirstRunsNotWhenItIsMade) {
    card->setPosition({0, 0, 0});
    Engine::frame(0.125);
    // Making the coroutine runs none of its body. Had the start been read here, the halfway point
    // would be 50; read at the first run it is 50 + (100 - 50) / 2 = 75.
    eng::Co co = mover->TranslateTo2(card->ref(), {100, 0, 0}, 0.25f, MoveType::Time);
    card->setPosition({50, 0, 0});  // moved before the routine is started
    run(std::move(co));
    EXPECT_EQ(card->position(), Vec3(75, 0, 0));
}

TEST_F(MoveObjectTest, TranslationWorksInWorldSpaceUnderATransformedParent) {
    GameObject* parent = GameObject::create("Hand");
    parent->localPosition = {200, -100, 0};
    parent->localScale = {0.5f, 0.5f, 1};
    card->setParent(parent, false);
    card->localPosition = {40, 40, 0};
    // The parent's offset and half scale put the card at (200 + 20, -100 + 20) = (220, -80) in the
    // world, so halfway is (-40, 85). Treating the end as a local position would miss both checks,
    // and the conversion between spaces is why they allow a small tolerance.
    const Vec3 start = card->position();
    const Vec3 end{-300, 250, 0};
    Engine::frame(0.125);
    auto r = run(mover->TranslateTo2(card->ref(), end, 0.25f, MoveType::Time));
    expectNear(card->position(), lerp(start, end, 0.5f), 1e-3f, "halfway");
    Engine::runFrames(2, 0.125);
    EXPECT_TRUE(r.done());
    expectNear(card->position(), end, 1e-3f, "end");
}

TEST_F(MoveObjectTest, EndOfFramePacingStepsTwiceInTheFrameItIsStartedFromAnUpdate) {
    // Started inside a frame's update, the first end-of-frame resumption comes
    // in the same frame; the update-paced move waits for the next frame.
    class Starter : public eng::ComponentOf<Starter> {
    public:
        GameObject* obj = nullptr;
        bool dealer = false;
        eng::Routine r;
        bool fired = false;
        // Starts the move from inside a frame's update, which the fixture's run() cannot do, and
        // fired keeps later frames from starting it again.
        void update() override {
            if (fired) return;
            fired = true;
            auto co = dealer ? MoveObject::instance->TranslateDealerCardTo(obj->ref(), {100, 0, 0}, 0.25f,
                                                                           MoveType::Time)
                             : MoveObject::instance->TranslateTo2(obj->ref(), {100, 0, 0}, 0.25f, MoveType::Time);
            r = startCoroutine(std::move(co));
        }
    };
    GameObject* other = GameObject::create("Other");
    auto* a = GameObject::create("A")->addComponent<Starter>();
    a->obj = card;
    auto* b = GameObject::create("B")->addComponent<Starter>();
    b->obj = other;
    b->dealer = true;
    Engine::frame(0.125);  // start(), then the update that starts the moves
    // Both moves step by half. The card gets one step in the update and a second at the end of
    // that same frame, so it is already at 100, while the other object has had just the first and
    // stands at 50. The card's routine therefore also finishes one frame earlier.
    EXPECT_EQ(card->position(), Vec3(100, 0, 0));
    EXPECT_EQ(other->position(), Vec3(50, 0, 0));
    Engine::frame(0.125);
    EXPECT_TRUE(a->r.done());
    EXPECT_FALSE(b->r.done());
    EXPECT_EQ(other->position(), Vec3(100, 0, 0));
    Engine::frame(0.125);
    EXPECT_TRUE(b->r.done());
}

// ---- pausing ----

TEST_F(MoveObjectTest, TimeScaleZeroFreezesTranslationTurnAndScale) {
    GameObject* flipped = GameObject::create("Flipped");
    GameObject* grown = GameObject::create("Grown");
    GameObject* dealt = GameObject::create("Dealt");
    Engine::frame(0.1);
    auto move = run(mover->TranslateTo2(card->ref(), {100, 0, 0}, 0.5f, MoveType::Time));
    auto deal = run(mover->TranslateDealerCardTo(dealt->ref(), {0, 100, 0}, 0.5f, MoveType::Time));
    auto turn = run(mover->Rotation(flipped->ref(), {0, 180, 0}, 0.5f));
    mover->RunScaleAnimation(grown->ref(), {2, 2, 2}, 0.5f, 0.f);
    Engine::frame(0.1);

    eng::Time::setTimeScale(0.f);
    Engine::frame(0.1);  // the step taken in this frame already sees no game time
    // Taken after two steps of 0.1 s in a 0.5 s move, so t is 0.4 and the card is near x = 35.2.
    // With no game time passing, the later comparisons can be exact.
    const Vec3 p = card->position(), d = dealt->position(), s = grown->localScale;
    const Quat q = flipped->rotation();
    Engine::runFrames(30, 0.1);
    EXPECT_EQ(card->position(), p);
    EXPECT_EQ(dealt->position(), d);
    EXPECT_EQ(grown->localScale, s);
    EXPECT_EQ(flipped->rotation().w, q.w);
    EXPECT_EQ(flipped->rotation().y, q.y);
    EXPECT_FALSE(move.done());
    EXPECT_FALSE(deal.done());
    EXPECT_FALSE(turn.done());
    // Guards the test itself: a move that had already arrived would look frozen too.
    EXPECT_NE(p, Vec3(100, 0, 0));

    eng::Time::setTimeScale(1.f);
    // Three steps of 0.1 s remain and one more resumption finishes the routines; the other two
    // frames are slack for rounding.
    Engine::runFrames(6, 0.1);
    EXPECT_TRUE(move.done());
    EXPECT_TRUE(deal.done());
    EXPECT_TRUE(turn.done());
    EXPECT_EQ(card->position(), Vec3(100, 0, 0));
    EXPECT_EQ(dealt->position(), Vec3(0, 100, 0));
    EXPECT_EQ(grown->localScale, Vec3(2, 2, 2));
    EXPECT_TRUE(flipped->rotation().approx(Quat::euler({0, 180, 0})));
}

TEST_F(MoveObjectTest, ScaleDelayRunsOnGameTime) {
    Engine::frame(0.1);
    mover->RunScaleAnimation(card->ref(), {3, 3, 3}, 0.1f, 0.3f);
    eng::Time::setTimeScale(0.f);
    // Two seconds of real time pass, far more than the 0.3 s delay, yet the scale must not begin
    // to change.
    Engine::runFrames(20, 0.1);
    EXPECT_EQ(card->localScale, Vec3(1, 1, 1));
    eng::Time::setTimeScale(1.f);
    Engine::runFrames(6, 0.1);
    EXPECT_EQ(card->localScale, Vec3(3, 3, 3));
}

// ---- turn ----

TEST_F(MoveObjectTest, FlipOfHalfATurnOverPointFourSecondsEndsAtStartTimesTheTurn) {
    // A parent and a non-trivial starting rotation, so that world space and
    // the object's own frame both matter.
    GameObject* parent = GameObject::create("Pile");
    parent->localRotation = Quat::euler({0, 0, 30});
    card->setParent(parent, false);
    card->localRotation = Quat::euler({0, 0, 60});
    // The world rotation is 30 + 60 = 90 degrees about z. The turn is multiplied on its right, so
    // it is made about the card's own y axis and not the world's.
    const Quat start = card->rotation();
    const Quat expected = start * Quat::euler({0, 180, 0});
    ASSERT_FALSE(expected.approx(Quat::euler({0, 180, 0}) * start)) << "the fixture must tell the two orders apart";

    Engine::frame(0.1);
    auto r = run(mover->Rotation(card->ref(), {0, 180, 0}, 0.4f));
    // One step of 0.1 s out of 0.4 s is exactly a quarter of the turn: rotation advances linearly,
    // where an eased move would be at 0.15625.
    EXPECT_TRUE(card->rotation().approx(Quat::slerp(start, expected, 0.25f)));
    Engine::frame(0.1);
    // Halfway the card stands edge-on: its face normal lies in the table plane.
    const Vec3 normal = card->rotation().rotate({0, 0, 1});
    EXPECT_NEAR(normal.z, 0.f, 1e-4f);
    Engine::runFrames(2, 0.1);
    EXPECT_TRUE(card->rotation().approx(expected));
    EXPECT_FALSE(r.done());
    Engine::frame(0.1);
    EXPECT_TRUE(r.done());
    EXPECT_TRUE(card->rotation().approx(expected));
    // Turned about its own vertical axis: the face now points away.
    EXPECT_NEAR(card->rotation().rotate({0, 0, 1}).z, -1.f, 1e-4f);
}

TEST_F(MoveObjectTest, TurnAppliesZThenXThenYInTheObjectsOwnFrame) {
    Engine::frame(0.1);
    // The order shows in where the x axis ends. Turning about y first would carry it onto the z
    // axis line, and the turn about z would then leave it there instead of on y.
    auto r = run(mover->Rotation(card->ref(), {0, 90, 90}, 0.1f));
    Engine::frame(0.1);
    EXPECT_TRUE(r.done());
    // z first takes the x axis onto y; the turn about y then leaves it there.
    const Vec3 x = card->rotation().rotate({1, 0, 0});
    EXPECT_NEAR(x.x, 0.f, 1e-5f);
    EXPECT_NEAR(x.y, 1.f, 1e-5f);
    EXPECT_NEAR(x.z, 0.f, 1e-5f);
}

TEST_F(MoveObjectTest, TurnWithoutDurationEndsOnItsFirstStep) {
    Engine::frame(0.1);
    // With neither a duration nor any game time, progress cannot come from elapsed time, so the
    // first step has to complete the turn by itself.
    eng::Time::setTimeScale(0.f);
    auto r = run(mover->Rotation(card->ref(), {0, 180, 0}, 0.f));
    EXPECT_TRUE(card->rotation().approx(Quat::euler({0, 180, 0})));
    Engine::frame(0.1);
    EXPECT_TRUE(r.done());
}

// ---- scale ----

TEST_F(MoveObjectTest, ScaleChangeBeginsOnTheFrameItIsRequestedAndIsLinear) {
    const float dt = 1.f / 15.f;
    Engine::frame(dt);
    card->localScale = {1, 1, 1};
    const Vec3 to{1.2f, 1.2f, 1.f};
    // The scale change starts its own routine instead of going through run(), so these tests
    // follow it by the object's scale and the scheduler's count of active routines.
    mover->RunScaleAnimation(card->ref(), to, 0.2f, 0.f);
    float remaining = 0.2f - dt;
    // The expected value is the target minus the share still to go. A step is a third of the 0.2
    // s, so x goes from 1 to about 1.0667, then 1.1333, then 1.2.
    EXPECT_NEAR(card->localScale.x, 1.2f - 0.2f * (remaining / 0.2f), 1e-5f) << "already one step in";
    EXPECT_EQ(card->localScale.z, 1.f);
    for (int i = 0; i < 2; ++i) {
        Engine::frame(dt);
        remaining -= dt;
        // After the third step remaining should be zero but may come out slightly off by rounding,
        // hence the clamp.
        EXPECT_NEAR(card->localScale.x, 1.2f - 0.2f * eng::clamp01(remaining / 0.2f), 1e-5f) << "frame " << i;
    }
    // Extra frames let the routine end, after which the scale must equal the target exactly and
    // nothing may stay scheduled.
    Engine::runFrames(2, dt);
    EXPECT_EQ(card->localScale, to);
    EXPECT_EQ(eng::Scheduler::activeCount(), 0u);
}

TEST_F(MoveObjectTest, ScaleStartsFromTheScaleHeldAfterTheDelay) {
    Engine::frame(0.1);
    mover->RunScaleAnimation(card->ref(), {2, 2, 2}, 0.2f, 0.2f);
    Engine::frame(0.1);
    EXPECT_EQ(card->localScale, Vec3(1, 1, 1));
    card->localScale = {4, 4, 4};  // changed during the delay
    Engine::frame(0.1);            // the delay is over: first step from 4 toward 2
    // Half of the 0.2 s has passed, so 4 has moved halfway toward 2. A start value kept from the
    // request would have given 1.5.
    EXPECT_NEAR(card->localScale.x, 3.f, 1e-5f);
    Engine::frame(0.1);
    EXPECT_NEAR(card->localScale.x, 2.f, 1e-5f);
    Engine::frame(0.1);
    EXPECT_EQ(card->localScale, Vec3(2, 2, 2));
}

TEST_F(MoveObjectTest, ScaleWithoutDurationSetsTheScaleAtOnce) {
    Engine::frame(0.1);
    mover->RunScaleAnimation(card->ref(), {0.5f, 0.5f, 1}, 0.f, 0.f);
    EXPECT_EQ(card->localScale, Vec3(0.5f, 0.5f, 1));
    // Without a delay or a duration the change completes inside the call and leaves no routine
    // behind.
    EXPECT_EQ(eng::Scheduler::activeCount(), 0u);
}

// ---- a missing object ----

TEST_F(MoveObjectTest, TranslateTo2OfAGoneObjectLogsEveryStepUntilItsTimeIsUp) {
    eng::LogCapture log;
    Engine::frame(0.125);
    auto r = run(mover->TranslateTo2(card->ref(), {100, 0, 0}, 0.5f, MoveType::Time));  // step 1 (t = 0.25)
    // Destruction takes effect at the end of the next frame, after step 2, so that step still
    // finds the card. Steps 3 and 4 do not and log once each, which makes the count 2; the
    // finishing resumption logs nothing.
    GameObject::destroy(card);
    Engine::frame(0.125);  // step 2 at this frame's end, then the card goes
    EXPECT_EQ(log.count(MoveObject::kMissingObjectLog), 0);
    Engine::frame(0.125);  // step 3
    Engine::frame(0.125);  // step 4, t = 1
    EXPECT_EQ(log.count(MoveObject::kMissingObjectLog), 2);
    EXPECT_FALSE(r.done()) << "keeps the timing of a live move";
    Engine::frame(0.125);
    EXPECT_TRUE(r.done());
    EXPECT_EQ(log.count(MoveObject::kMissingObjectLog), 2);
}

TEST_F(MoveObjectTest, TranslateTo2OfAnObjectGoneBeforeItStartsStillRunsItsTime) {
    // Taken while the card still exists; after the next frame the reference tests false and can
    // still be handed to the move.
    auto ref = card->ref();
    GameObject::destroy(card);
    Engine::frame(0.125);
    ASSERT_FALSE(ref);
    eng::LogCapture log;
    auto r = run(mover->TranslateTo2(ref, {100, 0, 0}, 0.5f, MoveType::Time));
    Engine::runFrames(3, 0.125);
    EXPECT_FALSE(r.done());
    // All four steps of the 0.5 s move miss the object: one inside run() and three in the frames
    // after it.
    EXPECT_EQ(log.count(MoveObject::kMissingObjectLog), 4);
    Engine::frame(0.125);
    EXPECT_TRUE(r.done());
    // Nothing but the missing-object message may have been logged during the move.
    for (const auto& line : log.lines()) EXPECT_NE(line.find(MoveObject::kMissingObjectLog), std::string::npos);
}

TEST_F(MoveObjectTest, OtherRoutinesStopWhenTheirObjectIsGone) {
    GameObject* dealt = GameObject::create("Dealt");
    GameObject* flipped = GameObject::create("Flipped");
    GameObject* grown = GameObject::create("Grown");
    Engine::frame(0.1);
    eng::LogCapture log;
    // Each motion lasts a full second, so one that ends within a few frames of 0.1 s has stopped
    // because its object went, not because its time was up.
    auto deal = run(mover->TranslateDealerCardTo(dealt->ref(), {0, 100, 0}, 1.f, MoveType::Time));
    auto turn = run(mover->Rotation(flipped->ref(), {0, 180, 0}, 1.f));
    mover->RunScaleAnimation(grown->ref(), {2, 2, 2}, 1.f, 0.f);
    Engine::frame(0.1);
    ASSERT_EQ(eng::Scheduler::activeCount(), 3u);
    GameObject::destroy(dealt);
    GameObject::destroy(flipped);
    GameObject::destroy(grown);
    Engine::frame(0.1);  // the objects go at this frame's end
    Engine::frame(0.1);
    EXPECT_TRUE(deal.done());
    EXPECT_TRUE(turn.done());
    EXPECT_EQ(eng::Scheduler::activeCount(), 0u) << "the scale change has stopped too";
    // Unlike TranslateTo2, these three end quietly and do not wait out their remaining time.
    EXPECT_EQ(log.count(MoveObject::kMissingObjectLog), 0);
}

TEST_F(MoveObjectTest, ScaleOfAnObjectGoneDuringTheDelayNeverStarts) {
    Engine::frame(0.1);
    mover->RunScaleAnimation(card->ref(), {2, 2, 2}, 0.2f, 0.3f);
    // The object goes at the end of the first frame, while the 0.3 s delay is still running, so
    // the routine must end without touching it.
    GameObject::destroy(card);
    Engine::runFrames(5, 0.1);
    EXPECT_EQ(eng::Scheduler::activeCount(), 0u);
}

// ---- callers waiting on a motion ----

eng::Co dealThenMark(GameObject* obj, Vec3 end, std::vector<std::string>* events) {
    events->push_back("begin");
    // Awaiting suspends this routine until the nested motion is done, and it then carries on in
    // the same frame. The recorded frame numbers make that visible.
    co_await MoveObject::instance->TranslateTo2(obj->ref(), end, 0.25f, MoveType::Time);
    events->push_back("moved at frame " + std::to_string(eng::Time::frameCount()));
    // At 0.125 s per frame this turn is a single step, taken in the frame in which the move
    // finished; one more frame completes it.
    co_await MoveObject::instance->Rotation(obj->ref(), {0, 180, 0}, 0.125f);
    events->push_back("turned at frame " + std::to_string(eng::Time::frameCount()));
}

TEST_F(MoveObjectTest, CallerAwaitingAMotionResumesAfterItFinishes) {
    std::vector<std::string> events;
    Engine::frame(0.125);  // frame 1
    auto r = run(dealThenMark(card, {64, 32, 0}, &events));
    EXPECT_EQ(events, std::vector<std::string>{"begin"});
    Engine::frame(0.125);  // frame 2: at the end
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(card->position(), Vec3(64, 32, 0));
    Engine::frame(0.125);  // frame 3: the move finishes, the turn takes its one step
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "moved at frame 3");
    EXPECT_TRUE(card->rotation().approx(Quat::euler({0, 180, 0})));
    Engine::frame(0.125);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2], "turned at frame 4");
    EXPECT_TRUE(r.done());
}

TEST_F(MoveObjectTest, SeparatelyStartedMotionCanBeAwaited) {
    bool resumed = false;
    // The host, object and flag are passed as arguments, not captured: a coroutine keeps its
    // parameters in its own frame, while captures stay in the lambda object. Here the motion is
    // started as a separate routine and its handle is awaited.
    auto waiter = [](Runner* host, GameObject* obj, bool* flag) -> eng::Co {
        auto motion = host->startCoroutine(MoveObject::instance->TranslateDealerCardTo(
            obj->ref(), {10, 0, 0}, 0.25f, MoveType::Time));
        co_await motion;
        *flag = true;
    };
    Engine::frame(0.125);
    run(waiter(runner, card, &resumed));
    Engine::frame(0.125);
    EXPECT_FALSE(resumed);
    Engine::frame(0.125);
    EXPECT_TRUE(resumed);
    EXPECT_EQ(card->position(), Vec3(10, 0, 0));
}

// ---- the single instance ----

TEST_F(MoveObjectTest, SecondMoveObjectRemovesItsOwnObjectAndTheFirstStaysTheInstance) {
    ASSERT_EQ(MoveObject::instance.get(), mover);
    GameObject* second = GameObject::create("MoveObject2");
    auto secondRef = second->ref();
    second->addComponent<MoveObject>();
    // The second component must not take over the instance, not even before its object is removed
    // at the end of the frame.
    EXPECT_EQ(MoveObject::instance.get(), mover);
    Engine::frame(0.1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(MoveObject::instance.get(), mover);

    GameObject::destroy(mover->gameObject());
    Engine::frame(0.1);
    // The instance clears once its object is gone, and a MoveObject made afterwards takes the
    // place at once, without waiting for a frame.
    EXPECT_FALSE(MoveObject::instance);
    GameObject::create("MoveObject3")->addComponent<MoveObject>();
    EXPECT_TRUE(MoveObject::instance);
}

TEST_F(MoveObjectTest, MotionsRunByACallerOutliveTheMoveObject) {
    Engine::frame(0.125);
    auto r = run(mover->TranslateTo2(card->ref(), {80, 0, 0}, 0.5f, MoveType::Time));
    // The Runner hosts the routine, so removing the MoveObject does not stop it. For this to hold,
    // the routine must not rely on the MoveObject's own state after it has started.
    GameObject::destroy(mover->gameObject());
    Engine::runFrames(4, 0.125);
    EXPECT_TRUE(r.done());
    EXPECT_EQ(card->position(), Vec3(80, 0, 0));
}

}  // namespace
