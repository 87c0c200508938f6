/*
 * Turns scene nodes into draw items and light entries in a render queue. collect() settles
 * distance, material and skinning for a node's surfaces before it pushes them, and local_bounds()
 * pads skinned boxes by the same quarter. While both set_skin() pointers are set, the skeleton
 * root's transform stands in for the node's own in both methods.
 */
#include "engine/mesh_node.h"

#include <glm/geometric.hpp>

#include "engine/render_queue.h"

namespace wz {

MeshNode::MeshNode(std::string name) : Node(std::move(name)) {}

MeshNode::MeshNode(std::string name, std::shared_ptr<Mesh> mesh, MaterialPtr material)
    : Node(std::move(name)) {
  if (mesh) surfaces.push_back({std::move(mesh), std::move(material), nullptr});
}

// Both pointers are borrowed: palette and root must stay alive while set here. Null for either one
// turns skinning off.
void MeshNode::set_skin(const std::vector<glm::mat4>* palette, const Node* skeleton_root) {
  palette_ = palette;
  skeleton_root_ = skeleton_root;
}

// The override wins for any index, even one past the last surface.
MaterialPtr MeshNode::material(size_t surface) const {
  if (material_override) return material_override;
  return surface < surfaces.size() ? surfaces[surface].material : nullptr;
}

void MeshNode::set_material(MaterialPtr material, size_t surface) {
  if (surface < surfaces.size()) surfaces[surface].material = std::move(material);
}

Aabb MeshNode::local_bounds() const {
  Aabb box;
  for (const Surface& s : surfaces) {
    if (s.mesh) box.expand(s.mesh->bounds());
  }
  if (skinned() && !box.empty()) {
    // Bounds of a skinned mesh live in the skeleton root's space; limbs swing out of the rest
    // pose, so leave some room.
    glm::vec3 pad = box.size() * 0.25f;
    box = Aabb(box.min - pad, box.max + pad);
    // Root space to world, then into this node's space, so applying the node's own world matrix
    // afterwards gives the right place.
    glm::mat4 to_local = glm::inverse(world_matrix()) * skeleton_root_->world_matrix();
    return box.transformed(to_local);
  }
  return box;
}

void MeshNode::collect(RenderQueue& queue) {
  bool skinned = this->skinned();
  const glm::mat4& model = skinned ? skeleton_root_->world_matrix() : world_matrix();
  const float d = view_start > 0.0f || far_start > 0.0f
                      ? glm::length(world_position() - queue.camera_position)
                      : 0.0f;
  if (view_start > 0.0f && d < view_start) return;
  // With 40 here and as another node's view_start, 39.9 is still near and 40 is already far, so
  // the two switch at the same distance.
  const bool far = far_start > 0.0f && d >= far_start;
  for (const Surface& s : surfaces) {
    const Mesh* mesh = far && s.far_mesh ? s.far_mesh.get() : s.mesh.get();
    if (!mesh) continue;
    const Material* mat = material_override ? material_override.get() : s.material.get();
    DrawItem item;
    // The item gets plain pointers, so this node's mesh and material must live until the queue has
    // been drawn.
    item.mesh = mesh;
    item.material = mat;
    item.model = model;
    if (skinned && mesh->skinned()) item.bones = palette_;
    Aabb box = mesh->bounds();
    if (skinned) {
      glm::vec3 pad = box.size() * 0.25f;
      box = Aabb(box.min - pad, box.max + pad);
    }
    item.world_bounds = box.transformed(model);
    item.cast_shadows = cast_shadows;
    queue.push(item);
    if (overlay) {
      // The second item reuses mesh, matrix and bones, so the overlay follows the same pose.
      item.material = overlay.get();
      item.cast_shadows = false;
      queue.push(item);
    }
  }
}

PointLight::PointLight(std::string name, const glm::vec3& c, float e, float r)
    : Node(std::move(name)), color(c), energy(e), range(r) {}

void PointLight::collect(RenderQueue& queue) {
  PointLightItem light;
  light.position = world_position();
  light.color = color;
  light.energy = energy;
  light.range = range;
  queue.lights.push_back(light);
}

}  // namespace wz
