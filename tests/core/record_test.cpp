/*
 * Checks that the typed getters accept only values of their own kind and hand back the caller's
 * default for a wrong kind or a missing key, so callers need no checks of their own.
 */
#include "core/record.h"

#include <gtest/gtest.h>

using wz::json;

TEST(Record, NumbersOfAnyKindConvertAndJunkGivesTheDefault) {
  json r = json::parse(R"({"a": 3, "b": 3.0, "c": 3.9, "d": "3", "e": null, "f": true,
                           "g": -2.7, "h": 1e300, "i": [1]})");
  EXPECT_EQ(wz::get_int(r, "a", -1), 3);
  EXPECT_EQ(wz::get_int(r, "b", -1), 3);
  EXPECT_EQ(wz::get_int(r, "c", -1), 3);
  EXPECT_EQ(wz::get_int(r, "d", -1), -1);
  EXPECT_EQ(wz::get_int(r, "e", -1), -1);
  EXPECT_EQ(wz::get_int(r, "f", -1), -1);
  // The fraction is cut toward zero: rounding down would give -3 here.
  EXPECT_EQ(wz::get_int(r, "g", -1), -2);
  // A valid JSON number, but too large for an integer, so the default comes back.
  EXPECT_EQ(wz::get_int(r, "h", -1), -1);
  EXPECT_EQ(wz::get_int(r, "i", -1), -1);
  EXPECT_EQ(wz::get_int(r, "missing", 9), 9);
  EXPECT_DOUBLE_EQ(wz::get_real(r, "a"), 3.0);
  EXPECT_DOUBLE_EQ(wz::get_real(r, "d", 0.5), 0.5);
  EXPECT_EQ(wz::get_text(r, "d"), "3");
  EXPECT_EQ(wz::get_text(r, "a", "x"), "x");
  EXPECT_TRUE(wz::get_bool(r, "f"));
  EXPECT_EQ(wz::get_int(json::array({1, 2}), "a", 4), 4);
}
