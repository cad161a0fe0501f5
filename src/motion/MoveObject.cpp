#include "motion/MoveObject.h"

#include <cmath>
#include <string>

#include "engine/Log.h"
#include "engine/Time.h"

using eng::GameObject;
using eng::Quat;
using eng::Ref;
using eng::Vec3;

namespace {

enum class Pacing { EndOfFrame, Update };

// Fraction of the path covered per second.
float translationRate(Vec3 start, Vec3 end, float value, MoveObject::MoveType moveType) {
    if (moveType == MoveObject::MoveType::Speed) return value / Vec3::distance(start, end);
    return 1.f / value;
}

// Advances the progress by one frame of game time. A rate that cannot pace a
// motion (a zero-length path, a duration or speed of zero or less, NaN)
// completes it on this step instead of leaving it stuck or NaN.
float advance(float t, float rate) {
    if (!(rate > 0.f) || std::isinf(rate)) return 1.f;
    return t + eng::Time::deltaTime() * rate;
}

float smoothstep01(float t) {
    t = eng::clamp01(t);
    return 3.f * t * t - 2.f * t * t * t;
}

// The end of the path is placed exactly, free of rounding in start + (end - start).
Vec3 pointOnPath(Vec3 start, Vec3 end, float s) { return s >= 1.f ? end : start + (end - start) * s; }

eng::Co translate(Ref<GameObject> obj, Vec3 startPos, Vec3 endPos, float value, MoveObject::MoveType moveType,
                  Pacing pacing) {
    const float rate = translationRate(startPos, endPos, value, moveType);
    float t = 0.f;
    for (;;) {
        t = advance(t, rate);
        const float s = smoothstep01(t);
        if (GameObject* g = obj.get()) {
            g->setPosition(pointOnPath(startPos, endPos, s));
        } else if (pacing == Pacing::EndOfFrame) {
            eng::Log::warning(MoveObject::kMissingObjectLog);
        } else {
            eng::Log::warning("MoveObject: the moved object is gone; its move stops");
            co_return;
        }
        if (pacing == Pacing::EndOfFrame)
            co_await eng::WaitForEndOfFrame{};
        else
            co_await eng::NextFrame{};
        if (t >= 1.f) co_return;
    }
}

}  // namespace

// The motion routines use nothing of the component once created, so a routine
// run by a caller may go on after the scene's MoveObject is gone.

void MoveObject::awake() {
    if (instance && instance.get() != this) {
        GameObject::destroy(gameObject());
        return;
    }
    instance = this;
}

void MoveObject::onDestroy() {
    // The handle already reads null here; compare the target itself.
    if (instance.lock().get() == this) instance = nullptr;
}

eng::Co MoveObject::TranslateTo2(Ref<GameObject> thisTransform, Vec3 endPos, float value, MoveType moveType) {
    // With the object already gone there is nothing to read a start from; the
    // move still runs its course (and logs each step) so that callers waiting
    // on it keep their timing.
    GameObject* g = thisTransform.get();
    const Vec3 startPos = g ? g->position() : endPos;
    co_await translate(thisTransform, startPos, endPos, value, moveType, Pacing::EndOfFrame);
}

eng::Co MoveObject::Translation2(Ref<GameObject> thisTransform, Vec3 startPos, Vec3 endPos, float value,
                                 MoveType moveType) {
    return translate(std::move(thisTransform), startPos, endPos, value, moveType, Pacing::EndOfFrame);
}

eng::Co MoveObject::TranslateDealerCardTo(Ref<GameObject> thisTransform, Vec3 endPos, float value,
                                          MoveType moveType) {
    GameObject* g = thisTransform.get();
    if (!g) {
        eng::Log::warning("MoveObject: the moved object is gone; its move stops");
        co_return;
    }
    const Vec3 startPos = g->position();
    co_await translate(thisTransform, startPos, endPos, value, moveType, Pacing::Update);
}

eng::Co MoveObject::TranslateDealerCardTo(Ref<GameObject> thisTransform, Vec3 startPos, Vec3 endPos, float value,
                                          MoveType moveType) {
    return translate(std::move(thisTransform), startPos, endPos, value, moveType, Pacing::Update);
}

eng::Co MoveObject::Rotation(Ref<GameObject> thisTransform, Vec3 degrees, float time) {
    GameObject* g = thisTransform.get();
    if (!g) {
        eng::Log::warning("MoveObject: the turned object is gone; its turn stops");
        co_return;
    }
    const Quat startRot = g->rotation();
    const Quat endRot = (startRot * Quat::euler(degrees)).normalized();
    const float rate = 1.f / time;
    float t = 0.f;
    for (;;) {
        t = advance(t, rate);
        g = thisTransform.get();
        if (!g) {
            eng::Log::warning("MoveObject: the turned object is gone; its turn stops");
            co_return;
        }
        g->setRotation(t >= 1.f ? endRot : Quat::slerp(startRot, endRot, t));
        co_await eng::WaitForEndOfFrame{};
        if (t >= 1.f) co_return;
    }
}

void MoveObject::RunScaleAnimation(Ref<GameObject> target, Vec3 to, float animTime, float delay) {
    startCoroutine(ScaleAnimation(std::move(target), to, animTime, delay));
}

eng::Co MoveObject::ScaleAnimation(Ref<GameObject> target, Vec3 to, float animTime, float delay) {
    if (delay > 0.f) co_await eng::WaitForSeconds(delay);
    GameObject* g = target.get();
    if (!g) {
        eng::Log::warning("MoveObject: the scaled object is gone; its scale change stops");
        co_return;
    }
    const Vec3 from = g->localScale;
    float remaining = animTime;
    for (;;) {
        g = target.get();
        if (!g) {
            eng::Log::warning("MoveObject: the scaled object is gone; its scale change stops");
            co_return;
        }
        if (!(remaining > 0.f)) {
            g->localScale = to;
            co_return;
        }
        remaining -= eng::Time::deltaTime();
        const float k = eng::clamp01(remaining / animTime);
        g->localScale = to + (from - to) * k;
        co_await eng::NextFrame{};
    }
}
