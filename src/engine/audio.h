#pragma once
// Sound through OpenAL Soft. Voices play on named buses that all send to "Master"; a bus's
// volume is linear 0..1 and becomes a gain in decibels (20·log10, floored at 0.001), muted at
// or below 0.01. Positional voices fall off with inverse distance from a reference distance and
// are cut off beyond a maximum distance; flat voices play at a fixed loudness. Sound files (WAV,
// OGG) are loaded once and cached by path, a missing one included. Without a sound device
// everything is accepted and nothing is heard. Tests render through the loopback device.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/sound_data.h"

namespace wz {

class Audio {
 public:
  static constexpr float MUTE_VOLUME = 0.01f;
  static constexpr int MAX_VOICES = 64;
  // Gain in dB for a linear volume.
  static float volume_to_db(float volume);
  static float db_to_gain(float db);

  using Voice = uint32_t;  // 0 = none

  struct PlayOptions {
    std::string bus = "Sfx";
    float volume_db = 0;
    float pitch = 1;
    bool positional = false;
    glm::vec3 position{0, 0, 0};
    float reference_distance = 9;  // full loudness up to here
    float max_distance = 50;       // silent beyond
    bool loop = false;
  };

  Audio();
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // The default output device (ALSOFT_DRIVERS picks the backend). False when there is none;
  // the object then stays usable and silent.
  bool open();
  // A device that mixes into memory on request (render()), for tests.
  bool open_loopback(int rate = 44100);
  void close();
  bool available() const { return context_ != nullptr; }

  // Buses: "Master" always exists; any other name is created on first use, sending to it.
  void set_bus_volume(const std::string& bus, float volume);
  float bus_volume(const std::string& bus) const;  // 1 for a bus never set
  void set_bus_mute(const std::string& bus, bool muted);
  bool bus_muted(const std::string& bus) const;  // by switch or by a volume at or below 0.01
  float bus_db(const std::string& bus) const;
  // Linear factor the bus applies, the master's included (0 when muted).
  float bus_gain(const std::string& bus) const;

  // The sound at a path, decoded once; null when missing or broken (also cached).
  std::shared_ptr<const SoundData> load(const std::string& path);
  // Plays a file or decoded data; 0 when nothing plays (no device, no file, out of range).
  Voice play(const std::string& path, const PlayOptions& opt);
  Voice play(const std::shared_ptr<const SoundData>& data, const PlayOptions& opt);
  // Like play(), but for long tracks (music, ambience): an OGG file is decoded while it plays,
  // a WAV file is decoded for this voice only and freed with it (neither stays cached).
  Voice play_stream(const std::string& path, const PlayOptions& opt);
  void stop(Voice v);
  void stop_all();
  bool playing(Voice v) const;
  void set_voice_position(Voice v, glm::vec3 pos);
  void set_voice_volume(Voice v, float volume_db);
  size_t voice_count() const { return voices_.size(); }

  void set_listener(glm::vec3 pos, glm::vec3 forward, glm::vec3 up = {0, 1, 0});
  glm::vec3 listener() const { return listener_; }

  // Once per frame: refills streams, applies bus gains and distance cut-off, frees ended voices.
  void update();
  // Loopback only: mixes the next frames (stereo, 16-bit interleaved) into out.
  void render(int16_t* out, int frames);

 private:
  struct Bus {
    float volume = 1;
    bool switched_off = false;
  };
  struct Buffers {
    std::shared_ptr<const SoundData> data;
    unsigned buffer = 0, mono = 0;
  };
  struct VoiceState;
  bool make_current() const;
  unsigned buffer_for(Buffers& b, bool mono);
  Voice start(unsigned source, const PlayOptions& opt, std::unique_ptr<VoiceState> state);
  unsigned take_source();
  Voice play_whole(const std::string& path, const PlayOptions& opt);
  void apply_gain(VoiceState& v) const;
  void fill_stream(VoiceState& v);
  void free_voice(VoiceState& v);

  void* device_ = nullptr;
  void* context_ = nullptr;
  bool loopback_ = false;
  void* render_fn_ = nullptr;
  std::map<std::string, Bus> buses_;
  std::unordered_map<std::string, std::shared_ptr<const SoundData>> files_;
  std::vector<Buffers> buffers_;
  std::map<Voice, std::unique_ptr<VoiceState>> voices_;
  Voice next_voice_ = 1;
  glm::vec3 listener_{0, 0, 0};
};

}  // namespace wz
