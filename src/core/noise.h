#pragma once
// A seeded, smooth two-dimensional coherent-noise field: gradient noise over a permutation
// table shuffled by SeededRng, summed over octaves (each twice the frequency and half the weight
// of the one before) and normalised to -1 … 1. The same seed, frequency and octave count give
// the same field in every process and build; nothing here reads the process-wide generator.
#include <array>
#include <cstdint>

namespace wz {

class NoiseField {
 public:
  static constexpr int MAX_OCTAVES = 16;

  // frequency: lattice cells per unit of input at the first octave. octaves is kept in
  // 1 … MAX_OCTAVES. lacunarity and gain shape the fractal sum.
  explicit NoiseField(uint64_t seed, double frequency = 1.0, int octaves = 1,
                      double lacunarity = 2.0, double gain = 0.5);

  // The fractal sum at (x, y), in -1 … 1. Coordinates beyond ±1e12 lattice cells, infinities
  // and NaN read as a quiet 0 for the octave concerned.
  double sample(double x, double y) const;

  // Like sample, but repeating every `period` units in x and in y, for seamless textures: each
  // octave's frequency is rounded so that a whole number of lattice cells fits the period. A
  // period that is not a positive finite number gives plain sample().
  double sample_tiled(double x, double y, double period) const;

  uint64_t seed() const { return seed_; }
  double frequency() const { return frequency_; }
  int octaves() const { return octaves_; }

 private:
  // One octave of gradient noise in lattice units, about -1 … 1; period_x/period_y > 0 wrap
  // the lattice (0 = the table's own period).
  double lattice(double x, double y, int64_t period_x, int64_t period_y) const;

  uint64_t seed_;
  double frequency_;
  int octaves_;
  double lacunarity_;
  double gain_;
  double norm_;  // 1 / sum of the octave weights
  std::array<uint8_t, 512> perm_;
  std::array<double, MAX_OCTAVES> offset_x_, offset_y_;
};

}  // namespace wz
