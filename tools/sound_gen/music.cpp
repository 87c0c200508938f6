// Music: a score in text (assets/music/*.txt) played by our instruments into a stereo loop.
//
// Score lines (a line starting with # is a comment):
//   tempo 80                      quarter notes per minute
//   room 0.6 0.35                 the reverb's size and its wet level
//   voice harp pluck -4 -0.3      a part: its name, instrument, gain in dB and pan (-1..1)
//   harp: /2 F3 C4 A4 - | [ ... ]2
// A part's tokens: a note (C4, F#3, Bb2) or a chord (F3+A3+C4), "." a rest, "-" holding the
// last note one step longer, "/N" or "*N" setting the step to 1/N or N beats, "vX" the
// velocity (0..1), "[" ... "]N" a group played N times, "|" nothing (bar lines for the eye).
// Drum parts take K (kick), S (snare), H (hat) and T (tom) for notes. Every part must last
// as long as the longest one: that length is the loop.
#include <cctype>
#include <cmath>
#include <map>
#include <sstream>

#include "sounds.h"

namespace wz::sound {

namespace {

// One struck note or chord: its keys start together and share one length and velocity.
struct Note {
  double start = 0, length = 0;  // in beats
  std::vector<int> keys;         // MIDI note numbers, or drum letters
  double velocity = 0.8;
};

// A voice of the score. Its tokens pile up from all of its lines first, so a group may open on one
// line and close on another; read_part then turns them into notes.
struct Part {
  std::string instrument;
  double gain_db = 0;
  float pan = 0;
  std::vector<std::string> tokens;
  std::vector<Note> notes;
  double beats = 0;
};

// Gives -1 for anything that is not a note, so valid keys must stay at 0 or above. F#3 is 5 + 1 +
// 12 * 4 = 54 and C4 is 60. Drum letters sit above every pitch: K is 1075, while the highest
// spelling, B#9, gives 132.
int key_of(const std::string& s) {
  if (s.size() == 1 && std::string("KSHT").find(s[0]) != std::string::npos) return 1000 + s[0];
  static const std::map<char, int> STEPS = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                            {'G', 7}, {'A', 9}, {'B', 11}};
  if (s.size() < 2 || !STEPS.count(s[0])) return -1;
  int key = STEPS.at(s[0]);
  size_t i = 1;
  if (s[i] == '#')
    key += 1, ++i;
  else if (s[i] == 'b')
    key -= 1, ++i;
  // Exactly one octave digit must remain. For "C#" the length test already fails, so s[i] is not
  // read past the letters.
  if (i + 1 != s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
  return key + 12 * (s[i] - '0' + 1);
}

// Equal temperament from A4: key 69 gives 440 Hz, and key 57, an octave lower, 220 Hz.
double hz_of(int key) {
  return 440.0 * std::pow(2.0, (key - 69) / 12.0);
}

// Expands groups and turns tokens into notes; false with the reason.
bool read_part(Part& p, std::string* error) {
  std::vector<std::string> flat;
  // A stack of the places in `flat` where the still open groups begin, which is what lets groups
  // nest: "[ C4 [ D4 ]2 ]2" becomes C4 D4 D4 C4 D4 D4.
  std::vector<size_t> opens;
  for (const std::string& t : p.tokens) {
    if (t == "[") {
      opens.push_back(flat.size());
    } else if (t[0] == ']') {
      if (opens.empty()) return *error = "a ] without [", false;
      // A bare "]" means twice. The first playing is already in `flat`, so "]3" appends two
      // copies, and "]0" or "]1" none.
      const int times = t.size() > 1 ? std::atoi(t.c_str() + 1) : 2;
      // Has to be a copy: growing `flat` from a range of itself would read through invalid
      // iterators.
      const std::vector<std::string> group(flat.begin() + long(opens.back()), flat.end());
      opens.pop_back();
      for (int k = 1; k < times; ++k) flat.insert(flat.end(), group.begin(), group.end());
    } else if (t != "|") {
      flat.push_back(t);
    }
  }
  if (!opens.empty()) return *error = "a [ without ]", false;
  // Step and velocity hold until changed. Groups are already written out here, so a step set
  // inside a group is still in force when its next round begins.
  double step = 1, at = 0, velocity = 0.8;
  for (const std::string& t : flat) {
    if (t[0] == '/' || t[0] == '*') {
      const double n = std::atof(t.c_str() + 1);
      if (n <= 0) return *error = "bad step " + t, false;
      step = t[0] == '/' ? 1.0 / n : n;
    } else if (t[0] == 'v' && t.size() > 1) {
      velocity = std::atof(t.c_str() + 1);
    } else if (t == ".") {
      at += step;
    } else if (t == "-") {
      if (p.notes.empty()) return *error = "a - before any note", false;
      // Adds the step of this moment, not the note's own: "/2 C4 *1 -" lasts 1.5 beats.
      p.notes.back().length += step;
      at += step;
    } else {
      Note n{at, step, {}, velocity};
      std::stringstream chord(t);
      std::string one;
      // The keys of a chord share one Note: F3+A3+C4 gives 53, 57 and 60.
      while (std::getline(chord, one, '+')) {
        const int key = key_of(one);
        if (key < 0) return *error = "not a note: " + one, false;
        n.keys.push_back(key);
      }
      p.notes.push_back(n);
      at += step;
    }
  }
  // Trailing rests count, so a part that falls silent early can be filled up to the loop's length.
  p.beats = at;
  return true;
}

// ---- the instruments: one note, mono, with its own release tail ----

std::vector<float> note_pad(double hz, double held, double vel, double attack, double release,
                            int saws, double bright, double vibrato) {
  // The release is rendered after the held time, so the note overlaps whatever follows it.
  std::vector<float> out(frames_of(held + release));
  std::vector<double> phase(size_t(saws), 0.0);
  // Two one-pole filters in series cut the saws' upper partials more steeply than one would. The
  // cutoff follows the pitch but stops at 5000 Hz.
  OnePole a, b;
  a.set(std::min(hz * bright, 5000.0));
  b.set(std::min(hz * bright, 5000.0));
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / RATE;
    const double vib = 1.0 + vibrato * std::sin(TAU * 5.2 * t) * std::min(1.0, t / 0.6);
    double v = 0;
    for (int k = 0; k < saws; ++k) {
      // Spreads the saws evenly around the pitch, 0.45% apart: three of them run at 0.9955, 1 and
      // 1.0045 times it. Their slow beating makes the sound wide.
      const double f = hz * vib * (1.0 + 0.0045 * (k - (saws - 1) * 0.5));
      double& p = phase[size_t(k)];
      p += f / RATE;
      p -= std::floor(p);
      v += saw_blep(p, f / RATE);
    }
    out[i] = float(vel * adsr(t, held, attack, 0.3, 0.85, release) * b.run(a.run(float(v / saws))));
  }
  return out;
}

// A sine with two weaker harmonics, plus noise filtered around twice the pitch for the breath. The
// vibrato sets in after 0.25 s and is full at 0.65 s, so short notes stay steady.
std::vector<float> note_flute(double hz, double held, double vel, uint64_t seed) {
  std::vector<float> out(frames_of(held + 0.25));
  Noise n(seed);
  Biquad breath(Biquad::Kind::bandpass);
  breath.set(hz * 2, 3.0);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / RATE;
    const double vib =
        1.0 + 0.005 * std::sin(TAU * 5.0 * t) * std::min(1.0, std::max(0.0, t - 0.25) / 0.4);
    // The phase is summed step by step because the vibrato keeps changing the frequency. Wrapping
    // it at 1 makes no jump, since the harmonics are whole multiples.
    phase += hz * vib / RATE;
    phase -= std::floor(phase);
    const double tone =
        std::sin(TAU * phase) + 0.22 * std::sin(2 * TAU * phase) + 0.06 * std::sin(3 * TAU * phase);
    const double env = adsr(t, held, 0.07, 0.2, 0.8, 0.2);
    out[i] = float(vel * env * (0.8 * tone + 0.6 * breath.run(n.white())));
  }
  return out;
}

// Rings for at least four times `tau`, however short the written note: 6.4 s for "bell" and 12 s
// for "toll".
std::vector<float> note_bell(double hz, double held, double vel, double tau) {
  std::vector<float> out(frames_of(std::max(held, tau * 4.0)));
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / RATE;
    // Bends the phase of the main tone, which adds clanging partials. It dies away four times as
    // fast as the bell itself, so the strike is bright and the rest nearly pure.
    const double mod = 1.6 * decay(t, tau * 0.25) * std::sin(TAU * hz * 3.5 * t);
    const double v =
        std::sin(TAU * hz * t + mod) + 0.3 * std::sin(TAU * hz * 2.76 * t) * decay(t, tau * 0.4);
    out[i] = float(vel * std::min(1.0, t / 0.002) * decay(t, tau) * v);
  }
  return out;
}

std::vector<float> note_bass(double hz, double held, double vel, bool saw) {
  std::vector<float> out(frames_of(held + 0.15));
  double phase = 0;
  OnePole lp;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / RATE;
    phase += hz / RATE;
    phase -= std::floor(phase);
    double v;
    if (saw) {
      // The cutoff starts high and falls towards 1.5 times the pitch, which gives each note a
      // plucked edge.
      lp.set(hz * (1.5 + 7.0 * decay(t, 0.08)));
      v = lp.run(float(saw_blep(phase, hz / RATE))) * 1.3;
    } else {
      // The triangle sounds an octave above the sine; fmod brings its doubled phase back into
      // 0..1.
      v = std::sin(TAU * phase) + 0.25 * triangle(std::fmod(phase * 2.0, 1.0));
    }
    out[i] = float(vel * adsr(t, held, 0.008, 0.25, 0.7, 0.12) * v);
  }
  return out;
}

std::vector<float> note_brass(double hz, double held, double vel) {
  std::vector<float> out(frames_of(held + 0.2));
  double phase = 0;
  Biquad lp(Biquad::Kind::lowpass);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / RATE;
    const double vib = 1.0 + 0.006 * std::sin(TAU * 5.5 * t) * std::min(1.0, t / 0.4);
    phase += hz * vib / RATE;
    phase -= std::floor(phase);
    const double env = adsr(t, held, 0.05, 0.2, 0.8, 0.15);
    // The filter opens with the envelope, so louder moments are brighter. Setting it on every 16th
    // frame is often enough for so slow a change, and frame 0 sets it before its first run.
    if (i % 16 == 0) lp.set(hz * (1.2 + 5.0 * env), 1.2);
    out[i] = float(vel * env * lp.run(float(saw_blep(phase, hz * vib / RATE))));
  }
  return out;
}

// Two slightly detuned saws go through three bandpass filters. Those stay at fixed frequencies
// whatever the note, as the resonances of a mouth do, and that makes the vowel.
std::vector<float> note_choir(double hz, double held, double vel) {
  std::vector<float> out(frames_of(held + 1.2));
  double p1 = 0, p2 = 0;
  Biquad f1(Biquad::Kind::bandpass), f2(Biquad::Kind::bandpass), f3(Biquad::Kind::bandpass);
  f1.set(750, 5);  // an open "ah"
  f2.set(1150, 6);
  f3.set(2800, 8);
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / RATE;
    const double vib = 1.0 + 0.004 * std::sin(TAU * 4.6 * t);
    p1 += hz * vib / RATE;
    // Dividing by the vibrato moves this voice down while the first moves up, so the two never
    // sway as one.
    p2 += hz * 1.006 / vib / RATE;
    p1 -= std::floor(p1);
    p2 -= std::floor(p2);
    const float src = float(saw_blep(p1, hz / RATE) + saw_blep(p2, hz / RATE)) * 0.5f;
    const double env = adsr(t, held, 0.6, 0.5, 0.9, 1.2);
    out[i] =
        float(vel * env * (2.0 * f1.run(src) + 1.4 * f2.run(src) + 0.5 * f3.run(src) + 0.15 * src));
  }
  return out;
}

std::vector<float> note_organ(double hz, double held, double vel) {
  std::vector<float> out(frames_of(held + 3.0));
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / RATE;
    const double v = std::sin(TAU * hz * t) + 0.5 * std::sin(TAU * hz * 2 * t) +
                     0.2 * std::sin(TAU * hz * 3 * t) + 0.1 * std::sin(TAU * hz * 4.01 * t);
    // A slow swell between 0.7 and 1.0, one round in about 3.3 s.
    const double trem = 0.85 + 0.15 * std::sin(TAU * 0.3 * t);
    out[i] = float(vel * adsr(t, held, 2.5, 1.0, 0.9, 3.0) * trem * v * 0.6);
  }
  return out;
}

std::vector<float> note_pluck(double hz, double held, double vel, double sustain, double damp,
                              uint64_t seed) {
  // A long note cannot outlast the string. With a sustain of 2.6, a note held 0.5 s gets 1.8 s,
  // and one held 4 s stops at 3.12 s instead of 5.3.
  const double len = std::min(held + sustain * 0.5, sustain * 1.2);
  std::vector<float> out = pluck(hz, len, sustain, damp, seed);
  // The cut above may fall while the string still sounds, so the last 80 ms run down in a straight
  // line to avoid a click.
  const size_t fade = std::min(out.size(), frames_of(0.08));
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] *= float(vel);
    if (i + fade >= out.size()) out[i] *= float(out.size() - i) / float(fade);
  }
  return out;
}

// `which` is the letter itself, with the 1000 of key_of taken off again. A drum's length is fixed
// and takes no notice of the written one.
std::vector<float> note_drum(int which, double vel, uint64_t seed) {
  Noise n(seed);
  std::vector<float> out(frames_of(which == 'T' ? 0.5 : which == 'K' ? 0.4 : 0.25));
  Biquad bp(Biquad::Kind::bandpass), hp(Biquad::Kind::highpass);
  bp.set(1800, 0.9);
  hp.set(7000, 0.7);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / RATE;
    double v = 0;
    switch (which) {
      case 'K':
        // The pitch drops quickly towards 45 Hz, which is heard as the thump.
        phase += (45 + 110 * decay(t, 0.03)) / RATE;
        v = std::sin(TAU * phase) * decay(t, 0.16) * 1.4;
        break;
      case 'S':
        phase += 185.0 / RATE;
        v = 0.5 * std::sin(TAU * phase) * decay(t, 0.05) + 1.2 * bp.run(n.white()) * decay(t, 0.07);
        break;
      case 'H':
        v = 0.7 * hp.run(n.white()) * decay(t, 0.025);
        break;
      default:  // tom
        phase += (75 + 50 * decay(t, 0.08)) / RATE;
        v = std::sin(TAU * phase) * decay(t, 0.22);
        break;
    }
    out[i] = float(vel * std::min(1.0, t / 0.001) * v);
  }
  return out;
}

// Drum keys are handled before the instrument's name is looked at, so a part of drums alone may
// name any instrument. For other keys an unknown name clears `known` and gives no samples.
std::vector<float> play_note(const std::string& inst, int key, double held, double vel,
                             uint64_t seed, bool* known) {
  *known = true;
  if (key >= 1000) return note_drum(key - 1000, vel, seed);
  const double hz = hz_of(key);
  if (inst == "pluck") return note_pluck(hz, held, vel, 2.6, 0.35, seed);  // harp
  if (inst == "lute") return note_pluck(hz, held, vel, 1.2, 0.7, seed);
  if (inst == "glass") return note_pluck(hz, held, vel, 3.5, 0.1, seed);
  if (inst == "flute") return note_flute(hz, held, vel, seed);
  if (inst == "pad") return note_pad(hz, held, vel, 0.8, 1.6, 3, 3.0, 0.0);
  if (inst == "strings") return note_pad(hz, held, vel, 0.15, 0.5, 4, 6.0, 0.004);
  if (inst == "bell") return note_bell(hz, held, vel, 1.6);
  if (inst == "toll") return note_bell(hz, held, vel, 3.0);
  if (inst == "bass") return note_bass(hz, held, vel, false);
  if (inst == "sawbass") return note_bass(hz, held, vel, true);
  if (inst == "brass") return note_brass(hz, held, vel);
  if (inst == "choir") return note_choir(hz, held, vel);
  if (inst == "organ") return note_organ(hz, held, vel);
  *known = false;
  return {};
}

}  // namespace

// Reads the whole score first, then expands the parts, checks their lengths and only then renders.
// Each failure returns an empty buffer with the reason in `error`, which may be null.
Buffer make_music(const std::string& score, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  double tempo = 90, room = 0.6, wet = 0.3;
  std::map<std::string, Part> parts;
  std::vector<std::string> order;
  std::istringstream in(score);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::istringstream words(line);
    std::string head;
    if (!(words >> head) || head[0] == '#') continue;  // "#" only opens a comment line: F#3
    auto fail = [&](const std::string& why) {
      *error = "line " + std::to_string(number) + ": " + why;
      return Buffer();
    };
    if (head == "tempo") {
      // One tempo serves the whole track: it is applied after reading, so the last such line
      // counts, wherever it stands.
      if (!(words >> tempo) || tempo < 20 || tempo > 300) return fail("bad tempo");
    } else if (head == "room") {
      if (!(words >> room >> wet)) return fail("room needs size and wet level");
    } else if (head == "voice") {
      std::string name;
      Part p;
      if (!(words >> name >> p.instrument >> p.gain_db >> p.pan))
        return fail("voice needs 4 words");
      parts[name] = p;
      order.push_back(name);
    } else if (head.back() == ':' && parts.count(head.substr(0, head.size() - 1))) {
      Part& p = parts[head.substr(0, head.size() - 1)];
      for (std::string t; words >> t;) p.tokens.push_back(t);
    } else {
      return fail("unknown: " + head);
    }
  }
  double beats = 0;
  for (auto& [name, p] : parts) {
    if (!read_part(p, error)) return *error = name + ": " + *error, Buffer();
    beats = std::max(beats, p.beats);
  }
  if (parts.empty() || beats <= 0) return *error = "no notes", Buffer();
  // The tolerance is for steps such as 1/3, whose sums are not exact in floating point.
  for (const auto& [name, p] : parts)
    if (std::fabs(p.beats - beats) > 1e-6)
      return *error = name + " lasts " + std::to_string(p.beats) + " beats, the loop " +
                      std::to_string(beats),
             Buffer();

  const double beat = 60.0 / tempo;
  const size_t loop = frames_of(beats * beat);
  // Room for tails past the loop's end: the longest, a "toll" struck at the very end, needs 12 s.
  Buffer out(loop + frames_of(14.0), true);
  // Counts up once per key, in the order the voices were declared, so repeated notes differ
  // slightly yet the same score gives the same samples.
  uint64_t seed = 1;
  for (const std::string& name : order) {
    const Part& p = parts[name];
    // Decibels to a factor: -4 dB is about 0.63.
    const float gain = float(std::pow(10.0, p.gain_db / 20.0));
    for (const Note& n : p.notes)
      for (int key : n.keys) {
        bool known = false;
        const std::vector<float> v =
            play_note(p.instrument, key, n.length * beat, n.velocity, ++seed, &known);
        if (!known) return *error = name + ": no instrument " + p.instrument, Buffer();
        const size_t at = frames_of(n.start * beat);
        for (size_t i = 0; i < v.size(); ++i) out.add(at + i, v[i] * gain, p.pan);
      }
  }
  // The tails are folded in before the reverb, so that it works on the loop as it will be heard.
  fold_loop(out, loop);
  reverb_loop(out, room, 0.35, wet);
  return out;
}

}  // namespace wz::sound
