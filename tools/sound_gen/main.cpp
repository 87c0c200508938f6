// The sound generator: writes every effect, ambience loop and music track the game names as an
// Ogg Vorbis file into a folder, the same bytes on every run.
//   sound_gen [--wav] SCORES_DIR OUT_DIR [NAME...]     (no names: all of them)
// --wav also writes each as 16-bit WAV, the reference to hold the encoded files against.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "ogg_writer.h"
#include "sounds.h"

namespace wz::sound {

std::vector<Recipe> recipes() {
  std::vector<Recipe> out;
  for (const char* n : {"bolt", "cast", "death", "heal", "hit", "hurt", "levelup", "loot", "portal",
                        "step_grass", "step_stone", "stomp", "swing", "warn"})
    out.push_back({n, Kind::effect});
  for (const char* n : {"amb_day", "amb_high", "amb_moor", "amb_crypt", "amb_hearth"})
    out.push_back({n, Kind::ambience});
  for (const char* n : {"music_village", "music_high", "music_frost", "music_crypt", "music_boss"})
    out.push_back({n, Kind::music});
  return out;
}

namespace {

// Effects are short and mono: a little more quality costs next to nothing.
constexpr float EFFECT_QUALITY = 0.5f;
constexpr float LOOP_QUALITY = 0.4f;

// The stream's serial number: fixed per name, so the bytes are too.
int serial_of(const std::string& name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return int(h & 0x7fffffff);
}

// Makes and writes one sound; "" or what went wrong.
std::string make(const Recipe& r, const std::string& scores, const std::string& out, bool wav) {
  Buffer b;
  if (r.kind == Kind::effect) {
    b = make_effect(r.name);
    trim_tail(b);
  } else if (r.kind == Kind::ambience) {
    b = make_ambience(r.name);
  } else {
    std::ifstream f(scores + "/" + r.name + ".txt");
    if (!f) return r.name + ": no score in " + scores;
    std::stringstream text;
    text << f.rdbuf();
    std::string error;
    b = make_music(text.str(), &error);
    if (b.frames() == 0) return r.name + ": " + error;
  }
  if (b.frames() == 0) return r.name + ": nothing made";
  normalize(b, TARGET_DB);
  const std::string path = out + "/" + r.name + ".ogg";
  const float quality = r.kind == Kind::effect ? EFFECT_QUALITY : LOOP_QUALITY;
  // Written beside and renamed, so a broken run never leaves half a file under the name.
  if (!write_ogg(path + ".part", b, quality, serial_of(r.name), r.kind != Kind::effect) ||
      std::rename((path + ".part").c_str(), path.c_str()) != 0)
    return r.name + ": cannot write " + path;
  const std::string reference = out + "/" + r.name + ".wav";
  if (wav) return write_wav(reference, b) ? "" : r.name + ": cannot write " + reference;
  // A WAV of the name from an older build would be found first.
  std::remove(reference.c_str());
  return "";
}

}  // namespace
}  // namespace wz::sound

int main(int argc, char** argv) {
  using namespace wz::sound;
  const bool wav = argc > 1 && std::string(argv[1]) == "--wav";
  const int first = wav ? 2 : 1;
  if (argc < first + 2) {
    std::fprintf(stderr, "usage: %s [--wav] SCORES_DIR OUT_DIR [NAME...]\n", argv[0]);
    return 2;
  }
  const std::string scores = argv[first], out = argv[first + 1];
  std::vector<Recipe> todo;
  for (const Recipe& r : recipes()) {
    bool wanted = argc == first + 2;
    for (int i = first + 2; i < argc; ++i) wanted = wanted || r.name == argv[i];
    if (wanted) todo.push_back(r);
  }
  // The long ones first, spread over the cores.
  std::vector<std::future<std::string>> jobs;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> errors;
  for (size_t i = todo.size(); i-- > 0;) {
    jobs.push_back(std::async(std::launch::async, make, todo[i], scores, out, wav));
    if (jobs.size() >= cores) {
      for (auto& j : jobs)
        if (std::string e = j.get(); !e.empty()) errors.push_back(e);
      jobs.clear();
    }
  }
  for (auto& j : jobs)
    if (std::string e = j.get(); !e.empty()) errors.push_back(e);
  for (const std::string& e : errors) std::fprintf(stderr, "sound_gen: %s\n", e.c_str());
  return errors.empty() ? 0 : 1;
}
