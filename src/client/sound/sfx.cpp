/*
 * Turns sound names into files and plays them through Audio as effects or as two loops. file_for()
 * remembers each answer, and play() and start_loop() do nothing when it is empty. music() and
 * ambience() both go through switch_loop(), which records the wanted name even while sound is off,
 * so that set_enabled() can start it later. Volumes are kept in `volumes_`, which get_volume()
 * asks before the settings.
 */
#include "client/sound/sfx.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/paths.h"
#include "engine/settings.h"

namespace wz {

namespace {

constexpr const char* SECTION = "audio";

// The settings key of a bus: its name in lower case.
std::string bus_key(std::string_view bus) {
  std::string key(bus);
  // tolower() is undefined for negative values, hence the cast.
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

bool file_exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

}  // namespace

Sfx::Sfx(Audio& audio, Settings* settings, std::vector<std::string> folders)
    : audio_(audio), settings_(settings), folders_(std::move(folders)) {
  rng_.seed_with(global_rng().next_u32());
  apply_stored(MUSIC_BUS);
  apply_stored(SFX_BUS);
}

std::vector<std::string> Sfx::default_folders() {
  std::vector<std::string> out{resource_path("assets/audio")};
#ifdef WZ_GENERATED_AUDIO
  out.emplace_back(WZ_GENERATED_AUDIO);
#endif
  return out;
}

const std::string& Sfx::file_for(std::string_view name) {
  auto it = files_.find(name);
  if (it != files_.end()) return it->second;
  // Counted before the name is checked, so a refused name counts as a lookup too.
  ++lookups_;
  std::string found;
  // A name is a plain word; anything that could leave the folder is no sound of ours.
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
  });
  for (const std::string& dir : folders_) {
    for (const char* ext : {".wav", ".ogg"}) {
      const std::string path = dir + "/" + std::string(name) + ext;
      // The first hit stays: an .ogg in an earlier folder wins over a .wav in a later one.
      if (plain && found.empty() && file_exists(path)) found = path;
    }
  }
  // Entries of a std::map do not move, so the returned reference outlasts later lookups.
  return files_.emplace(std::string(name), std::move(found)).first->second;
}

void Sfx::play(std::string_view name, const glm::vec3* at, float volume_db) {
  if (!enabled_) return;
  const std::string& path = file_for(name);
  if (path.empty()) return;
  Audio::PlayOptions opt;
  opt.bus = SFX_BUS;
  opt.volume_db = volume_db;
  if (at) {
    opt.positional = true;
    opt.position = *at;
    opt.reference_distance = REFERENCE_DISTANCE;
    opt.max_distance = MAX_DISTANCE;
    // Only sounds in the world vary in pitch; flat ones play unchanged.
    opt.pitch = float(rng_.range(PITCH_MIN, PITCH_MAX));
  }
  audio_.play(path, opt);
}

void Sfx::music(std::string_view name) {
  switch_loop(music_, name);
}

void Sfx::ambience(std::string_view name) {
  switch_loop(ambience_, name);
}

void Sfx::switch_loop(Loop& loop, std::string_view name) {
  // The same name still restarts a loop whose voice is no longer playing. While sound is off there
  // is nothing to restart.
  if (name == loop.name && (!enabled_ || audio_.playing(loop.voice))) return;
  loop.name = std::string(name);
  audio_.stop(loop.voice);
  loop.voice = 0;
  if (enabled_) start_loop(loop);
}

void Sfx::start_loop(Loop& loop) {
  if (loop.name.empty()) return;
  const std::string& path = file_for(loop.name);
  if (path.empty()) return;
  Audio::PlayOptions opt;
  opt.bus = loop.bus;
  opt.volume_db = loop.db;
  opt.loop = true;
  loop.voice = audio_.play_stream(path, opt);
}

void Sfx::set_enabled(bool on) {
  enabled_ = on;
  // Effects already sounding fall silent with the rest.
  audio_.set_bus_mute("Master", !on);
  for (Loop* loop : {&music_, &ambience_}) {
    audio_.stop(loop->voice);
    loop->voice = 0;
    // The voice was stopped but the name kept, so the track begins anew.
    if (on) start_loop(*loop);
  }
}

double Sfx::get_volume(std::string_view bus) const {
  auto it = volumes_.find(bus);
  if (it != volumes_.end()) return it->second;
  return settings_ ? settings_->get_real(SECTION, bus_key(bus), DEFAULT_VOLUME) : DEFAULT_VOLUME;
}

void Sfx::apply_stored(std::string_view bus) {
  // A stored value may lie outside 0..1, so it is clamped before it reaches the bus.
  const double v = std::clamp(get_volume(bus), 0.0, 1.0);
  volumes_[std::string(bus)] = v;
  audio_.set_bus_volume(std::string(bus), float(v));
}

void Sfx::set_volume(std::string_view bus, double volume) {
  // Only NaN differs from itself; clamp() would let it through, so it becomes silence.
  if (!(volume == volume)) volume = 0.0;
  volume = std::clamp(volume, 0.0, 1.0);
  volumes_[std::string(bus)] = volume;
  audio_.set_bus_volume(std::string(bus), float(volume));
  // Without settings the volume lasts only as long as this object.
  if (!settings_) return;
  settings_->load();
  settings_->set_real(SECTION, bus_key(bus), volume);
  settings_->save();
}

}  // namespace wz
