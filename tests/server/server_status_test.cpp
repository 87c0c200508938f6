// The status line's figures: quantiles from the step histograms, and snapshot sizes that cost
// the same memory however long the period runs (a server without --status never starts a new
// period).
#include <gtest/gtest.h>

#include <cmath>

#include "server/server_status.h"

namespace wz {
namespace {

TEST(ServerStatusTest, HistogramQuantilesAreUpperStepEdgesCappedAtTheLargestValue) {
  ServerStatus::Histogram h(1e-5, 20000, 0.025);
  EXPECT_EQ(h.quantile(0.5), 0.0);  // empty
  // Mid-step values: 0.105 ms .. 10.005 ms, then 30.005 ms.
  for (int i = 1; i <= 100; ++i) h.add(i * 1e-4 + 5e-6);
  h.add(0.030005);
  h.add(5.0);  // beyond the last step: counted there, the maximum stays exact
  h.add(NAN);  // counted as 0, never as the maximum
  struct Case {
    double q, want;
  } cases[] = {{0.0, 1e-5}, {0.5, 5.11e-3}, {0.97, 9.91e-3}, {0.99, 0.03001}, {1.0, 0.2}};
  for (const Case& c : cases) EXPECT_NEAR(h.quantile(c.q), c.want, 1e-9) << c.q;
  EXPECT_EQ(h.count, 103u);
  EXPECT_EQ(h.above_mark, 2u);
  EXPECT_EQ(h.max, 5.0);
  h.clear();
  EXPECT_EQ(h.count, 0u);
  EXPECT_EQ(h.quantile(0.99), 0.0);
}

TEST(ServerStatusTest, SnapshotSizesKeepMedianAndMaximumInFixedMemory) {
  ServerStatus status;  // no period: the figures are never reset
  for (int round = 0; round < 200000; ++round)
    for (size_t bytes : {900u, 1000u, 11000u}) status.snapshot_sent(bytes);
  status.snapshot_sent(300000);  // larger than the last step
  EXPECT_EQ(status.snapshots_in_period(), 600001u);
  EXPECT_GE(status.snapshot_median(), 1000.0);
  EXPECT_LT(status.snapshot_median(), 1016.0);
  EXPECT_EQ(status.snapshot_max(), 300000.0);
}

TEST(ServerStatusTest, IntervalsRunFromStartToStartAndSharesSplitTheWallTime) {
  ServerStatus status;
  // Ticks of 10 ms starting 50, 50 and 130 ms apart: the stall between them shows in the
  // intervals even though no tick took long.
  for (double at : {0.0, 0.05, 0.10, 0.23}) {
    status.tick_begin(at);
    status.tick_took(0.01);
  }
  const ServerStatus::Histogram& iv = status.intervals_total();
  EXPECT_EQ(iv.count, 3u);
  EXPECT_NEAR(iv.quantile(0.5), 0.05, 2e-4);
  EXPECT_NEAR(iv.max, 0.13, 1e-9);
  EXPECT_EQ(iv.above_mark, 1u);
  EXPECT_NEAR(status.tick_seconds_total(), 0.04, 1e-12);
  const ServerStatus::Shares first = status.take_shares(0.4);
  EXPECT_NEAR(first.tick, 0.1, 1e-9);  // 40 ms of ticks in 400 ms
  EXPECT_GE(first.busy, 0.0);
  // A new stretch starts empty.
  EXPECT_NEAR(status.take_shares(0.8).tick, 0.0, 1e-12);
}

}  // namespace
}  // namespace wz
