#pragma once
// Small vector, quaternion and colour types for a 2D layout in a fixed
// 1280x720 design space (origin at the centre, y up). Rotations are full 3D
// quaternions so that cards can flip about the vertical axis.
#include <algorithm>
#include <cmath>

namespace eng {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDesignWidth = 1280.f;
constexpr float kDesignHeight = 720.f;

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    bool operator==(const Vec3&) const = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    static float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
    static Vec3 one() { return {1, 1, 1}; }
    Vec2 xy() const { return {x, y}; }
};

inline Vec3 mul(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

struct Quat {
    float w = 1, x = 0, y = 0, z = 0;
    static Quat identity() { return {}; }
    static Quat axisAngle(Vec3 axis, float degrees) {
        float len = axis.length();
        if (len <= 0) return {};
        float h = degrees * kPi / 360.f, s = std::sin(h) / len;
        return {std::cos(h), axis.x * s, axis.y * s, axis.z * s};
    }
    // Euler angles in degrees, applied about z, then x, then y (y * x * z).
    static Quat euler(Vec3 deg) {
        return axisAngle({0, 1, 0}, deg.y) * axisAngle({1, 0, 0}, deg.x) * axisAngle({0, 0, 1}, deg.z);
    }
    Quat operator*(const Quat& q) const {
        return {w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
                w * q.y - x * q.z + y * q.w + z * q.x, w * q.z + x * q.y - y * q.x + z * q.w};
    }
    Quat conjugate() const { return {w, -x, -y, -z}; }
    Quat normalized() const {
        float n = std::sqrt(w * w + x * x + y * y + z * z);
        return n > 0 ? Quat{w / n, x / n, y / n, z / n} : Quat{};
    }
    Vec3 rotate(Vec3 v) const {
        Quat p{0, v.x, v.y, v.z};
        Quat r = (*this) * p * conjugate();
        return {r.x, r.y, r.z};
    }
    // Euler angles (degrees) in the same convention as euler(); each in [0, 360).
    Vec3 eulerAngles() const;
    static float dot(const Quat& a, const Quat& b) { return a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z; }
    // Spherical interpolation along the shortest arc; t clamped to [0, 1].
    static Quat slerp(const Quat& a, const Quat& b, float t);
    bool approx(const Quat& o, float eps = 1e-4f) const { return std::fabs(std::fabs(dot(*this, o)) - 1.f) < eps; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color rgba8(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color clear() { return {0, 0, 0, 0}; }
    static Color red() { return {1, 0, 0, 1}; }
    static Color green() { return {0, 1, 0, 1}; }
    static Color yellow() { return {1, 0.92f, 0.016f, 1}; }
    static Color cyan() { return {0, 1, 1, 1}; }
};

inline float clamp01(float t) { return std::clamp(t, 0.f, 1.f); }

}  // namespace eng
