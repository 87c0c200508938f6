#include "core/rng.h"

#include <gtest/gtest.h>

TEST(SeededRng, SameSeedSameSequenceAndPinnedValues) {
  wz::SeededRng a(7341), b(7341), c(7342);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    uint32_t x = a.next_u32();
    EXPECT_EQ(x, b.next_u32());
    differs |= x != c.next_u32();
  }
  EXPECT_TRUE(differs);
  // Pinned so that an accidental change of the algorithm (which would move the whole world) is
  // caught here first.
  wz::SeededRng p(1);
  EXPECT_EQ(p.next_u32(), 1695105466u);
  EXPECT_EQ(wz::string_hash("2024-05-17|aldric"), 897756737u);
  EXPECT_EQ(wz::string_hash(""), 2166136261u);
}

TEST(SeededRng, RangesStayInsideAndCoverTheirEnds) {
  wz::SeededRng r(5);
  bool lo = false, hi = false;
  for (int i = 0; i < 20000; ++i) {
    double f = r.randf();
    ASSERT_GE(f, 0.0);
    ASSERT_LT(f, 1.0);
    int64_t k = r.range_int(-2, 3);
    ASSERT_GE(k, -2);
    ASSERT_LE(k, 3);
    lo |= k == -2;
    hi |= k == 3;
  }
  EXPECT_TRUE(lo && hi);
  EXPECT_EQ(r.range_int(4, 4), 4);
  EXPECT_EQ(r.range_int(4, 1), 4);
}
