#pragma once
// The client's sounds on top of Audio: one-shot effects (positional in the world or flat), one
// looping music track and one looping ambience track. Two buses carry the player's volumes,
// "Music" (the music) and "Sfx" (effects and ambience), stored in the settings file's section
// `audio` as `music` and `sfx` (default 0.8). A master switch turns everything off and on;
// the names of the loops survive it, so switching on resumes the right tracks from the start.
//
// A sound name is a file `<name>.wav`, else `<name>.ogg`, in the first of the sound folders
// that has one; the answer (a missing file too) is cached, so every name is looked up once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/rng.h"
#include "engine/audio.h"

namespace wz {

class Settings;

class Sfx {
 public:
  static constexpr float REFERENCE_DISTANCE = 9.0f;  // full loudness up to here
  static constexpr float MAX_DISTANCE = 50.0f;       // never heard beyond
  static constexpr float PITCH_MIN = 0.93f, PITCH_MAX = 1.07f;
  static constexpr float MUSIC_DB = -9.0f, AMBIENCE_DB = -10.0f;
  static constexpr double DEFAULT_VOLUME = 0.8;
  static constexpr const char* MUSIC_BUS = "Music";
  static constexpr const char* SFX_BUS = "Sfx";

  // `settings` (may be null) stores the volumes; `folders` are searched in order.
  Sfx(Audio& audio, Settings* settings, std::vector<std::string> folders = default_folders());

  // The installed sounds beside the resources, then the ones this build generated.
  static std::vector<std::string> default_folders();

  // One effect: at a world point (falls off from 9 m, cut off beyond 50 m, pitch varied a
  // little) or, without a point, flat. Silent while switched off or without a file.
  void play(std::string_view name, const glm::vec3* at = nullptr, float volume_db = 0.0f);
  // Switches a loop; the same name again changes nothing, "" stops it.
  void music(std::string_view name);
  void ambience(std::string_view name);
  const std::string& music_name() const { return music_.name; }
  const std::string& ambience_name() const { return ambience_.name; }
  bool music_playing() const { return audio_.playing(music_.voice); }
  bool ambience_playing() const { return audio_.playing(ambience_.voice); }
  const Audio& audio() const { return audio_; }

  // Linear 0..1: the stored volume of a bus (the default when none is stored); set_volume
  // applies it and stores it (load, set, save).
  double get_volume(std::string_view bus) const;
  void set_volume(std::string_view bus, double volume);

  void set_enabled(bool on);
  bool enabled() const { return enabled_; }

  // The file of a sound name ("" when none); cached.
  const std::string& file_for(std::string_view name);
  // How often the folders were searched (each name once).
  int lookups() const { return lookups_; }
  // Fixes the pitch variation, for tests.
  void seed(uint64_t seed) { rng_.seed_with(seed); }

 private:
  struct Loop {
    std::string name;
    Audio::Voice voice = 0;
    const char* bus;
    float db;
  };
  void switch_loop(Loop& loop, std::string_view name);
  void start_loop(Loop& loop);
  void apply_stored(std::string_view bus);

  Audio& audio_;
  Settings* settings_;
  std::vector<std::string> folders_;
  std::map<std::string, std::string, std::less<>> files_;  // name -> file, "" for none
  std::map<std::string, double, std::less<>> volumes_;     // bus -> volume, once applied
  Loop music_{"", 0, MUSIC_BUS, MUSIC_DB};
  Loop ambience_{"", 0, SFX_BUS, AMBIENCE_DB};
  bool enabled_ = true;
  int lookups_ = 0;
  SeededRng rng_;
};

}  // namespace wz
