#pragma once
// Which clip a figure plays: locomotion by speed, actions (skills, hits, swings) that lock the
// figure until 90 % of their clip has played, death and revival. Pure bookkeeping, no scene: the
// Avatar feeds it the frame time, speed and death flag and plays what it answers.
#include <optional>
#include <string>
#include <string_view>

namespace wz {

// The clip names of one family of models.
struct AnimNames {
  std::string_view idle, run, walk, death, hit, attack;
};

inline constexpr AnimNames HUMANOID_ANIMS{"Idle",    "Running_A", "Walking_A",
                                          "Death_A", "Hit_A",     "1H_Melee_Attack_Chop"};
inline constexpr AnimNames ANIMAL_ANIMS{"idle", "run", "walk", "death", "hit", "attack"};

// The humanoid clip of a skill; empty for keys without one (they use the attack clip).
std::string_view skill_anim(std::string_view skill_key);

struct AnimRequest {
  std::string clip;
  float blend = 0.0f;
  bool restart = false;
};

class AvatarAnimator {
 public:
  static constexpr float RUN_SPEED = 3.0f;
  static constexpr float WALK_SPEED = 0.4f;
  static constexpr float LOCK_SHARE = 0.9f;
  // While an action holds the lock, locomotion only takes over from this speed on.
  static constexpr float LOCK_BREAK_SPEED = 2.0f;
  static constexpr float ACTION_BLEND = 0.08f;
  static constexpr float DEATH_BLEND = 0.1f;
  static constexpr float MOVE_BLEND = 0.15f;

  explicit AvatarAnimator(const AnimNames& names = HUMANOID_ANIMS) : names_(names) {}
  const AnimNames& names() const { return names_; }

  // Locomotion clip for a speed (metres per second).
  std::string_view locomotion(float speed) const;

  // Starts an action of that clip and length: answers what to play, or nothing when the figure
  // is dead or the clip is empty. `only_unlocked` refuses while another action holds the lock.
  std::optional<AnimRequest> action(std::string_view clip, float length,
                                    bool only_unlocked = false);
  // Once per frame: what to start now, or nothing to keep the current clip.
  std::optional<AnimRequest> frame(double dt, float speed, bool dead, bool mounted);

  bool locked() const { return clock_ < lock_until_; }
  bool dead() const { return dead_; }
  const std::string& current() const { return current_; }
  double clock() const { return clock_; }

 private:
  std::optional<AnimRequest> start(std::string_view clip, float blend, bool restart);
  AnimNames names_;
  double clock_ = 0.0;
  double lock_until_ = 0.0;
  bool dead_ = false;
  std::string current_;
};

}  // namespace wz
