#pragma once
// A hierarchy of bones with a rest pose and a current pose. Globals are relative to the model's
// root. Modifiers run after the animation pose each frame (rider poses, look-at) and may change
// local rotations; the skinning palettes are computed from the final pose.
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace wz {

struct BoneTransform {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  glm::mat4 matrix() const;
  static BoneTransform from_matrix(const glm::mat4& m);
};

// Blends two transforms: translation and scale linearly, rotation along the shorter arc.
BoneTransform blend(const BoneTransform& a, const BoneTransform& b, float weight);

struct Bone {
  std::string name;
  int parent = -1;  // always a lower index than the bone itself
  BoneTransform rest;
};

// The joints of one skinned mesh: bone indices and their inverse bind matrices.
struct Skin {
  std::vector<int> joints;
  std::vector<glm::mat4> inverse_binds;
  std::vector<glm::mat4> palette;  // filled by Skeleton::update
};

class Skeleton {
 public:
  using Modifier = std::function<void(Skeleton&)>;

  // Returns the new bone's index, or -1 when the parent index is not an earlier bone.
  int add_bone(const std::string& name, int parent, const BoneTransform& rest);
  int find(std::string_view name) const;
  size_t size() const { return bones_.size(); }
  const Bone& bone(int i) const { return bones_[size_t(i)]; }

  std::vector<BoneTransform>& pose() { return pose_; }
  const std::vector<BoneTransform>& pose() const { return pose_; }
  void reset_pose();
  void set_pose_rotation(int bone, const glm::quat& q);

  // Model-space matrices of the current pose (valid after compute_globals or update).
  const glm::mat4& global(int bone) const { return globals_[size_t(bone)]; }
  glm::mat4 global_rest(int bone) const;
  void compute_globals();

  int add_skin(Skin skin);
  const Skin& skin(int i) const { return skins_[size_t(i)]; }
  const std::vector<glm::mat4>& palette(int skin) const { return skins_[size_t(skin)].palette; }
  size_t skin_count() const { return skins_.size(); }

  int add_modifier(Modifier modifier);
  void remove_modifier(int id);
  // Globals from the pose, then every modifier, then globals again and the palettes.
  void update();

 private:
  std::vector<Bone> bones_;
  std::vector<BoneTransform> pose_;
  std::vector<glm::mat4> globals_;
  std::vector<Skin> skins_;
  struct Entry {
    int id;
    Modifier fn;
  };
  std::vector<Entry> modifiers_;
  int next_modifier_ = 1;
};

}  // namespace wz
