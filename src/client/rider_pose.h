#pragma once
// The seated pose of a rider: a skeleton modifier that, after the animation pose of each frame,
// spreads both legs about the forward axis, swings the thighs forward and bends the knees. Each
// turn is laid on top of the bone's current orientation in the skeleton's own axes (x sideways,
// z forward). Only active while the figure is mounted.
#include <glm/gtc/quaternion.hpp>

namespace wz {

class Skeleton;

class RiderPose {
 public:
  static constexpr float FORWARD_DEGREES = 30.0f;
  static constexpr float KNEE_DEGREES = 55.0f;

  RiderPose() = default;
  ~RiderPose();
  RiderPose(const RiderPose&) = delete;
  RiderPose& operator=(const RiderPose&) = delete;

  // Installs the modifier on a skeleton (once); the skeleton must outlive this object or be
  // detached first.
  void attach(Skeleton& skeleton);
  void detach();
  bool attached() const { return skeleton_ != nullptr; }

  float spread_degrees = 32.0f;
  bool active = false;

  // Changes the pose's local rotations of the leg bones (missing bones are skipped).
  void apply(Skeleton& skeleton) const;

  // The turns laid on the upper and lower leg of one side (sign +1 left, -1 right).
  static glm::quat upper_turn(float sign, float spread_degrees);
  static glm::quat lower_turn(float sign, float spread_degrees);
  // P^-1 * turn * P * local: the local rotation that turns a bone by `turn` in model space.
  static glm::quat turned_local(const glm::quat& parent_global, const glm::quat& turn,
                                const glm::quat& local);

 private:
  Skeleton* skeleton_ = nullptr;
  int modifier_ = -1;
};

}  // namespace wz
