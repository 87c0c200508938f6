/*
 * A small seeded generator, one shared instance of it and a string hash. seed_with stretches a
 * 64-bit seed into four state words, and next_u32 advances them for every kind of draw. Results
 * therefore depend on how many draws came before.
 */
#include "core/rng.h"

#include <chrono>
#include <random>

namespace wz {

static uint64_t splitmix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

static inline uint32_t rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}

void SeededRng::seed_with(uint64_t seed) {
  uint64_t x = seed;
  uint64_t a = splitmix64(x), b = splitmix64(x);
  s_[0] = uint32_t(a);
  s_[1] = uint32_t(a >> 32);
  s_[2] = uint32_t(b);
  s_[3] = uint32_t(b >> 32);
  // From an all-zero state next_u32 would return zero forever.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t SeededRng::next_u32() {
  const uint32_t result = rotl(s_[1] * 5, 7) * 9;
  // Taken before s_[1] is changed below; the order of these updates is part of the algorithm.
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

double SeededRng::randf() {
  // 53 random bits from two draws, exact in a double and the same on every platform.
  uint64_t hi = next_u32() >> 5;  // 27 bits
  uint64_t lo = next_u32() >> 6;  // 26 bits
  // The divisor is 2^53 and the integer at most 2^53 - 1, so the result never reaches 1.
  return double((hi << 26) | lo) * (1.0 / 9007199254740992.0);
}

int64_t SeededRng::range_int(int64_t lo, int64_t hi) {
  // Returns without a draw, so the state does not advance.
  if (hi <= lo) return lo;
  uint64_t span = uint64_t(hi - lo) + 1;
  uint64_t draw = (uint64_t(next_u32()) << 32) | next_u32();
  // For 1 to 6 the span is 6, and a draw of 20 gives 1 + 20 % 6 = 3.
  return lo + int64_t(draw % span);
}

static SeededRng& global_instance() {
  static SeededRng rng([] {
    std::random_device rd;
    uint64_t s = (uint64_t(rd()) << 32) ^ rd();
    return s ^ uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  }());
  return rng;
}

SeededRng& global_rng() {
  return global_instance();
}
void seed_global_rng(uint64_t seed) {
  global_instance().seed_with(seed);
}

uint32_t string_hash(std::string_view text) {
  uint32_t h = 2166136261u;
  // As a signed char, a byte above 0x7F would be sign-extended and flip the upper bits of the
  // hash.
  for (unsigned char c : text) {
    h ^= c;
    h *= 16777619u;
  }
  return h;
}

}  // namespace wz
