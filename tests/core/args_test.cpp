#include "core/args.h"

#include <gtest/gtest.h>

using wz::Args;

TEST(Args, ValueFollowsFirstOccurrenceAndFallsBack) {
  Args a({"--port", "9000", "--name", "Aldric", "--port", "7000", "--cls"});
  EXPECT_EQ(a.get("--port"), "9000");
  EXPECT_EQ(a.get("--name", "x"), "Aldric");
  EXPECT_EQ(a.get("--cls", "ranger"), "ranger");  // last element: default
  EXPECT_EQ(a.get("--url", "wss://h/ws"), "wss://h/ws");
  EXPECT_EQ(a.get_int("--port", 8680), 9000);
  EXPECT_EQ(a.get_int("--gfx", 2), 2);
  EXPECT_TRUE(a.has("--cls"));
  EXPECT_FALSE(a.has("--idle"));
}

TEST(Args, NumbersThatAreNotNumbersReadAsZero) {
  struct Case {
    const char* text;
    long long i;
    double r;
  } cases[] = {{"12", 12, 12.0}, {"abc", 0, 0.0}, {"3.5", 0, 3.5},  {"", 0, 0.0},
               {" 7 ", 7, 7.0},  {"7x", 0, 0.0},  {"-4", -4, -4.0}, {"1e400", 0, 0.0}};
  for (const auto& c : cases) {
    Args a({"--port", c.text, "--secs", c.text});
    EXPECT_EQ(a.get_int("--port", 8680), c.i) << c.text;
    EXPECT_DOUBLE_EQ(a.get_real("--secs", 60.0), c.r) << c.text;
  }
}
