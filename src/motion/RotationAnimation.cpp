/*
 * Turns two decorations in opposite directions by speed times frame time on every update.
 */
#include "motion/RotationAnimation.h"

#include "engine/Math.h"
#include "engine/Time.h"

namespace {
void spin(eng::GameObject& g, eng::Vec3 axis, float degrees) {
    // Normalizing after every step keeps rounding errors from building up in the repeated product.
    g.localRotation = (g.localRotation * eng::Quat::axisAngle(axis, degrees)).normalized();
}
}  // namespace

void RotationAnimation::update() {
    const float degrees = speed * eng::Time::deltaTime();
    if (degrees == 0.f) return;
    if (auto* g = ClockWise.get()) spin(*g, {0, 0, 1}, degrees);
    if (auto* g = AntiClockWise.get()) spin(*g, {0, 0, -1}, degrees);
}
