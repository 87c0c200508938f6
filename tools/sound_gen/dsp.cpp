/*
 * Makes and shapes samples, then finishes whole buffers and writes them out. Noise, the filters
 * and the reverb carry state from call to call, so they must be run once per sample and in order,
 * with a separate object for each channel or voice. The oscillators and envelopes hold nothing:
 * the caller keeps the phase or the time. The finishing steps change a buffer in place;
 * crossfade_loop and fold_loop set its final length, so they belong before reverb_loop, which
 * treats the buffer as one full round.
 */
#include "dsp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace wz::sound {

size_t frames_of(double seconds) {
  // Negative times become 0 first, since a negative value cast to size_t would not be a usable
  // length.
  return size_t(std::llround(std::max(0.0, seconds) * RATE));
}

void Buffer::add(size_t i, float v, float pan) {
  // Frames past the end are dropped, so a voice may run off the buffer without a check by its
  // caller.
  if (i >= l.size()) return;
  if (!stereo) {
    l[i] += v;
    return;
  }
  // Maps -1..1 to an angle of 0..90 degrees. The factor sqrt(2) gives the centre a gain of 1 on
  // both sides, as in mono; a hard pan gives 1.41 and 0.
  const double a = (double(std::clamp(pan, -1.0f, 1.0f)) + 1.0) * PI / 4.0;
  l[i] += float(v * std::cos(a) * std::sqrt(2.0));
  r[i] += float(v * std::sin(a) * std::sqrt(2.0));
}

float Noise::pink() {
  const float w = white();
  // The three integrators forget at different speeds, and their sum, with a little direct white,
  // approximates the slope. One call uses one white draw.
  b0_ = 0.99765f * b0_ + w * 0.0990460f;
  b1_ = 0.96300f * b1_ + w * 0.2965164f;
  b2_ = 0.57000f * b2_ + w * 1.0526913f;
  return (b0_ + b1_ + b2_ + w * 0.1848f) * 0.2f;
}

float Noise::brown() {
  // The factor 0.998 leaks the sum back towards zero; a plain running sum would wander off without
  // limit.
  br_ = (br_ + 0.02f * white()) * 0.998f;
  return br_ * 3.5f;
}

void Biquad::set(double hz, double q) {
  // Keeps the angle below half the sample rate, where the sine and so alpha stay positive. `q`
  // must be above zero.
  hz = std::clamp(hz, 10.0, RATE * 0.45);
  const double w = TAU * hz / RATE, c = std::cos(w), alpha = std::sin(w) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  switch (kind_) {
    case Kind::lowpass:
      b0_ = (1 - c) / 2;
      b1_ = 1 - c;
      b2_ = (1 - c) / 2;
      break;
    case Kind::highpass:
      b0_ = (1 + c) / 2;
      b1_ = -(1 + c);
      b2_ = (1 + c) / 2;
      break;
    case Kind::bandpass:  // peak gain 1
      b0_ = alpha;
      b1_ = 0;
      b2_ = -alpha;
      break;
  }
  // Dividing by a0 here lets run() do without it. The sample history is left alone, so a cutoff
  // can sweep while sound passes through.
  b0_ /= a0;
  b1_ /= a0;
  b2_ /= a0;
  a1_ = -2 * c / a0;
  a2_ = (1 - alpha) / a0;
}

float Biquad::run(float x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return float(y);
}

void OnePole::set(double hz) {
  // The share of the distance to the input covered per sample: 1000 Hz gives about 0.133.
  a_ = float(1.0 - std::exp(-TAU * std::clamp(hz, 1.0, RATE * 0.45) / RATE));
}

namespace {
// The band-limiting correction around a step in a waveform.
double blep(double t, double dt) {
  // `dt` is the phase step per sample, so only the samples next to the wrap are corrected. At t =
  // 0 this gives -1, which puts the sawtooth at 0, halfway through its jump. `dt` must stay below
  // 0.5 or the two zones overlap.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}
}  // namespace

double saw_blep(double phase, double dphase) {
  return 2.0 * phase - 1.0 - blep(phase, dphase);
}

double square_blep(double phase, double dphase) {
  double v = phase < 0.5 ? 1.0 : -1.0;
  // The wave steps up at phase 0 and down at 0.5, hence one correction added and one subtracted
  // half a cycle away.
  v += blep(phase, dphase);
  v -= blep(std::fmod(phase + 0.5, 1.0), dphase);
  return v;
}

double triangle(double phase) {
  return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
}

double adsr(double t, double held, double a, double d, double s, double r) {
  auto level = [&](double u) {
    if (u < 0) return 0.0;
    if (u < a) return u / a;
    if (u < a + d) return 1.0 - (1.0 - s) * (u - a) / d;
    return s;
  };
  if (t < held) return level(t);
  // The release starts from the level reached at `held`, so a short note does not jump: held 0.05
  // s with a 0.1 s attack, it falls from 0.5. Zero-length stages are skipped before they could
  // divide by zero.
  const double from = level(held), u = t - held;
  return u >= r ? 0.0 : from * (1.0 - u / r) * (1.0 - u / r);
}

double decay(double t, double tau) {
  return t < 0 ? 0.0 : std::exp(-t / tau);
}

double bump(double t, double len) {
  if (t <= 0 || t >= len) return 0.0;
  // The squared sine starts and ends with zero slope as well as zero level, so grains begin and
  // stop without a click.
  return std::sin(PI * t / len) * std::sin(PI * t / len);
}

std::vector<float> pluck(double hz, double seconds, double sustain, double damp, uint64_t seed) {
  const size_t n = frames_of(seconds);
  std::vector<float> out(n);
  // The period is rarely a whole number of frames (440 Hz gives 100.23), so `at` reads between
  // samples to keep the string in tune.
  const double period = double(RATE) / hz;
  // The two-point loss filter delays by `b`; the line makes up the rest of one period.
  const double b = 0.2 + 0.3 * std::clamp(damp, 0.0, 1.0);
  const double delay = period - b;
  // One period and a little more of noise, enough that the first feedback step, which also reads
  // one sample further back, stays at or above index 0.
  const size_t excite = std::min(n, size_t(std::ceil(period)) + 1);
  Noise noise(seed);
  OnePole shape;
  shape.set(hz * (8.0 - 6.0 * damp));  // a darker pick for a softer string
  for (size_t i = 0; i < excite; ++i) out[i] = shape.run(noise.white()) * 1.6f;
  // The string passes the loop `hz` times a second, so `sustain * hz` passes must multiply to
  // 0.001. At 440 Hz and 2 s that is 880 passes of 0.9922.
  const double loss = std::pow(10.0, -3.0 / (sustain * hz));
  auto at = [&](double t) {
    const size_t k = size_t(t);
    const double f = t - double(k);
    return (1.0 - f) * out[k] + f * out[k + 1];
  };
  for (size_t i = excite; i < n; ++i) {
    const double t = double(i) - delay;
    out[i] = float(loss * ((1.0 - b) * at(t) + b * at(t - 1.0)));
  }
  return out;
}

Reverb::Reverb(double room, double damp, double wet)
    : feedback_(float(0.7 + 0.28 * room)), damp_(float(damp)), wet_(float(wet)) {
  // Line lengths in frames. The right side's are 23 longer, so the two sides ring differently
  // although both are fed the same mono sum.
  static constexpr int COMBS[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr int ALLS[] = {556, 441, 341, 225};
  constexpr int SPREAD = 23;
  for (int c : COMBS) {
    comb_l_.push_back({std::vector<float>(size_t(c)), 0, 0});
    comb_r_.push_back({std::vector<float>(size_t(c + SPREAD)), 0, 0});
  }
  for (int a : ALLS) {
    all_l_.push_back({std::vector<float>(size_t(a)), 0, 0});
    all_r_.push_back({std::vector<float>(size_t(a + SPREAD)), 0, 0});
  }
}

void Reverb::run(float in_l, float in_r, float& out_l, float& out_r) {
  const float in = (in_l + in_r) * 0.015f;
  auto side = [&](std::vector<Line>& combs, std::vector<Line>& alls) {
    float acc = 0;
    for (Line& c : combs) {
      const float y = c.buf[c.pos];
      // A lowpass inside the feedback path: highs lose more on each trip, so the tail darkens as
      // it fades. The feedback must stay below 1, which holds for `room` in 0..1.
      c.filt = y * (1.0f - damp_) + c.filt * damp_;
      c.buf[c.pos] = in + c.filt * feedback_;
      c.pos = (c.pos + 1) % c.buf.size();
      acc += y;
    }
    // The combs ran side by side and were summed; the all-passes follow one after another and
    // smear that sum into a denser tail.
    for (Line& a : alls) {
      const float y = a.buf[a.pos];
      a.buf[a.pos] = acc + y * 0.5f;
      a.pos = (a.pos + 1) % a.buf.size();
      acc = y - acc;
    }
    return acc;
  };
  const float wl = side(comb_l_, all_l_), wr = side(comb_r_, all_r_);
  out_l = in_l + wet_ * wl;
  out_r = in_r + wet_ * wr;
}

void reverb_loop(Buffer& b, double room, double damp, double wet) {
  Reverb rv(room, damp, wet);
  const size_t n = b.frames();
  float dl = 0, dr = 0;
  // This pass only fills the delay lines and drops its output. The buffer must stay unchanged
  // until the second pass, which reads the same samples again.
  for (size_t i = 0; i < n; ++i) rv.run(b.l[i], b.stereo ? b.r[i] : b.l[i], dl, dr);
  for (size_t i = 0; i < n; ++i) {
    float ol = 0, orr = 0;
    rv.run(b.l[i], b.stereo ? b.r[i] : b.l[i], ol, orr);
    b.l[i] = ol;
    if (b.stereo) b.r[i] = orr;
  }
}

void fold_loop(Buffer& b, size_t loop_frames) {
  for (auto* ch : {&b.l, &b.r}) {
    if (ch->empty()) continue;
    // The modulo lets a tail longer than a round wrap more than once: with a loop of 100, frame
    // 230 lands on 30. `loop_frames` must not be 0.
    for (size_t i = loop_frames; i < ch->size(); ++i) (*ch)[i % loop_frames] += (*ch)[i];
    ch->resize(loop_frames);
  }
}

void crossfade_loop(Buffer& b, size_t loop_frames, size_t fade) {
  for (auto* ch : {&b.l, &b.r}) {
    if (ch->empty()) continue;
    std::vector<float>& s = *ch;
    for (size_t i = 0; i < fade && loop_frames + i < s.size(); ++i) {
      const double u = (double(i) + 0.5) / double(fade);
      // The start is nearly all surplus, which directly continues the loop's last frame, so the
      // seam is smooth; by the end of the fade the bed's own start has taken over.
      s[i] = float(s[i] * std::sin(u * PI / 2) + s[loop_frames + i] * std::cos(u * PI / 2));
    }
    s.resize(loop_frames);
  }
}

double rms_db(const Buffer& b) {
  double sum = 0;
  size_t n = 0;
  for (const auto* ch : {&b.l, &b.r})
    for (float v : *ch) {
      sum += double(v) * v;
      ++n;
    }
  // An empty buffer and a silent one both give -200, which spares callers the logarithm of zero.
  return n ? 10.0 * std::log10(std::max(sum / double(n), 1e-20)) : -200.0;
}

void normalize(Buffer& b, double target_db) {
  constexpr float KNEE = 0.6f, CEIL = 0.97f;
  // Scaling, then rounding the peaks over the knee off, lowers the loudness a little: repeat.
  for (int round = 0; round < 4; ++round) {
    // Measured again in each round, since the knee has just lowered the loudness. Up to 0.6 a
    // sample is only scaled; above that tanh bends it towards 0.97, so a peak of 1.0 becomes about
    // 0.89.
    const float g = float(std::pow(10.0, (target_db - rms_db(b)) / 20.0));
    for (auto* ch : {&b.l, &b.r})
      for (float& v : *ch) {
        v *= g;
        const float a = std::fabs(v);
        if (a > KNEE)
          v = std::copysign(KNEE + (CEIL - KNEE) * std::tanh((a - KNEE) / (CEIL - KNEE)), v);
      }
  }
}

void trim_tail(Buffer& b) {
  float peak = 0;
  for (float v : b.l) peak = std::max(peak, std::fabs(v));
  const float floor = peak * 0.001f;
  size_t end = b.l.size();
  // The test is strict, so a buffer of pure zeros, with a floor of 0, keeps its length.
  while (end > 0 && std::fabs(b.l[end - 1]) < floor &&
         (!b.stereo || std::fabs(b.r[end - 1]) < floor))
    --end;
  const size_t fade = std::min(end, frames_of(0.005));
  for (auto* ch : {&b.l, &b.r}) {
    if (ch->empty()) continue;
    ch->resize(end);
    // Counts back from the end: the last sample is multiplied by 0, so the sound stops at exactly
    // zero.
    for (size_t i = 0; i < fade; ++i) (*ch)[end - 1 - i] *= float(i) / float(fade);
  }
}

bool write_wav(const std::string& path, const Buffer& b) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint16_t channels = b.stereo ? 2 : 1;
  const uint32_t data = uint32_t(b.frames() * channels * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data);
  // WAV numbers are little-endian; writing them byte by byte gives the same file on any machine.
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
  };
  tag("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36.
  u32(36 + data);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);
  u16(channels);
  u32(RATE);
  u32(RATE * channels * 2);
  u16(uint16_t(channels * 2));
  u16(16);
  tag("data");
  u32(data);
  for (size_t i = 0; i < b.frames(); ++i)
    for (int c = 0; c < channels; ++c) {
      const float v = c == 0 ? b.l[i] : b.r[i];
      // Clamping first keeps the cast in range; full scale maps to 32767 and -32767.
      u16(uint16_t(int16_t(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    }
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // The file is closed even after a short write, and a failed close counts as failure too, since
  // buffered data may be written only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace wz::sound
