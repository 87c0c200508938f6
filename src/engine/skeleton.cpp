/*
 * Turns local bone transforms into model-space matrices and skinning palettes. bones_, pose_ and
 * globals_ run in parallel by bone index, so callers of pose() may change entries but must not
 * resize it. After a pose change, globals and palettes are stale until update() runs.
 */
#include "engine/skeleton.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace wz {

glm::mat4 BoneTransform::matrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), translation) * glm::mat4_cast(rotation);
  return glm::scale(m, scale);
}

// Skew and perspective are dropped, and a matrix that cannot be taken apart gives the identity.
BoneTransform BoneTransform::from_matrix(const glm::mat4& m) {
  BoneTransform t;
  glm::vec3 skew;
  glm::vec4 perspective;
  if (glm::decompose(m, t.scale, t.rotation, t.translation, skew, perspective)) {
    t.rotation = glm::normalize(t.rotation);
  } else {
    t = BoneTransform();
  }
  return t;
}

BoneTransform blend(const BoneTransform& a, const BoneTransform& b, float w) {
  if (w <= 0.0f) return a;
  if (w >= 1.0f) return b;
  BoneTransform out;
  out.translation = a.translation + (b.translation - a.translation) * w;
  out.scale = a.scale + (b.scale - a.scale) * w;
  // q and -q are the same rotation; a negative dot product means the other sign is nearer.
  glm::quat qb = glm::dot(a.rotation, b.rotation) < 0.0f ? -b.rotation : b.rotation;
  out.rotation = glm::normalize(glm::slerp(a.rotation, qb, w));
  return out;
}

int Skeleton::add_bone(const std::string& name, int parent, const BoneTransform& rest) {
  // Parents come first, which lets compute_globals() finish in one forward pass.
  if (parent >= int(bones_.size()) || parent < -1) return -1;
  bones_.push_back({name, parent, rest});
  pose_.push_back(rest);
  globals_.push_back(glm::mat4(1.0f));
  return int(bones_.size()) - 1;
}

int Skeleton::find(std::string_view name) const {
  for (size_t i = 0; i < bones_.size(); ++i) {
    if (bones_[i].name == name) return int(i);
  }
  return -1;
}

void Skeleton::reset_pose() {
  for (size_t i = 0; i < bones_.size(); ++i) pose_[i] = bones_[i].rest;
}

void Skeleton::set_pose_rotation(int bone, const glm::quat& q) {
  if (bone >= 0 && bone < int(pose_.size())) pose_[size_t(bone)].rotation = glm::normalize(q);
}

glm::mat4 Skeleton::global_rest(int bone) const {
  glm::mat4 m(1.0f);
  // Walks up to the root, multiplying each parent on the left; -1 gives the identity.
  for (int b = bone; b >= 0; b = bones_[size_t(b)].parent) m = bones_[size_t(b)].rest.matrix() * m;
  return m;
}

void Skeleton::compute_globals() {
  for (size_t i = 0; i < bones_.size(); ++i) {
    glm::mat4 local = pose_[i].matrix();
    int p = bones_[i].parent;
    globals_[i] = p < 0 ? local : globals_[size_t(p)] * local;
  }
}

int Skeleton::add_skin(Skin skin) {
  // Missing inverse binds become identity and surplus ones are cut, so update() can index both
  // lists by joint.
  skin.inverse_binds.resize(skin.joints.size(), glm::mat4(1.0f));
  skin.palette.assign(skin.joints.size(), glm::mat4(1.0f));
  skins_.push_back(std::move(skin));
  return int(skins_.size()) - 1;
}

int Skeleton::add_modifier(Modifier modifier) {
  modifiers_.push_back({next_modifier_, std::move(modifier)});
  return next_modifier_++;
}

void Skeleton::remove_modifier(int id) {
  std::erase_if(modifiers_, [id](const Entry& e) { return e.id == id; });
}

void Skeleton::update() {
  compute_globals();
  if (!modifiers_.empty()) {
    for (size_t i = 0; i < modifiers_.size(); ++i) {
      // Copied because a modifier may add or remove modifiers, which could move or destroy the
      // entry being run.
      Modifier fn = modifiers_[i].fn;
      fn(*this);
    }
    compute_globals();
  }
  for (Skin& s : skins_) {
    for (size_t j = 0; j < s.joints.size(); ++j) {
      int b = s.joints[j];
      // A joint index outside the skeleton counts as an identity bone.
      s.palette[j] = (b >= 0 && b < int(globals_.size()) ? globals_[size_t(b)] : glm::mat4(1.0f)) *
                     s.inverse_binds[j];
    }
  }
}

}  // namespace wz
