#pragma once
// Named animation clips and the player that runs them on a skeleton: looping per clip, restart,
// cross-fades, length, seek, pause and speed.
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/skeleton.h"

namespace wz {

enum class TrackPath { kTranslation, kRotation, kScale };

struct AnimationTrack {
  int bone = -1;
  TrackPath path = TrackPath::kTranslation;
  bool step = false;              // hold each key until the next (else linear / shortest arc)
  std::vector<float> times;       // ascending seconds
  std::vector<glm::vec4> values;  // xyz, or a rotation as x, y, z, w
};

class AnimationClip {
 public:
  std::string name;
  float length = 0.0f;
  std::vector<AnimationTrack> tracks;

  // Writes the clip's pose at time t into `pose` (bones without a track keep what they hold).
  void sample(float t, std::vector<BoneTransform>& pose) const;
};

// Time of a clip for a play position: looping clips wrap into [0, length), others stop at length.
float clip_time(float position, float length, bool loop);
// Weight of a clip that started fading in `elapsed` seconds ago over `fade` seconds.
float fade_weight(float elapsed, float fade);

class AnimationPlayer {
 public:
  // What plays now, oldest first; each layer blends over the layers before it by its fade
  // weight. The last layer is the current clip.
  struct Layer {
    const AnimationClip* clip = nullptr;
    float position = 0.0f;  // seconds played (before wrapping)
    float fade = 0.0f;      // seconds of its fade-in
    float elapsed = 0.0f;   // seconds since it started
  };

  void add_clip(std::shared_ptr<const AnimationClip> clip);
  bool has(const std::string& name) const { return clips_.count(name) > 0; }
  std::vector<std::string> clip_names() const;
  float length(const std::string& name) const;
  void set_loop(const std::string& name, bool loop);
  bool loops(const std::string& name) const;

  // Starts a clip, fading over `blend` seconds from what plays now. Playing the clip that already
  // plays does nothing unless `restart`. False when there is no such clip.
  bool play(const std::string& name, float blend = 0.0f, bool restart = false);
  void stop();
  void set_paused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  // Jumps the current clip to a time (fades are finished at once).
  void seek(float seconds);
  float speed = 1.0f;

  const std::string& current() const { return current_; }
  bool playing() const { return !layers_.empty(); }
  // Play position of the current clip in seconds, wrapped for looping clips.
  float position() const;
  // True when a clip that does not loop has reached its end.
  bool finished() const;

  void advance(float dt);
  // Effective weight of each layer in the final pose (they add up to 1).
  std::vector<float> layer_weights() const;
  const std::vector<Layer>& layers() const { return layers_; }
  // Writes the blended pose: each layer samples over the rest pose, then layers blend in order.
  void apply(Skeleton& skeleton) const;

 private:
  struct Entry {
    std::shared_ptr<const AnimationClip> clip;
    bool loop = false;
  };
  std::map<std::string, Entry> clips_;
  std::vector<Layer> layers_;
  std::string current_;
  bool paused_ = false;
  mutable std::vector<BoneTransform> scratch_;
  mutable std::vector<BoneTransform> blended_;
};

}  // namespace wz
