#pragma once
// Builds a small prop from primitive parts: the parts are merged into one mesh per material, so
// a lantern or a well costs a draw or two, not one per box.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/mesh.h"

namespace wz {

class Node;
class Material;
using MaterialPtr = std::shared_ptr<Material>;

class PropMesh {
 public:
  // Adds a part moved by `xf` (relative to the prop's own node).
  void add(const MaterialPtr& material, const MeshData& part, const glm::mat4& xf);
  // A box of full size `size` centred at `center`, turned by yaw (about y), then pitch (about
  // x), then roll (about z).
  void box(const MaterialPtr& material, const glm::vec3& size, const glm::vec3& center,
           const glm::vec3& yaw_pitch_roll = glm::vec3(0.0f));
  // Creates a node named `name` under `parent` at `xf` holding one mesh node per material.
  // Shadows per the flag. Needs GL.
  Node* emit(Node& parent, const std::string& name, const glm::mat4& xf, bool shadows = true);
  long triangles() const;
  bool empty() const { return parts_.empty(); }

 private:
  struct Part {
    MaterialPtr material;
    MeshData mesh;
  };
  std::vector<Part> parts_;
};

// translate(p) · rotate_y(yaw) · rotate_x(pitch) · rotate_z(roll) · scale(s)
glm::mat4 prop_xf(const glm::vec3& p, const glm::vec3& yaw_pitch_roll = glm::vec3(0.0f),
                  const glm::vec3& s = glm::vec3(1.0f));

}  // namespace wz
