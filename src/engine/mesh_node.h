#pragma once
// Scene nodes that draw meshes: one or several surfaces (mesh + material) per node, an optional
// material override and overlay, and skinning from a skeleton's bone palette.
#include <memory>
#include <vector>

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"

namespace wz {

struct Surface {
  std::shared_ptr<Mesh> mesh;
  MaterialPtr material;
  // A low-detail copy in the same place, drawn instead from the node's `far_start` on.
  std::shared_ptr<Mesh> far_mesh;
};

class MeshNode : public Node {
 public:
  explicit MeshNode(std::string name = {});
  MeshNode(std::string name, std::shared_ptr<Mesh> mesh, MaterialPtr material);

  std::vector<Surface> surfaces;
  // Replaces the material of every surface when set.
  MaterialPtr material_override;
  // Drawn a second time over the surfaces (rim lights, glow overlays).
  MaterialPtr overlay;
  // Not drawn while the camera is nearer than this (0 = always): the low-detail copy of a mesh
  // whose full copy ends its view distance there.
  float view_start = 0.0f;
  // From this camera distance on, surfaces draw their far mesh where they have one (0 = never).
  float far_start = 0.0f;

  // Skinned meshes follow a bone palette (model space of `skeleton_root`, which supplies the
  // model transform; the mesh node's own transform is ignored, as glTF asks).
  void set_skin(const std::vector<glm::mat4>* palette, const Node* skeleton_root);
  bool skinned() const { return palette_ && skeleton_root_; }

  MaterialPtr material(size_t surface = 0) const;
  void set_material(MaterialPtr material, size_t surface = 0);
  Aabb local_bounds() const override;
  void collect(RenderQueue& queue) override;

 private:
  const std::vector<glm::mat4>* palette_ = nullptr;
  const Node* skeleton_root_ = nullptr;
};

// A point light: colour, energy and range; lights beyond the renderer's limit are dropped by
// distance to the camera.
class PointLight : public Node {
 public:
  explicit PointLight(std::string name = {}, const glm::vec3& color = glm::vec3(1.0f),
                      float energy = 1.0f, float range = 5.0f);
  glm::vec3 color;
  float energy;
  float range;
  void collect(RenderQueue& queue) override;
};

}  // namespace wz
