// The ambience loops: continuous beds of shaped noise (wind, rumble, the fire's roar) looped by
// a crossfade, and voices scattered over the loop (birds, crickets, frogs, an owl, a hawk,
// drips, crackles) whose tails ring on into the next round.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "sounds.h"

namespace wz::sound {

namespace {

// At 44100 frames per second the loop is 1,411,200 frames; bed and events are both cut to this
// length before they are mixed.
constexpr double LOOP_SECONDS = 32.0;
constexpr double FADE_SECONDS = 3.0;
// Room past the loop end for voices that start late. Buffer::add drops frames beyond it, so a
// voice that starts just before 32 s must last under 3 s to ring out whole.
constexpr double TAIL_SECONDS = 3.0;

// A slowly wandering value 0..1 from a few incommensurate sines (gusts, swells).
struct Drift {
  double f[3], p[3];
  Drift(Noise& n, double speed) {
    for (int k = 0; k < 3; ++k) {
      // The multiples 0.7, 1.4 and 2.1 keep the sines apart, and the random factor stops them from
      // lining up. At speed 0.05 the slowest runs at 0.021 to 0.0595 Hz, a swell of about 17 to 48
      // s. Such a drift does not repeat with the loop, which is why beds need the crossfade.
      f[k] = speed * n.range(0.6, 1.7) * (k + 1) * 0.7;
      p[k] = n.range(0, TAU);
    }
  }
  double at(double t) const {
    double v = 0;
    for (int k = 0; k < 3; ++k) v += std::sin(TAU * f[k] * t + p[k]) / (k + 1);
    // The weights 1, 1/2 and 1/3 add up to 1.833, so dividing by 1.84 keeps the result just inside
    // 0..1. Callers use it as an exponent and a gain and rely on that range.
    return 0.5 + 0.5 * v / 1.84;
  }
};

// Wind: pink noise through a band that opens and closes with the gusts.
void wind(Buffer& b, uint64_t seed, double level, double low_hz, double high_hz, double q,
          double speed) {
  Noise n(seed);
  Drift gust(n, speed), pan(n, speed * 0.5);
  Biquad bl(Biquad::Kind::bandpass), br(Biquad::Kind::bandpass);
  for (size_t i = 0; i < b.frames(); ++i) {
    const double t = double(i) / RATE, g = gust.at(t);
    // The gust moves slowly, so new coefficients every 32 frames (0.7 ms) are enough and spare the
    // costly pow and trigonometry. Frame 0 passes the test, so both filters are set before their
    // first run.
    if (i % 32 == 0) {
      // Interpolates by ratio, so equal steps of g are equal musical intervals: from 250 to 900
      // Hz, g = 0.5 gives 474 Hz. Both limits must be above zero.
      bl.set(low_hz * std::pow(high_hz / low_hz, g), q);
      // The right band moves over 0.05..0.95 of the range instead of 0..1, so the two sides differ
      // except near g = 0.5.
      br.set(low_hz * std::pow(high_hz / low_hz, g * 0.9 + 0.05), q);
    }
    // Squaring g saves the loudness for strong gusts: g = 0.5 gives 0.51 of the level, g = 1 all
    // of it, and a lull still keeps 0.35.
    const float amp = float(level * (0.35 + 0.65 * g * g));
    const float pl = float(0.5 + 0.5 * pan.at(t));
    // Left and right take alternate samples of one pink sequence. Their gains lie in 0.5..1.5 and
    // add up to 2, so panning moves the wind without silencing a side.
    b.l[i] += amp * bl.run(n.pink()) * (1.5f - pl);
    b.r[i] += amp * br.run(n.pink()) * (0.5f + pl);
  }
}

// A low rumble or roar: brown noise under a low cutoff, swelling slowly.
void rumble(Buffer& b, uint64_t seed, double level, double hz, double speed) {
  Noise n(seed);
  Drift swell(n, speed);
  // Two one-pole stages in series per side double the slope above the cutoff. The right side is
  // tuned 10% higher so that the channels do not match.
  OnePole lp1, lp2, rp1, rp2;
  lp1.set(hz);
  lp2.set(hz);
  rp1.set(hz * 1.1);
  rp2.set(hz * 1.1);
  for (size_t i = 0; i < b.frames(); ++i) {
    const float amp = float(level * (0.5 + 0.5 * swell.at(double(i) / RATE)));
    b.l[i] += amp * lp2.run(lp1.run(n.brown()));
    b.r[i] += amp * rp2.run(rp1.run(n.brown()));
  }
}

// A steady layer with no drift: white noise above a cutoff, with separate draws and a separate
// filter for each side.
void hiss(Buffer& b, uint64_t seed, double level, double hz) {
  Noise n(seed);
  Biquad hl(Biquad::Kind::highpass), hr(Biquad::Kind::highpass);
  hl.set(hz, 0.7);
  hr.set(hz, 0.7);
  for (size_t i = 0; i < b.frames(); ++i) {
    b.l[i] += float(level) * hl.run(n.white());
    b.r[i] += float(level) * hr.run(n.white());
  }
}

// A tone whose pitch and loudness follow functions of the time since its start.
void voice(Buffer& b, double start, double length, float pan,
           const std::function<double(double)>& hz, const std::function<double(double)>& amp,
           double second = 0.0) {
  // The phase adds up the frequency sample by sample. Computing sin(TAU * hz(u) * u) instead would
  // bend the pitch wrongly whenever hz changes over time.
  double phase = 0;
  const size_t from = frames_of(start), n = frames_of(length);
  for (size_t k = 0; k < n; ++k) {
    const double u = double(k) / RATE;
    phase += hz(u) / RATE;
    // Wrapping to 0..1 keeps the phase precise, and since it removes whole cycles, the second
    // harmonic stays continuous too.
    phase -= std::floor(phase);
    const double v = std::sin(TAU * phase) + second * std::sin(2 * TAU * phase);
    b.add(from + k, float(amp(u) * v), pan);
  }
}

// A songbird: a phrase of quick chirps sweeping through a few kilohertz.
void bird(Buffer& b, Noise& n, double start, float pan, double level) {
  // The cast truncates, so 7 chirps is the usual most. Even 8 at the longest length and gap take
  // 1.51 s, well inside the tail.
  const int chirps = int(n.range(3, 8));
  const double base = n.range(2600, 4200), span = n.range(600, 1800);
  const double len = n.range(0.05, 0.11), gap = n.range(0.03, 0.09);
  const bool up = n.uniform() < 0.5;
  for (int c = 0; c < chirps; ++c) {
    const double s = start + c * (len + gap), shift = n.range(0.9, 1.12);
    voice(
        b, s, len, pan,
        [=](double u) {
          const double x = u / len;
          // The sine makes the pitch rise from the base and return within one chirp; the contour
          // only tilts that arc. With `up` the higher part comes late: 0.64 of the span at x =
          // 0.75 against 0.49 at x = 0.25.
          const double contour = up ? x : 1 - x;
          return base * shift + span * std::sin(PI * contour) * (0.6 + 0.4 * contour);
        },
        [=](double u) { return level * bump(u, len); }, 0.08);
  }
}

// One insect keeps its pitch, tempo and pulse count for the whole stretch, while the spacing and
// loudness of its chirps vary. Pulses of 22 ms start 32 ms apart, leaving 10 ms of silence between
// them.
void cricket(Buffer& b, Noise& n, double from, double to, float pan, double level) {
  const double hz = n.range(4300, 5200), period = n.range(0.35, 0.6);
  const int pulses = int(n.range(3, 5));
  for (double s = from; s < to; s += period * n.range(0.92, 1.08)) {
    const double v = level * n.range(0.6, 1.0);
    for (int p = 0; p < pulses; ++p)
      voice(
          b, s + p * 0.032, 0.022, pan, [=](double) { return hz; },
          [=](double u) { return v * bump(u, 0.022); });
  }
}

// At 200 Hz a buzz falls from 240 to 216 Hz in its 40 ms, and the strong second harmonic (0.6)
// roughens it.
void frog(Buffer& b, Noise& n, double start, float pan, double level) {
  // A croak: a train of low buzzes, each a short falling tone.
  const int pulses = int(n.range(5, 10));
  const double hz = n.range(180, 260);
  for (int p = 0; p < pulses; ++p)
    voice(
        b, start + p * 0.045, 0.04, pan, [=](double u) { return hz * (1.2 - 3 * u); },
        [=](double u) { return level * bump(u, 0.04); }, 0.6);
}

void owl(Buffer& b, double start, float pan, double level) {
  for (int k = 0; k < 3; ++k) {
    // Long, short, long: the hoots cover 0..0.5, 0.65..0.85 and 0.95..1.45 s after the start.
    const double len = k == 1 ? 0.2 : 0.5, s = start + (k == 0 ? 0 : k == 1 ? 0.65 : 0.95);
    voice(
        b, s, len, pan, [=](double u) { return 370 - 40 * u / len; },
        [=](double u) { return level * bump(u, len); }, 0.1);
  }
}

// The cry falls from 2300 to 1310 Hz over 1.1 s, with an 18 Hz trill of 40 Hz either way.
void hawk(Buffer& b, double start, float pan, double level) {
  voice(
      b, start, 1.1, pan, [](double u) { return 2300 - 900 * u + 40 * std::sin(TAU * 18 * u); },
      [=](double u) { return level * std::min(1.0, u / 0.05) * decay(u, 0.4); }, 0.25);
}

// The pitch climbs 12% in the first 20 ms and then holds, as from 1000 to 1120 Hz. The 1 ms ramp
// avoids a click at the start.
void drip(Buffer& b, Noise& n, double start, float pan, double level) {
  const double hz = n.range(900, 1600);
  voice(
      b, start, 0.12, pan, [=](double u) { return hz * (1 + 6 * std::min(u, 0.02)); },
      [=](double u) { return level * std::min(1.0, u / 0.001) * decay(u, 0.014); });
}

// The filter is new for each crackle, so no ringing carries over. The noise comes from the shared
// generator, so changing the 50 ms length shifts the random draws of whatever is placed
// afterwards.
void crackle(Buffer& b, Noise& n, double start, float pan, double level) {
  Biquad bp(Biquad::Kind::bandpass);
  bp.set(n.range(1200, 6000), 1.5);
  const double tau = n.range(0.002, 0.009);
  const size_t from = frames_of(start);
  for (size_t k = 0; k < frames_of(0.05); ++k)
    b.add(from + k, float(level * decay(double(k) / RATE, tau)) * bp.run(n.white()) * 4.0f, pan);
}

// Voices scattered over the loop at random gaps, folded into it.
void scatter(Noise& n, double gap_min, double gap_max,
             const std::function<void(double, float)>& place) {
  // Starts stay below the loop end, but the sound may run past it. `place` may draw from the same
  // generator between gaps, so changing a voice also moves the later ones. The gaps must be
  // positive for the loop to end.
  for (double t = n.range(0, gap_min); t < LOOP_SECONDS; t += n.range(gap_min, gap_max))
    place(t, float(n.range(-0.8, 0.8)));
}

// Beds and events are kept apart because they close the loop differently: the crossfade would fade
// in voices near the start, while folding adds their tails untouched. The generator passed to
// `fill` serves the events; the beds here take seeds of their own, so changing a wind does not
// move the birds.
Buffer ambience(uint64_t seed,
                const std::function<void(Buffer& bed, Buffer& events, Noise& n)>& fill, double room,
                double wet) {
  const size_t loop = frames_of(LOOP_SECONDS);
  Buffer bed(loop + frames_of(FADE_SECONDS), true), events(loop + frames_of(TAIL_SECONDS), true);
  Noise n(seed);
  fill(bed, events, n);
  crossfade_loop(bed, loop, frames_of(FADE_SECONDS));
  fold_loop(events, loop);
  for (size_t i = 0; i < loop; ++i) {
    bed.l[i] += events.l[i];
    bed.r[i] += events.r[i];
  }
  // The reverb comes last because it must hear the finished round, at its final length, to ring
  // across the seam.
  if (wet > 0) reverb_loop(bed, room, 0.4, wet);
  return bed;
}

Buffer day() {
  return ambience(
      201,
      [](Buffer& bed, Buffer& ev, Noise& n) {
        wind(bed, 1, 0.5, 250, 900, 0.6, 0.05);
        scatter(n, 1.5, 4.5, [&](double t, float pan) { bird(ev, n, t, pan, 0.09); });
        // A second, fainter layer of birds, sparser and nearer the middle. It draws after the
        // first layer has finished, so changes to that one reshuffle this one.
        scatter(n, 5.0, 11.0, [&](double t, float pan) { bird(ev, n, t, pan * 0.5f, 0.04); });
      },
      0.5, 0.25);
}

Buffer high() {
  return ambience(
      202,
      [](Buffer& bed, Buffer& ev, Noise& n) {
        wind(bed, 2, 0.8, 180, 1600, 0.9, 0.09);
        wind(bed, 3, 0.25, 700, 1300, 6.0, 0.04);  // the whistle over the ridge
        hawk(ev, 7.5, -0.5f, 0.06);
        hawk(ev, 22.0, 0.6f, 0.04);
        scatter(n, 6.0, 12.0, [&](double t, float pan) { bird(ev, n, t, pan, 0.03); });
      },
      0.8, 0.3);
}

Buffer moor() {
  return ambience(
      203,
      [](Buffer& bed, Buffer& ev, Noise& n) {
        wind(bed, 4, 0.3, 150, 500, 0.6, 0.04);
        // Chirps may start right up to the loop end; their last pulses land in the tail and are
        // folded onto the start.
        for (float pan : {-0.7f, -0.2f, 0.4f, 0.8f})
          cricket(ev, n, n.range(0, 0.5), LOOP_SECONDS, pan, 0.025);
        scatter(n, 1.5, 5.0, [&](double t, float pan) { frog(ev, n, t, pan, 0.12); });
        owl(ev, 12.0, -0.4f, 0.07);
        owl(ev, 27.0, 0.5f, 0.05);
      },
      0.6, 0.3);
}

Buffer crypt() {
  return ambience(
      204,
      [](Buffer& bed, Buffer& ev, Noise& n) {
        rumble(bed, 5, 0.45, 90, 0.05);
        wind(bed, 6, 0.12, 200, 600, 2.0, 0.03);  // air moving through the halls
        scatter(n, 0.6, 3.0, [&](double t, float pan) { drip(ev, n, t, pan, 0.6); });
      },
      0.85, 0.6);
}

Buffer hearth() {
  return ambience(
      205,
      [](Buffer& bed, Buffer& ev, Noise& n) {
        rumble(bed, 7, 1.5, 160, 0.2);
        hiss(bed, 8, 0.015, 3000);
        // Crackles come in clusters, like wood that splits and settles.
        scatter(n, 0.6, 2.2, [&](double t, float pan) {
          // One to five crackles as a rule, all starting within 250 ms of the cluster's time.
          const int k = int(n.range(1, 6));
          for (int c = 0; c < k; ++c)
            crackle(ev, n, t + n.range(0, 0.25), pan * 0.4f, n.range(0.1, 0.4));
        });
        // Under the clusters lies a steady bed of faint crackles, on average one every 0.175 s or
        // so.
        scatter(n, 0.05, 0.3, [&](double t, float pan) { crackle(ev, n, t, pan * 0.3f, 0.05); });
      },
      0.3, 0.15);
}

}  // namespace

// Renders the loop again on each call; the table holds functions, not finished sounds. An unknown
// name gives a mono buffer of zero frames.
Buffer make_ambience(const std::string& name) {
  static const std::map<std::string, std::function<Buffer()>> LOOPS = {
      {"amb_day", day},     {"amb_high", high},     {"amb_moor", moor},
      {"amb_crypt", crypt}, {"amb_hearth", hearth},
  };
  auto it = LOOPS.find(name);
  return it == LOOPS.end() ? Buffer() : it->second();
}

}  // namespace wz::sound
