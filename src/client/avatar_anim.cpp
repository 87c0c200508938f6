/*
 * Decides from elapsed time, speed and the death flag which clip a figure starts next, and answers
 * nothing while the current one may go on. Actions and frame updates both go through start, which
 * remembers the clip, so a steady walk is requested once. The lock is a point on the clock that
 * frame advances, so it cannot run out unless frame is called.
 */
#include "client/avatar_anim.h"

#include <array>
#include <utility>

namespace wz {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> SKILL_ANIMS = {{
    {"slash", "1H_Melee_Attack_Chop"},
    {"whirl", "2H_Melee_Attack_Spin"},
    {"charge", "1H_Melee_Attack_Stab"},
    {"shieldwall", "Block"},
    {"runebolt", "Spellcast_Shoot"},
    {"flamerune", "Spellcast_Long"},
    {"frostbind", "Spellcast_Shoot"},
    {"healrune", "Spellcast_Raise"},
    {"earthsplit", "2H_Melee_Attack_Spin"},
    {"starfall", "Spellcast_Long"},
    {"piercer", "2H_Ranged_Shoot"},
    {"shot", "2H_Ranged_Shoot"},
    {"arrowrain", "2H_Ranged_Shoot"},
    {"poison", "2H_Ranged_Shoot"},
    {"leap", "Dodge_Backward"},
}};

}  // namespace

std::string_view skill_anim(std::string_view skill_key) {
  for (const auto& [key, clip] : SKILL_ANIMS)
    if (key == skill_key) return clip;
  return {};
}

std::string_view AvatarAnimator::locomotion(float speed) const {
  if (speed > RUN_SPEED) return names_.run;
  if (speed > WALK_SPEED) return names_.walk;
  return names_.idle;
}

std::optional<AnimRequest> AvatarAnimator::start(std::string_view clip, float blend, bool restart) {
  if (!restart && clip == current_) return std::nullopt;
  current_ = std::string(clip);
  return AnimRequest{current_, blend, restart};
}

std::optional<AnimRequest> AvatarAnimator::action(std::string_view clip, float length,
                                                  bool only_unlocked) {
  if (dead_ || clip.empty()) return std::nullopt;
  if (only_unlocked && locked()) return std::nullopt;
  // A clip of 1.0 s started at clock 5.0 holds the lock until 5.9; a length of 0 leaves the figure
  // unlocked.
  lock_until_ = clock_ + double(length) * LOCK_SHARE;
  return start(clip, ACTION_BLEND, true);
}

std::optional<AnimRequest> AvatarAnimator::frame(double dt, float speed, bool dead, bool mounted) {
  clock_ += dt;
  if (dead) {
    if (dead_) return std::nullopt;
    dead_ = true;
    lock_until_ = 0.0;
    return start(names_.death, DEATH_BLEND, true);
  }
  if (dead_) {
    // Revived: back on its feet at once, whatever the death clip was doing.
    dead_ = false;
    lock_until_ = 0.0;
  }
  // Riding is tested before the lock, so a seated figure returns to idle on the next frame even
  // when an action has just begun.
  if (mounted) return start(names_.idle, MOVE_BLEND, false);
  if (locked() && speed < LOCK_BREAK_SPEED) return std::nullopt;
  return start(locomotion(speed), MOVE_BLEND, false);
}

}  // namespace wz
