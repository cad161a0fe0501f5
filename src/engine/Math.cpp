/*
 * Holds the two longer quaternion operations: blending two rotations and turning a rotation back
 * into Euler angles.
 */
#include "engine/Math.h"

namespace eng {

Quat Quat::slerp(const Quat& a, const Quat& bIn, float t) {
    t = clamp01(t);
    Quat b = bIn;
    float d = dot(a, b);
    // A quaternion and its negative are the same rotation; flipping one gives the shorter arc.
    if (d < 0) {
        b = {-b.w, -b.x, -b.y, -b.z};
        d = -d;
    }
    // Nearly equal rotations would make sin(th) almost zero as a divisor, so they are blended
    // linearly.
    if (d > 0.9995f) {
        Quat r{a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        return r.normalized();
    }
    float th = std::acos(std::clamp(d, -1.f, 1.f));
    float s = std::sin(th);
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quat{a.w * wa + b.w * wb, a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb}.normalized();
}

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): q = Ry * Rx * Rz.
    const Quat& q = *this;
    float sx = 2.f * (q.w * q.x - q.y * q.z);
    sx = std::clamp(sx, -1.f, 1.f);
    float ex, ey, ez;
    ex = std::asin(sx);
    // Near x = 90 or -90 degrees, y and z turn about the same axis: z becomes 0 and y takes the
    // whole turn.
    if (std::fabs(sx) < 0.9999f) {
        ey = std::atan2(2.f * (q.x * q.z + q.w * q.y), 1.f - 2.f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.f * (q.x * q.y + q.w * q.z), 1.f - 2.f * (q.x * q.x + q.z * q.z));
    } else {
        ey = std::atan2(-2.f * (q.x * q.z - q.w * q.y), 1.f - 2.f * (q.y * q.y + q.z * q.z));
        ez = 0;
    }
    auto deg = [](float r) {
        float d = r * 180.f / kPi;
        while (d < 0) d += 360.f;
        while (d >= 360.f) d -= 360.f;
        return d;
    };
    return {deg(ex), deg(ey), deg(ez)};
}

}  // namespace eng
