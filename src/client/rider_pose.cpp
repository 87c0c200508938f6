/*
 * Bends a skeleton's legs into a riding seat. attach() registers a modifier that calls apply()
 * while `active` is set; apply() turns the thighs, recomputes the global matrices and then turns
 * the lower legs. The turns are given in model space and converted to local rotations by
 * turned_local().
 */
#include "client/rider_pose.h"

#include "engine/skeleton.h"

namespace wz {

namespace {

constexpr glm::vec3 SIDEWAYS{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 FORWARD{0.0f, 0.0f, 1.0f};

// The rotation part of a model-space bone matrix, scale removed.
glm::quat orientation(const glm::mat4& m) {
  glm::vec3 x = glm::vec3(m[0]), y = glm::vec3(m[1]);
  x = glm::normalize(x);
  // Removing the part along x and taking z from the cross product leaves a true rotation, which
  // quat_cast needs.
  y = glm::normalize(y - x * glm::dot(x, y));
  glm::vec3 z = glm::cross(x, y);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat spread(float sign, float degrees) {
  return glm::angleAxis(glm::radians(sign * degrees), FORWARD);
}

}  // namespace

RiderPose::~RiderPose() {
  detach();
}

void RiderPose::attach(Skeleton& skeleton) {
  if (skeleton_ == &skeleton) return;
  detach();
  skeleton_ = &skeleton;
  // The callback holds this object's address, so it must be removed before the object goes, as the
  // destructor does.
  modifier_ = skeleton.add_modifier([this](Skeleton& s) {
    if (active) apply(s);
  });
}

void RiderPose::detach() {
  if (skeleton_ && modifier_ >= 0) skeleton_->remove_modifier(modifier_);
  skeleton_ = nullptr;
  modifier_ = -1;
}

glm::quat RiderPose::upper_turn(float sign, float spread_degrees) {
  // The right factor acts first: the thigh swings forward, then spreads.
  return spread(sign, spread_degrees) * glm::angleAxis(glm::radians(-FORWARD_DEGREES), SIDEWAYS);
}

glm::quat RiderPose::lower_turn(float sign, float spread_degrees) {
  glm::vec3 axis = spread(sign, spread_degrees) * SIDEWAYS;
  // The lower leg inherits the thigh's -30 degrees, so turning it by 85 leaves 55 backwards.
  return glm::angleAxis(glm::radians(KNEE_DEGREES + FORWARD_DEGREES), glm::normalize(axis));
}

glm::quat RiderPose::turned_local(const glm::quat& parent_global, const glm::quat& turn,
                                  const glm::quat& local) {
  // Multiplied by the parent, this gives turn * parent * local, the old orientation with the turn
  // on top.
  return glm::normalize(glm::inverse(parent_global) * turn * parent_global * local);
}

void RiderPose::apply(Skeleton& s) const {
  struct Leg {
    const char* upper;
    const char* lower;
    float sign;
  };
  static constexpr Leg LEGS[2] = {{"upperleg.l", "lowerleg.l", 1.0f},
                                  {"upperleg.r", "lowerleg.r", -1.0f}};
  auto parent_orientation = [&](int bone) {
    int parent = s.bone(bone).parent;
    return parent >= 0 ? orientation(s.global(parent)) : glm::quat(1, 0, 0, 0);
  };
  s.compute_globals();
  for (const Leg& leg : LEGS) {
    int upper = s.find(leg.upper);
    if (upper < 0) continue;
    BoneTransform& t = s.pose()[size_t(upper)];
    t.rotation =
        turned_local(parent_orientation(upper), upper_turn(leg.sign, spread_degrees), t.rotation);
  }
  // The knees turn about the spread thigh, so the thighs' new orientation must be known first.
  s.compute_globals();
  for (const Leg& leg : LEGS) {
    int lower = s.find(leg.lower);
    if (lower < 0) continue;
    BoneTransform& t = s.pose()[size_t(lower)];
    t.rotation =
        turned_local(parent_orientation(lower), lower_turn(leg.sign, spread_degrees), t.rotation);
  }
}

}  // namespace wz
