#pragma once
// The signal toolkit of the sound generator: buffers, oscillators, filters, envelopes, a plucked
// string, a room reverb and the finishing steps (seamless loops, loudness, 16-bit WAV). Every
// random draw comes from a seeded generator, so a build writes the same bytes every time.
#include <cstdint>
#include <string>
#include <vector>

#include "core/rng.h"

namespace wz::sound {

constexpr int RATE = 44100;
constexpr double PI = 3.14159265358979323846;
constexpr double TAU = 2.0 * PI;

// Stereo float samples (left and right of equal length); mono sounds use `l` alone.
struct Buffer {
  std::vector<float> l, r;
  bool stereo = false;
  explicit Buffer(size_t frames = 0, bool st = false) : l(frames), r(st ? frames : 0), stereo(st) {}
  size_t frames() const { return l.size(); }
  // Adds a mono sample at a frame, panned (-1 left .. 1 right, constant power).
  void add(size_t i, float v, float pan = 0.0f);
};

size_t frames_of(double seconds);

// A deterministic noise source.
class Noise {
 public:
  explicit Noise(uint64_t seed) : rng_(seed) {}
  float white() { return float(rng_.randf() * 2.0 - 1.0); }
  double uniform() { return rng_.randf(); }
  double range(double a, double b) { return rng_.range(a, b); }
  // Pink-ish (-3 dB per octave) from three leaky integrators.
  float pink();
  // Brown (-6 dB per octave), kept near zero.
  float brown();

 private:
  SeededRng rng_;
  float b0_ = 0, b1_ = 0, b2_ = 0, br_ = 0;
};

// Second-order filters (the audio cookbook forms); the cutoff may change every sample.
class Biquad {
 public:
  enum class Kind { lowpass, highpass, bandpass };
  explicit Biquad(Kind kind = Kind::lowpass) : kind_(kind) {}
  void set(double hz, double q);
  float run(float x);

 private:
  Kind kind_;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// One-pole lowpass (smoothing) by cutoff.
class OnePole {
 public:
  void set(double hz);
  float run(float x) { return y_ += a_ * (x - y_); }
  float high(float x) { return x - run(x); }

 private:
  float a_ = 1, y_ = 0;
};

// Oscillators by phase in cycles (0..1).
double saw_blep(double phase, double dphase);
double square_blep(double phase, double dphase);
double triangle(double phase);

// Envelopes: attack-decay-sustain-release over a note of `held` seconds at time t.
double adsr(double t, double held, double a, double d, double s, double r);
// exp(-t / tau), 0 before t = 0.
double decay(double t, double tau);
// A smooth 0..1..0 bump over [0, len].
double bump(double t, double len);

// A plucked string (Karplus-Strong) at a frequency; `damp` 0..1 darkens it, `sustain` is the
// seconds to fall by 60 dB.
std::vector<float> pluck(double hz, double seconds, double sustain, double damp, uint64_t seed);

// A stereo room: comb and all-pass filters with different lengths per side.
class Reverb {
 public:
  Reverb(double room, double damp, double wet);
  void run(float in_l, float in_r, float& out_l, float& out_r);

 private:
  struct Line {
    std::vector<float> buf;
    size_t pos = 0;
    float filt = 0;
  };
  std::vector<Line> comb_l_, comb_r_, all_l_, all_r_;
  float feedback_, damp_, wet_;
};

// Adds a reverb to a loop as it sounds while looping: the room hears the loop once before, so
// the tail of the end rings into the start.
void reverb_loop(Buffer& b, double room, double damp, double wet);
// Folds what rings past `loop_frames` back onto the start (the next round's overlap) and cuts
// there: a loop of notes whose last tails sound under its first bars.
void fold_loop(Buffer& b, size_t loop_frames);
// Crossfades a continuous bed rendered `loop_frames + fade` long into a seamless loop of
// `loop_frames` (equal power, for uncorrelated noise).
void crossfade_loop(Buffer& b, size_t loop_frames, size_t fade);

// Loudness over the whole file (all channels), in dBFS.
double rms_db(const Buffer& b);
// Brings a file to a loudness, keeping peaks below full scale with a soft knee.
void normalize(Buffer& b, double target_db);
// Cuts the trailing part below -60 dB of the peak and fades the last 5 ms (one-shots).
void trim_tail(Buffer& b);
// 16-bit PCM WAV (the reference the encoded files are checked against); false when the file
// cannot be written.
bool write_wav(const std::string& path, const Buffer& b);

}  // namespace wz::sound
