// The one-shot effects: short mono sounds built from envelopes, noise, filtered sweeps, simple
// frequency modulation and plucked strings.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "sounds.h"

namespace wz::sound {

namespace {

using Fill = std::function<float(double t, size_t i)>;

// Calls `fill` once per frame in order from frame 0. The effects rely on this: their phases,
// filters and noise live in locals captured by reference and advance with each call. The result is
// mono.
Buffer render(double seconds, const Fill& fill) {
  Buffer b(frames_of(seconds));
  for (size_t i = 0; i < b.frames(); ++i) b.l[i] = fill(double(i) / RATE, i);
  return b;
}

// A sine whose frequency follows a function of time.
struct Sweep {
  // Holds the position within the cycle between calls, so the pitch can change at any sample
  // without a jump. Each partial needs its own Sweep, run once per frame.
  double phase = 0;
  float run(double hz) {
    phase += hz / RATE;
    phase -= std::floor(phase);
    return float(std::sin(TAU * phase));
  }
};

// Moves by equal ratios, as the ear hears pitch: halfway from 1400 to 180 is 502 Hz, not 790. `u`
// is clamped, so a sweep holds its last value once its time is over. Both ends must be above zero.
double lerp_exp(double a, double b, double u) {
  return a * std::pow(b / a, std::clamp(u, 0.0, 1.0));
}

Buffer bolt() {
  Noise n(101);
  Sweep s, m;
  Biquad bp(Biquad::Kind::bandpass);
  double saw = 0;
  return render(0.55, [&](double t, size_t) {
    const double hz = lerp_exp(1400, 180, t / 0.5);
    // The sawtooth keeps its own phase because saw_blep needs both the phase and the step per
    // sample.
    saw += hz / RATE;
    saw -= std::floor(saw);
    // A 37 Hz tremolo that moves the sawtooth's gain between 0.2 and 1.0.
    const double wobble = m.run(37) * 0.4;
    const float zap = float(saw_blep(saw, hz / RATE) * (0.6 + wobble));
    bp.set(lerp_exp(5000, 900, t / 0.55), 1.4);
    // Crackle: noise gated in short random bursts.
    const float crackle = bp.run(n.white()) * (n.uniform() < 0.35 ? 2.0f : 0.3f);
    // The 4 ms ramp removes the click of a sudden start, and the decay leaves about 3% of the
    // level at the end.
    const double env = std::min(1.0, t / 0.004) * decay(t, 0.16);
    return float(env * (0.55 * zap + 0.9 * crackle + 0.3 * s.run(hz * 0.5)));
  });
}

Buffer cast() {
  Noise n(102);
  Sweep a, b, c;
  Biquad bp(Biquad::Kind::bandpass);
  return render(0.9, [&](double t, size_t) {
    const double u = t / 0.9, hz = lerp_exp(420, 1250, u);
    bp.set(lerp_exp(800, 6000, u), 3.0);
    // The power 0.6 pulls the peak of the arc forward to about 0.28 s of the 0.9, so the spell
    // swells quickly and trails off.
    const double env = std::sin(PI * std::pow(u, 0.6)) * (1 - u * 0.3);
    // The ratios 1.503 and 2.01 lie slightly off a pure fifth and octave, which keeps the partials
    // from fusing into one still tone.
    const float tone = a.run(hz) * 0.5f + b.run(hz * 1.503) * 0.3f + c.run(hz * 2.01) * 0.2f;
    const float shimmer = float(std::sin(TAU * 11 * t) * 0.3 + 0.7);
    return float(env * (0.5 * tone * shimmer + 0.8 * bp.run(n.white())));
  });
}

Buffer death() {
  Noise n(103);
  Biquad lp(Biquad::Kind::lowpass), f1(Biquad::Kind::bandpass), thud(Biquad::Kind::lowpass);
  double phase = 0;
  thud.set(180, 0.8);
  return render(1.4, [&](double t, size_t) {
    // A falling groan with a slow wobble, then the body striking the ground.
    const double hz = lerp_exp(190, 70, t / 1.0) * (1 + 0.03 * std::sin(TAU * 6 * t));
    phase += hz / RATE;
    phase -= std::floor(phase);
    lp.set(lerp_exp(1800, 300, t / 1.1), 0.9);
    f1.set(520, 2.0);
    const float voice = lp.run(float(saw_blep(phase, hz / RATE)));
    // The groan holds until 0.9 s and has fallen to 0.61 when the strike begins at 0.95 s, so the
    // two overlap.
    const double groan = std::min(1.0, t / 0.05) * (t < 0.9 ? 1.0 : decay(t - 0.9, 0.1));
    const double hit_t = t - 0.95;
    // Noise enters the thud filter only from the strike on; until then it is fed silence and rests
    // at zero.
    const float body = hit_t > 0 ? float(thud.run(n.white()) * 5.0 * decay(hit_t, 0.09) +
                                         std::sin(TAU * 60 * hit_t) * decay(hit_t, 0.15))
                                 : thud.run(0.0f);
    return float(groan * (0.7 * voice + 0.5 * f1.run(voice)) + 0.8 * body);
  });
}

// Tones with inharmonic partials that ring out, like small bells.
float chime(double t, double hz, double tau) {
  // Lets a caller delay a chime by passing `t - start`: it stays silent until its time comes.
  if (t < 0) return 0;
  const double env = std::min(1.0, t / 0.003) * decay(t, tau);
  // The modulator at 3.5 times the pitch creates the partials that are not whole multiples. Its
  // depth dies faster than the loudness, so the strike is bright and the ring purer. The pitch is
  // fixed, so the phase can come straight from `t` with no stored state.
  const double mod = 1.3 * decay(t, tau * 0.4) * std::sin(TAU * hz * 3.5 * t);
  return float(env * std::sin(TAU * hz * t + mod));
}

Buffer heal() {
  Noise n(104);
  Biquad hp(Biquad::Kind::highpass);
  hp.set(5000, 0.7);
  const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0};
  return render(1.4, [&](double t, size_t) {
    float v = 0;
    // The notes enter 90 ms apart, at 0, 0.09, 0.18 and 0.27 s, and ring over one another.
    for (int k = 0; k < 4; ++k) v += chime(t - 0.09 * k, notes[k], 0.35) * 0.3f;
    const double air = bump(t, 1.2) * 0.12;
    return float(v + air * hp.run(n.white()));
  });
}

Buffer hit() {
  Noise n(105);
  Biquad lp(Biquad::Kind::lowpass);
  lp.set(1400, 0.7);
  Sweep s;
  return render(0.3, [&](double t, size_t) {
    const float burst = lp.run(n.white()) * float(decay(t, 0.025));
    // The knock drops from 150 to 55 Hz in 120 ms and fades more slowly than the noise burst (60
    // ms against 25), so the blow ends on its low part.
    const float knock = s.run(lerp_exp(150, 55, t / 0.12)) * float(decay(t, 0.06));
    return float(std::min(1.0, t / 0.0015) * (1.2 * burst + 0.9 * knock));
  });
}

Buffer hurt() {
  Noise n(106);
  Biquad f1(Biquad::Kind::bandpass), f2(Biquad::Kind::bandpass), f3(Biquad::Kind::bandpass);
  f1.set(650, 4.0);
  f2.set(1080, 5.0);
  f3.set(2500, 6.0);
  double phase = 0;
  return render(0.42, [&](double t, size_t) {
    // A short "uh" from a buzzing voice through three vowel resonances, pitch falling.
    const double hz = lerp_exp(240, 150, t / 0.35);
    phase += hz / RATE;
    phase -= std::floor(phase);
    // Drawn once per frame and fed to all three resonances, which work side by side like the
    // formants of one throat. The little noise adds breath.
    const float src = float(saw_blep(phase, hz / RATE)) + 0.15f * n.white();
    const double env = std::min(1.0, t / 0.015) * (t < 0.2 ? 1.0 : decay(t - 0.2, 0.06));
    return float(env * (1.6 * f1.run(src) + 1.1 * f2.run(src) + 0.5 * f3.run(src)));
  });
}

Buffer levelup() {
  Noise n(107);
  Biquad hp(Biquad::Kind::highpass);
  hp.set(6000, 0.7);
  const double notes[] = {523.25, 659.25, 783.99, 1046.5, 1318.5};
  // One phase per note, since all five can sound together. A note that has not started is skipped,
  // so its phase stays at 0 until then.
  std::vector<double> phase(5, 0.0);
  return render(2.0, [&](double t, size_t) {
    float v = 0;
    for (int k = 0; k < 5; ++k) {
      const double start = 0.11 * k, u = t - start;
      if (u < 0) continue;
      // The last note is held longer: it starts at 0.44 s, is released at 1.34 and is silent at
      // 1.84, inside the 2 s rendered.
      const double hold = k == 4 ? 0.9 : 0.35;
      const double env = adsr(u, hold, 0.01, 0.15, 0.6, 0.5);
      phase[size_t(k)] += notes[k] * (1 + 0.004 * std::sin(TAU * 5.5 * u)) / RATE;
      phase[size_t(k)] -= std::floor(phase[size_t(k)]);
      const double p = phase[size_t(k)];
      // A bright brass-like tone: a square softened by its own triangle.
      v += float(env * (0.35 * square_blep(p, notes[k] / RATE) + 0.5 * triangle(p)) * 0.25);
    }
    // bump is zero outside its span, so the sparkle sounds from 0.4 to 1.8 s; the filter runs the
    // whole time and is already settled when it is heard.
    const float sparkle = hp.run(n.white()) * float(bump(t - 0.4, 1.4) * 0.25);
    return v + sparkle + 0.2f * chime(t - 0.45, 2637.0, 0.5);
  });
}

// Built from chimes alone, so it needs no noise or stored state. The clinks start at 0, 70 and 150
// ms, the last ringing longest.
Buffer loot() {
  return render(0.6, [&](double t, size_t) {
    // Coins: three quick metallic clinks.
    return 0.6f * chime(t, 2637.0, 0.08) + 0.5f * chime(t - 0.07, 3520.0, 0.07) +
           0.45f * chime(t - 0.15, 3135.9, 0.12);
  });
}

Buffer portal() {
  Noise n(109);
  Biquad bp(Biquad::Kind::bandpass), bp2(Biquad::Kind::bandpass);
  Sweep s, s2;
  return render(1.5, [&](double t, size_t) {
    const double u = t / 1.5;
    // The sine peaks at u = 0.625, so the band climbs to 3200 Hz at about 0.94 s and sinks back to
    // some 1100 Hz by the end.
    const double centre = lerp_exp(250, 3200, std::sin(PI * u * 0.8));
    bp.set(centre, 4.0);
    bp2.set(centre * 1.5, 4.0);
    // Both bands filter the same noise sample, so they move as one whoosh with two peaks, the
    // upper at 1.5 times the lower.
    const float w = n.white();
    const float whoosh = 1.4f * bp.run(w) + 1.0f * bp2.run(w);
    const float hum = 0.35f * s.run(lerp_exp(110, 220, u)) + 0.2f * s2.run(lerp_exp(165, 330, u));
    return float(bump(t, 1.5) * (whoosh + hum * (0.6 + 0.4 * std::sin(TAU * 7 * t))));
  });
}

// A footstep: a few tiny grains of filtered noise in a quick cluster, plus a body knock.
Buffer step(uint64_t seed, double grain_hz, double body_hz, double body_level, double length) {
  Noise n(seed);
  Biquad bp(Biquad::Kind::bandpass), lp(Biquad::Kind::lowpass);
  bp.set(grain_hz, 1.2);
  lp.set(body_hz * 2.5, 0.7);
  Sweep s;
  double grains[5];
  // The grain times are drawn once, before rendering, and fall in the first 45% of the step:
  // within 72 ms for a length of 0.16 s. Later grains would be cut by the end.
  for (double& g : grains) g = n.range(0.0, length * 0.45);
  return render(length, [&](double t, size_t) {
    double env = 0;
    // Grains that overlap add up, so a tight cluster is louder than a loose one.
    for (double g : grains) env += t >= g ? decay(t - g, 0.012) : 0.0;
    const float crunch = bp.run(n.white()) * float(env);
    const float body = float(body_level * decay(t, 0.03)) * (s.run(body_hz) + lp.run(n.white()));
    return float(std::min(1.0, t / 0.002)) * (crunch + body);
  });
}

Buffer stomp() {
  Noise n(112);
  Biquad lp(Biquad::Kind::lowpass);
  lp.set(220, 0.8);
  Sweep s;
  return render(1.3, [&](double t, size_t) {
    // The boom falls from 90 to 28 Hz in half a second and holds there, while the noise fades more
    // slowly and carries the end.
    const float boom = s.run(lerp_exp(90, 28, t / 0.5)) * float(decay(t, 0.3));
    const float rumble = lp.run(n.brown() + 0.3f * n.white()) * float(decay(t, 0.45));
    return float(std::min(1.0, t / 0.003) * (1.0 * boom + 2.2 * rumble));
  });
}

Buffer swing() {
  Noise n(113);
  Biquad bp(Biquad::Kind::bandpass);
  return render(0.38, [&](double t, size_t) {
    const double u = t / 0.38;
    // The band rises to 2600 Hz at about 0.27 s, when the sine peaks, and drops slightly after, as
    // a blade passing by.
    bp.set(lerp_exp(450, 2600, std::sin(PI * u * 0.7)), 2.2);
    // The power 1.5 narrows the bump, so the swing is heard as one quick rush around its middle.
    return float(std::pow(bump(t, 0.38), 1.5) * 2.2 * bp.run(n.white()));
  });
}

Buffer warn() {
  double p1 = 0, p2 = 0;
  Biquad lp(Biquad::Kind::lowpass);
  return render(1.1, [&](double t, size_t) {
    // Two low horn blasts, the second a little higher: something is coming.
    const bool second = t >= 0.5;
    // The time starts again for the second blast, so both envelopes play twice. The first blast is
    // silent from 0.44 s, before the pitch changes at 0.5 s, so the change is not heard as a jump.
    const double u = second ? t - 0.5 : t;
    const double base = second ? 123.5 : 110.0;
    p1 += base / RATE;
    p2 += base * 1.5 / RATE;
    p1 -= std::floor(p1);
    p2 -= std::floor(p2);
    // The filter opens with the attack up to 1700 Hz and closes again, which gives the blare of a
    // horn. Its envelope starts at 0, hence the base of 300 Hz.
    lp.set(300 + 1400 * adsr(u, 0.3, 0.05, 0.2, 0.5, 0.15), 1.5);
    const double env = adsr(u, 0.32, 0.03, 0.1, 0.8, 0.12);
    const float horn = float(saw_blep(p1, base / RATE) + 0.6 * saw_blep(p2, base * 1.5 / RATE));
    return float(env * lp.run(horn) * (0.85 + 0.15 * std::sin(TAU * 9 * t)));
  });
}

}  // namespace

// Renders the sound anew on each call; fixed seeds make the noise repeat. The two footsteps share
// one function with different settings: grass has brighter grains and a faint body, stone a strong
// knock. An unknown name gives a buffer of zero frames.
Buffer make_effect(const std::string& name) {
  static const std::map<std::string, std::function<Buffer()>> EFFECTS = {
      {"bolt", bolt},
      {"cast", cast},
      {"death", death},
      {"heal", heal},
      {"hit", hit},
      {"hurt", hurt},
      {"levelup", levelup},
      {"loot", loot},
      {"portal", portal},
      {"step_grass", [] { return step(110, 3200, 90, 0.25, 0.16); }},
      {"step_stone", [] { return step(111, 1500, 260, 0.9, 0.13); }},
      {"stomp", stomp},
      {"swing", swing},
      {"warn", warn},
  };
  auto it = EFFECTS.find(name);
  return it == EFFECTS.end() ? Buffer() : it->second();
}

}  // namespace wz::sound
