/*
 * Plain float vectors, a rotation quaternion and two colour types, all compared by exact component
 * equality.
 */
#pragma once
// Value types shared by the engine and the shell.
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
  Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  Vec2 operator*(float s) const { return {x * s, y * s}; }
  bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator*(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
  float Dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3 Cross(Vec3 o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float Length() const { return std::sqrt(Dot(*this)); }
  bool operator==(const Vec3&) const = default;
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  static Quat Identity() { return {}; }
  // Rotation from Euler angles in degrees, applied z, then x, then y.
  static Quat Euler(float xDeg, float yDeg, float zDeg);
  // The right operand's rotation is applied first: (a * b).Rotate(v) matches a.Rotate(b.Rotate(v))
  // for unit quaternions.
  Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Needs a unit quaternion. For 90 degrees about y (y and w about 0.707) and v = (0, 0, 1), t is
  // (1.414, 0, 0); t * w adds (1, 0, 0) and the last cross product (0, 0, -1), giving (1, 0, 0).
  Vec3 Rotate(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = u.Cross(v) * 2.0f;
    return v + t * w + u.Cross(t);
  }
  // The conjugate, which equals the inverse only at unit length.
  Quat Inverse() const { return {-x, -y, -z, w}; }
  bool operator==(const Quat&) const = default;
};

inline Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
  constexpr float kRad = 3.14159265358979f / 180.0f;
  auto axis = [](float deg, float ax, float ay, float az) {
    float h = deg * kRad * 0.5f, s = std::sin(h);
    return Quat{ax * s, ay * s, az * s, std::cos(h)};
  };
  // The rightmost factor acts first, which gives the z, x, y order.
  return axis(yDeg, 0, 1, 0) * axis(xDeg, 1, 0, 0) * axis(zDeg, 0, 0, 1);
}

struct Rgba32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba32&) const = default;
};

struct ColorF {
  float r = 0, g = 0, b = 0, a = 0;
  Rgba32 ToRgba32() const {
    auto c = [](float v) {
      // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined:
      // 0.5 becomes 127.5 and rounds to 128, while 1.2 becomes 306 and is stored as 255.
      float s = std::round(v * 255.0f);
      return static_cast<uint8_t>(s < 0 ? 0 : (s > 255 ? 255 : s));
    };
    return {c(r), c(g), c(b), c(a)};
  }
  bool operator==(const ColorF&) const = default;
};

}  // namespace engine
