// The sound generator: writes every effect, ambience loop and music track the game names as a
// 16-bit WAV into a folder, the same bytes on every run.
//   sound_gen SCORES_DIR OUT_DIR [NAME...]     (no names: all of them)
#include <cstdio>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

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

// Makes and writes one sound; "" or what went wrong.
std::string make(const Recipe& r, const std::string& scores, const std::string& out) {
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
  const std::string path = out + "/" + r.name + ".wav";
  // Written beside and renamed, so a broken run never leaves half a file under the name.
  if (!write_wav(path + ".part", b) || std::rename((path + ".part").c_str(), path.c_str()) != 0)
    return r.name + ": cannot write " + path;
  return "";
}

}  // namespace
}  // namespace wz::sound

int main(int argc, char** argv) {
  using namespace wz::sound;
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SCORES_DIR OUT_DIR [NAME...]\n", argv[0]);
    return 2;
  }
  const std::string scores = argv[1], out = argv[2];
  std::vector<Recipe> todo;
  for (const Recipe& r : recipes()) {
    bool wanted = argc == 3;
    for (int i = 3; i < argc; ++i) wanted = wanted || r.name == argv[i];
    if (wanted) todo.push_back(r);
  }
  // The long ones first, spread over the cores.
  std::vector<std::future<std::string>> jobs;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::string> errors;
  for (size_t i = todo.size(); i-- > 0;) {
    jobs.push_back(std::async(std::launch::async, make, todo[i], scores, out));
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
