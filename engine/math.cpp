/*
 * Implements the vector and quaternion operations that need roots, trigonometry or special cases.
 * Directions too short to normalize become the zero vector, which the rotation builders detect by
 * exact comparison and answer with the identity. Euler composes three AngleAxis turns, and
 * EulerAngles undoes that order by reading elements of the matching rotation matrix.
 */
#include "engine/math.h"

#include <algorithm>

namespace Zuq::Engine {

namespace {

constexpr float kNormalizeEpsilon = 1e-5f;

float WrapDegrees(float d) {
  float r = std::fmod(d, 360.0f);
  if (r < 0) r += 360.0f;
  // A tiny negative angle such as -1e-9 rounds to exactly 360 after the addition above; this
  // brings it back to 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

}  // namespace

Vec3 Vec3::Normalized() const {
  float m = Magnitude();
  return m > kNormalizeEpsilon ? *this / m : Vec3{};
}

Vec3 Vec3::Lerp(Vec3 a, Vec3 b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return a + (b - a) * t;
}

Vec3 Vec3::MoveTowards(Vec3 current, Vec3 target, float maxStep) {
  Vec3 d = target - current;
  float sq = d.SqrMagnitude();
  // Comparing squares avoids a root, and the zero test avoids dividing by zero below. A negative
  // maxStep never snaps to the target and moves away from it.
  if (sq == 0 || (maxStep >= 0 && sq <= maxStep * maxStep)) return target;
  return current + d / std::sqrt(sq) * maxStep;
}

float Vec3::Angle(Vec3 a, Vec3 b) {
  float denominator = std::sqrt(a.SqrMagnitude() * b.SqrMagnitude());
  if (denominator < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, where acos would return NaN.
  float c = std::clamp(Dot(a, b) / denominator, -1.0f, 1.0f);
  return std::acos(c) * kRadToDeg;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = axis.Normalized();
  if (n == Vec3{}) return Identity();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDegrees, float yDegrees, float zDegrees) {
  return AngleAxis(yDegrees, Vec3::Up()) * AngleAxis(xDegrees, Vec3::Right()) *
         AngleAxis(zDegrees, Vec3::Forward());
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.Normalized();
  if (f == Vec3{}) return Identity();
  Vec3 r = Vec3::Cross(up, f).Normalized();
  if (r == Vec3{}) {
    // `up` is parallel to `forward`: any perpendicular will do; keep it deterministic.
    r = Vec3::Cross(std::fabs(f.y) < 0.9f ? Vec3::Up() : Vec3::Forward(), f).Normalized();
  }
  // f and r are perpendicular unit vectors, so u needs no normalizing.
  Vec3 u = Vec3::Cross(f, r);
  // Columns of the rotation matrix are r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quat q;
  // Each branch divides by four times a component that is not near zero. For forward (0, 0, -1)
  // with the default up, the trace is -1 and m11 is the largest, so s is 4 and the result is (0,
  // 1, 0, 0), a half turn about y.
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

Quat Quat::FromToRotation(Vec3 from, Vec3 to) {
  Vec3 a = from.Normalized(), b = to.Normalized();
  if (a == Vec3{} || b == Vec3{}) return Identity();
  float d = Vec3::Dot(a, b);
  // For opposite directions the cross product vanishes and gives no axis, so a half turn about any
  // perpendicular is used. Right serves to find one unless `a` lies along x; then Up does.
  if (d < -0.999999f) {
    Vec3 axis = Vec3::Cross(Vec3::Right(), a);
    if (axis.SqrMagnitude() < 1e-6f) axis = Vec3::Cross(Vec3::Up(), a);
    return AngleAxis(180, axis);
  }
  Vec3 c = Vec3::Cross(a, b);
  // This is the half-angle quaternion before scaling: for a 90 degree turn, c has length 1 and w
  // is 1, which normalizes to w = 0.707, the cosine of 45 degrees.
  return Quat{c.x, c.y, c.z, 1 + d}.Normalized();
}

Quat Quat::Slerp(Quat a, Quat b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float d = Dot(a, b);
  // q and -q are the same rotation; flipping b takes the shorter arc.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Nearly equal rotations make sin(theta) too small to divide by, so they are blended linearly
  // and normalized.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                a.w + (b.w - a.w) * t}
        .Normalized();
  }
  float theta = std::acos(d);
  float s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quat::Angle(Quat a, Quat b) {
  float d = std::min(std::fabs(Dot(a, b)), 1.0f);
  // Near 1, acos magnifies rounding noise, so angles below about 0.16 degrees count as 0.
  return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRadToDeg;
}

Quat Quat::Normalized() const {
  float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-12f) return Identity();
  return {x / m, y / m, z / m, w / m};
}

Vec3 Quat::operator*(Vec3 v) const {
  // v' = v + 2w(q x v) + 2 q x (q x v), with q the vector part.
  Vec3 q{x, y, z};
  Vec3 t = Vec3::Cross(q, v) * 2.0f;
  return v + t * w + Vec3::Cross(q, t);
}

Vec3 Quat::EulerAngles() const {
  // For R = Ry * Rx * Rz: m12 = -sin(x); m02 = cos(x) sin(y), m22 = cos(x) cos(y);
  // m10 = cos(x) sin(z), m11 = cos(x) cos(z).
  Quat q = Normalized();
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ex, ey, ez;
  if (std::fabs(sx) > 0.9999f) {
    // Gimbal lock: fold z into y.
    ex = std::asin(sx);
    float m01 = 2 * (q.x * q.y - q.w * q.z);
    float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    // Here only y - z (x at 90) or y + z (x at -90) can be recovered, so Euler(90, 30, 10) reads
    // back as about (90, 20, 0), the same rotation.
    ey = std::atan2(sx > 0 ? m01 : -m01, m00);
    ez = 0;
  } else {
    float m02 = 2 * (q.x * q.z + q.w * q.y);
    float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z);
    float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    ex = std::asin(sx);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  }
  return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

}  // namespace Zuq::Engine
