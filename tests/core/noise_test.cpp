#include "core/noise.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using wz::NoiseField;

TEST(NoiseField, SameSeedSameFieldOtherSeedOtherField) {
  const NoiseField a(7341, 0.011, 3), b(7341, 0.011, 3), c(7342, 0.011, 3);
  int differ = 0;
  for (int i = 0; i < 500; ++i) {
    const double x = i * 13.7 - 3000.0, y = i * -7.3 + 1200.0;
    ASSERT_EQ(a.sample(x, y), b.sample(x, y));
    differ += std::fabs(a.sample(x, y) - c.sample(x, y)) > 1e-3;
  }
  EXPECT_GT(differ, 400);
}

// Pinned values: a change of the algorithm reshapes every hill of the world, so it must be a
// decision, not an accident.
TEST(NoiseField, PinnedValues) {
  const NoiseField n(7341, 0.011, 3);
  EXPECT_NEAR(n.sample(0.0, 0.0), -0.10200605734327699, 1e-12);
  EXPECT_NEAR(n.sample(123.25, -87.5), -0.04356571273656603, 1e-12);
  EXPECT_NEAR(n.sample(-400.0, 74.0), -0.13770979489797158, 1e-12);
}

// Values stay within -1 … 1 and use a good part of that range, for one octave and for many.
TEST(NoiseField, RangeIsBoundedAndWellUsed) {
  struct Case {
    int octaves;
    double gain;
  };
  for (Case c : {Case{1, 0.5}, Case{3, 0.5}, Case{6, 0.7}}) {
    const NoiseField n(99, 0.05, c.octaves, 2.0, c.gain);
    double lo = 1.0, hi = -1.0, sum = 0.0;
    const int count = 200000;
    for (int i = 0; i < count; ++i) {
      const double v = n.sample((i % 500) * 0.731, (i / 500) * 0.917);
      ASSERT_GE(v, -1.0);
      ASSERT_LE(v, 1.0);
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      sum += v;
    }
    SCOPED_TRACE(c.octaves);
    EXPECT_LT(lo, -0.5);
    EXPECT_GT(hi, 0.5);
    EXPECT_NEAR(sum / count, 0.0, 0.05);  // no bias toward one side
  }
}

// Smooth: the slope is bounded everywhere (no seams at lattice lines), and the second
// difference is small (no kinks), for the world's own frequency.
TEST(NoiseField, SmoothAcrossLatticeLines) {
  const NoiseField n(7341, 0.011, 3);
  const double h = 0.01;
  double max_slope = 0.0, max_bend = 0.0;
  for (int i = 0; i < 20000; ++i) {
    const double x = -600.0 + i * 0.0613, y = 37.0 + i * 0.0271;
    const double a = n.sample(x - h, y), b = n.sample(x, y), c = n.sample(x + h, y);
    max_slope = std::max(max_slope, std::fabs(c - a) / (2 * h));
    max_bend = std::max(max_bend, std::fabs(c - 2 * b + a) / (h * h));
  }
  // Per unit of input: a few times the frequency of the finest octave (0.044).
  EXPECT_LT(max_slope, 0.2);
  EXPECT_GT(max_slope, 0.005);
  EXPECT_LT(max_bend, 0.05);
}

TEST(NoiseField, FrequencyScalesTheInput) {
  const NoiseField slow(5, 0.02, 2), unit(5, 1.0, 2);
  for (int i = 0; i < 50; ++i) {
    const double x = i * 31.0 - 700.0, y = i * 11.0;
    EXPECT_NEAR(slow.sample(x, y), unit.sample(0.02 * x, 0.02 * y), 1e-12);
  }
}

TEST(NoiseField, TiledRepeatsAtThePeriodAndStaysContinuous) {
  for (double period : {64.0, 100.0, 512.0}) {
    const NoiseField n(11, 0.006 * 512.0 / period, 4);
    SCOPED_TRACE(period);
    for (int i = 0; i < 200; ++i) {
      const double x = i * 2.3, y = i * 1.7;
      EXPECT_NEAR(n.sample_tiled(x, y, period), n.sample_tiled(x + period, y, period), 1e-9);
      EXPECT_NEAR(n.sample_tiled(x, y, period), n.sample_tiled(x, y - 2 * period, period), 1e-9);
    }
    // Across the seam the values run on smoothly.
    const double e = period * 1e-4;
    EXPECT_NEAR(n.sample_tiled(period - e, 3.0, period), n.sample_tiled(0.0, 3.0, period), 0.01);
  }
  const NoiseField n(11, 0.05, 2);
  EXPECT_EQ(n.sample_tiled(3.0, 4.0, 0.0), n.sample(3.0, 4.0));
  EXPECT_EQ(n.sample_tiled(3.0, 4.0, -5.0), n.sample(3.0, 4.0));
}

TEST(NoiseField, OddInputsGiveFiniteValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const NoiseField n(1, 0.011, 3);
  for (double v : {inf, -inf, nan, 1e300, -1e300}) {
    SCOPED_TRACE(v);
    EXPECT_TRUE(std::isfinite(n.sample(v, 2.0)));
    EXPECT_TRUE(std::isfinite(n.sample(2.0, v)));
    EXPECT_TRUE(std::isfinite(n.sample_tiled(v, v, 64.0)));
  }
  EXPECT_EQ(NoiseField(1, 1.0, 0).octaves(), 1);
  EXPECT_EQ(NoiseField(1, 1.0, 99).octaves(), NoiseField::MAX_OCTAVES);
  EXPECT_TRUE(std::isfinite(NoiseField(1, 1.0, 99).sample(0.3, 0.7)));
}

}  // namespace
