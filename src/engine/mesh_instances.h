#pragma once
// Many copies of one mesh in one draw: per-instance transform (relative to the node) and colour.
#include <memory>
#include <vector>

#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"

namespace wz {

class MeshInstances : public Node {
 public:
  MeshInstances(std::string name, std::shared_ptr<Mesh> mesh, MaterialPtr material);
  ~MeshInstances() override;

  std::shared_ptr<Mesh> mesh;
  MaterialPtr material;

  // Colours multiply the material (and vertex) colour; fewer colours than transforms leave the
  // rest white.
  void set_instances(std::vector<glm::mat4> transforms, std::vector<glm::vec4> colors = {});
  size_t instance_count() const { return transforms_.size(); }
  const std::vector<glm::mat4>& transforms() const { return transforms_; }

  Aabb local_bounds() const override { return bounds_; }
  void collect(RenderQueue& queue) override;

 private:
  void upload();
  std::vector<glm::mat4> transforms_;
  std::vector<glm::vec4> colors_;
  Aabb bounds_;
  bool dirty_gpu_ = true;
  unsigned vao_ = 0;
  unsigned buffer_ = 0;
  const Mesh* vao_mesh_ = nullptr;
};

}  // namespace wz
