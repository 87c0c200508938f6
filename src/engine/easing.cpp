/*
 * Turns a tween's progress into an eased value. ease() settles both ends itself, then builds the
 * modes from ease_in() by mirroring it and by joining two half-size copies.
 */
#include "engine/easing.h"

#include <algorithm>
#include <cmath>

namespace wz {

static constexpr float PI = 3.14159265358979f;

// Four arcs of one parabola that meet at 1: the first gets there at t = 1/2.75, where 7.5625 * t *
// t = 1. The later ones dip less and less, to 0.75, 0.9375 and 0.984375.
static float bounce_out(float t) {
  const float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) return t -= 1.5f / d, n * t * t + 0.75f;
  if (t < 2.5f / d) return t -= 2.25f / d, n * t * t + 0.9375f;
  return t -= 2.625f / d, n * t * t + 0.984375f;
}

// The "in" form of each family; the other forms are built from it.
static float ease_in(Trans trans, float t) {
  switch (trans) {
    case Trans::Linear:
      return t;
    case Trans::Sine:
      return 1 - std::cos(t * PI / 2);
    case Trans::Quad:
      return t * t;
    case Trans::Cubic:
      return t * t * t;
    case Trans::Quart:
      return t * t * t * t;
    case Trans::Quint:
      return t * t * t * t * t;
    case Trans::Expo:
      // OutIn asks for in(0) at t = 0.5; the power alone would give 2^-10 there, a small jump.
      return t <= 0 ? 0 : std::pow(2.0f, 10 * t - 10);
    case Trans::Circ:
      return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Trans::Back: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return c3 * t * t * t - c1 * t * t;
    }
    case Trans::Elastic: {
      if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
      const float c4 = 2 * PI / 3;
      return -std::pow(2.0f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
    }
    case Trans::Bounce:
      return 1 - bounce_out(1 - t);
  }
  return t;
}

float ease(Trans trans, Ease mode, float t) {
  // The negated test also sends NaN to 0.
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  auto in = [&](float x) { return ease_in(trans, x); };
  auto out = [&](float x) { return 1 - ease_in(trans, 1 - x); };
  switch (mode) {
    case Ease::In:
      return in(t);
    case Ease::Out:
      return out(t);
    case Ease::InOut:
      return t < 0.5f ? in(2 * t) * 0.5f : 0.5f + out(2 * t - 1) * 0.5f;
    case Ease::OutIn:
      return t < 0.5f ? out(2 * t) * 0.5f : 0.5f + in(2 * t - 1) * 0.5f;
  }
  return t;
}

}  // namespace wz
