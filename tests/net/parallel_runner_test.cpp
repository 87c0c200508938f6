// The threads that share the server's compression work: every job once per run, all done when
// run() returns, however often it is called.
#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#include "net/parallel_runner.h"

namespace wz {
namespace {

TEST(ParallelRunner, EveryJobRunsOnceAndAllAreDoneWhenRunReturns) {
  for (int threads : {0, 1, 3}) {
    SCOPED_TRACE(threads);
    ParallelRunner runner(threads);
    std::vector<int> counts(257, 0);
    for (int round = 1; round <= 300; ++round) {
      // A different number of jobs each round, 1 to 257, so late threads meet new rounds.
      const size_t n = size_t(1 + (round * 37) % 257);
      runner.run(n, [&](size_t i) { ++counts[i]; });
      for (size_t i = 0; i < n; ++i) ASSERT_EQ(counts[i], 1) << "round " << round << " job " << i;
      std::fill(counts.begin(), counts.end(), 0);
    }
  }
}

}  // namespace
}  // namespace wz
