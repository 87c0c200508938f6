/*
 * Gathers primitive parts into one mesh per material, then turns them into nodes. add() and box()
 * fill the list in the prop's own frame; emit() uploads it, hangs it under a parent and empties
 * it, so one builder can serve for several props.
 */
#include "client/village_props_mesh.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "engine/scene.h"

namespace wz {

// The last factor acts first: a part is scaled, rolled, pitched, yawed and then moved, so p is
// never scaled or turned.
glm::mat4 prop_xf(const glm::vec3& p, const glm::vec3& ypr, const glm::vec3& s) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  if (ypr.x != 0.0f) m = glm::rotate(m, ypr.x, glm::vec3(0, 1, 0));
  if (ypr.y != 0.0f) m = glm::rotate(m, ypr.y, glm::vec3(1, 0, 0));
  if (ypr.z != 0.0f) m = glm::rotate(m, ypr.z, glm::vec3(0, 0, 1));
  return glm::scale(m, s);
}

void PropMesh::add(const MaterialPtr& material, const MeshData& part, const glm::mat4& xf) {
  for (Part& p : parts_) {
    // Materials are compared by pointer. Two equal-looking but separate ones give two meshes and
    // two draws.
    if (p.material == material) {
      p.mesh.append(part, xf);
      return;
    }
  }
  parts_.push_back({material, {}});
  parts_.back().mesh.append(part, xf);
}

void PropMesh::box(const MaterialPtr& material, const glm::vec3& size, const glm::vec3& center,
                   const glm::vec3& ypr) {
  add(material, primitives::box(size), prop_xf(center, ypr));
}

Node* PropMesh::emit(Node& parent, const std::string& name, const glm::mat4& xf, bool shadows) {
  auto node = std::make_unique<Node>(name);
  node->set_local_matrix(xf);
  for (Part& p : parts_) {
    auto mesh = Mesh::create(p.mesh);
    // A material whose mesh cannot be made is left out; the node is still returned, perhaps
    // without children.
    if (!mesh) continue;
    auto* mn = node->add<MeshNode>(name + "_part", mesh, p.material);
    mn->cast_shadows = shadows;
  }
  // After this triangles() gives 0, so count before emitting.
  parts_.clear();
  return parent.add_child(std::move(node));
}

long PropMesh::triangles() const {
  long n = 0;
  for (const Part& p : parts_) n += long(p.mesh.triangle_count());
  return n;
}

}  // namespace wz
