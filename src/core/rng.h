#pragma once
// Random numbers. Everything that must come out the same in every process and build (world
// layout, scenery, task picks, the shrine order) uses SeededRng, a fixed algorithm of our own;
// the standard library's distributions differ between implementations and are never used for it.
// Rules that merely need chance draw from the one process-wide generator, which tests can seed.
#include <cstdint>
#include <string_view>

namespace wz {

// xoshiro128** seeded through splitmix64: small, fast and identical everywhere.
class SeededRng {
 public:
  explicit SeededRng(uint64_t seed = 0) { seed_with(seed); }
  void seed_with(uint64_t seed);

  uint32_t next_u32();
  // Uniform real in [0, 1).
  double randf();
  // Uniform real in [a, b).
  double range(double a, double b) { return a + (b - a) * randf(); }
  // Uniform integer in [lo, hi] (both ends included); lo when hi < lo.
  int64_t range_int(int64_t lo, int64_t hi);
  // True with probability p.
  bool chance(double p) { return randf() < p; }

 private:
  uint32_t s_[4];
};

// The process-wide generator for rules that draw by chance (loot, combat, monsters).
SeededRng& global_rng();
// Seeds the process-wide generator; the program seeds it once from the system at start.
void seed_global_rng(uint64_t seed);

// FNV-1a over the UTF-8 bytes: a fixed 32-bit string hash for day, week and hero seeds.
uint32_t string_hash(std::string_view text);

}  // namespace wz
