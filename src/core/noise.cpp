#include "core/noise.h"

#include <algorithm>
#include <cmath>

#include "core/rng.h"

namespace wz {

namespace {

// Sixteen unit gradients, k * 22.5 degrees, written out so that no libm call can make two
// platforms disagree.
constexpr double C1 = 0.92387953251128674, C2 = 0.70710678118654752, C3 = 0.38268343236508978;
constexpr double GRAD_X[16] = {1, C1, C2, C3, 0, -C3, -C2, -C1, -1, -C1, -C2, -C3, 0, C3, C2, C1};
constexpr double GRAD_Y[16] = {0, C3, C2, C1, 1, C1, C2, C3, 0, -C3, -C2, -C1, -1, -C1, -C2, -C3};

// With unit gradients one octave peaks at sqrt(2)/2 (cell centre, all gradients inward).
constexpr double OCTAVE_SCALE = 1.4142135623730951;
constexpr double LATTICE_LIMIT = 1e12;

inline double fade(double t) {
  return t * t * t * (t * (t * 6.0 - 15.0) + 10.0);
}

// floor without a library call (the baseline instruction set has no rounding instruction);
// exact for the |v| < LATTICE_LIMIT that reaches it.
inline int64_t floor_int(double v) {
  const int64_t i = int64_t(v);
  return v < double(i) ? i - 1 : i;
}

inline int64_t wrap(int64_t i, int64_t period) {
  if (period <= 0) return i & 255;
  int64_t m = i % period;
  return (m < 0 ? m + period : m) & 255;
}

}  // namespace

NoiseField::NoiseField(uint64_t seed, double frequency, int octaves, double lacunarity, double gain)
    : seed_(seed),
      frequency_(frequency),
      octaves_(std::clamp(octaves, 1, MAX_OCTAVES)),
      lacunarity_(lacunarity),
      gain_(gain) {
  SeededRng rng(seed);
  std::array<uint8_t, 256> p;
  for (int i = 0; i < 256; ++i) p[i] = uint8_t(i);
  for (int i = 255; i > 0; --i) std::swap(p[i], p[size_t(rng.range_int(0, i))]);
  for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
  // Each octave is shifted by its own fraction of the table so that their lattices never line up.
  for (int o = 0; o < MAX_OCTAVES; ++o) {
    offset_x_[o] = rng.range(0.0, 256.0);
    offset_y_[o] = rng.range(0.0, 256.0);
  }
  double sum = 0.0, amp = 1.0;
  for (int o = 0; o < octaves_; ++o) {
    sum += std::fabs(amp);
    amp *= gain_;
  }
  norm_ = sum > 0.0 ? 1.0 / sum : 0.0;
}

double NoiseField::lattice(double x, double y, int64_t period_x, int64_t period_y) const {
  if (!(std::fabs(x) < LATTICE_LIMIT && std::fabs(y) < LATTICE_LIMIT)) return 0.0;
  const int64_t ix = floor_int(x), iy = floor_int(y);
  const double fx = double(ix), fy = double(iy);
  const double dx = x - fx, dy = y - fy;
  const int64_t x0 = wrap(ix, period_x), x1 = wrap(ix + 1, period_x);
  const int64_t y0 = wrap(iy, period_y), y1 = wrap(iy + 1, period_y);
  const int h00 = perm_[perm_[x0] + y0] & 15, h10 = perm_[perm_[x1] + y0] & 15;
  const int h01 = perm_[perm_[x0] + y1] & 15, h11 = perm_[perm_[x1] + y1] & 15;
  const double n00 = GRAD_X[h00] * dx + GRAD_Y[h00] * dy;
  const double n10 = GRAD_X[h10] * (dx - 1.0) + GRAD_Y[h10] * dy;
  const double n01 = GRAD_X[h01] * dx + GRAD_Y[h01] * (dy - 1.0);
  const double n11 = GRAD_X[h11] * (dx - 1.0) + GRAD_Y[h11] * (dy - 1.0);
  const double u = fade(dx), v = fade(dy);
  const double a = n00 + (n10 - n00) * u;
  const double b = n01 + (n11 - n01) * u;
  return (a + (b - a) * v) * OCTAVE_SCALE;
}

double NoiseField::sample(double x, double y) const {
  double sum = 0.0, amp = 1.0, f = frequency_;
  for (int o = 0; o < octaves_; ++o) {
    sum += amp * lattice(x * f + offset_x_[o], y * f + offset_y_[o], 0, 0);
    f *= lacunarity_;
    amp *= gain_;
  }
  return std::clamp(sum * norm_, -1.0, 1.0);
}

double NoiseField::sample_tiled(double x, double y, double period) const {
  if (!(period > 0.0 && std::isfinite(period))) return sample(x, y);
  double sum = 0.0, amp = 1.0, f = frequency_;
  for (int o = 0; o < octaves_; ++o) {
    const double cells = std::fabs(f) * period;
    const int64_t n = cells < 1.0 ? 1 : cells > 1e9 ? int64_t(1e9) : std::llround(cells);
    const double fo = double(n) / period;
    sum += amp * lattice(x * fo + offset_x_[o], y * fo + offset_y_[o], n, n);
    f *= lacunarity_;
    amp *= gain_;
  }
  return std::clamp(sum * norm_, -1.0, 1.0);
}

}  // namespace wz
