/*
 * Draws many copies of one mesh from a per-instance buffer. set_instances() stores the transforms
 * and colours and marks them dirty without touching GL; collect() uploads them when needed and
 * queues a single draw item for the whole set.
 */
#include "engine/mesh_instances.h"

#include <epoxy/gl.h>

#include "engine/render_queue.h"

namespace wz {

MeshInstances::MeshInstances(std::string name, std::shared_ptr<Mesh> m, MaterialPtr mat)
    : Node(std::move(name)), mesh(std::move(m)), material(std::move(mat)) {}

// Deletes GL objects, so the context must be current if anything was uploaded.
MeshInstances::~MeshInstances() {
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void MeshInstances::set_instances(std::vector<glm::mat4> transforms,
                                  std::vector<glm::vec4> colors) {
  transforms_ = std::move(transforms);
  colors_ = std::move(colors);
  // Works both ways: 5 transforms with 2 colours get 3 white ones, and surplus colours are cut.
  // upload() relies on the equal lengths.
  colors_.resize(transforms_.size(), glm::vec4(1.0f));
  bounds_ = Aabb();
  if (mesh) {
    // The box is computed here alone, so call this again after changing the mesh or its shape.
    for (const glm::mat4& t : transforms_) bounds_.expand(mesh->bounds().transformed(t));
  }
  dirty_gpu_ = true;
}

void MeshInstances::upload() {
  if (!vao_) glGenVertexArrays(1, &vao_);
  if (!buffer_) glGenBuffers(1, &buffer_);
  // Interleaved per instance: four matrix columns, then the colour.
  std::vector<float> data;
  data.reserve(transforms_.size() * 20);
  for (size_t i = 0; i < transforms_.size(); ++i) {
    // glm stores matrices column by column, so the 16 floats can be copied straight through.
    const float* m = &transforms_[i][0][0];
    data.insert(data.end(), m, m + 16);
    const glm::vec4& c = colors_[i];
    data.insert(data.end(), {c.r, c.g, c.b, c.a});
  }
  glBindVertexArray(vao_);
  // The vertex array remembers the mesh's buffers, so they are bound again only for a different
  // mesh.
  if (vao_mesh_ != mesh.get()) {
    mesh->bind_attributes();
    vao_mesh_ = mesh.get();
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(float)), data.data(),
               GL_STATIC_DRAW);
  Mesh::bind_instance_layout(buffer_);
  glBindVertexArray(0);
  dirty_gpu_ = false;
}

void MeshInstances::collect(RenderQueue& queue) {
  if (!mesh || transforms_.empty()) return;
  // The pointer comparison catches a new mesh assigned straight to the public member, which sets
  // no dirty flag.
  if (dirty_gpu_ || vao_mesh_ != mesh.get()) upload();
  DrawItem item;
  // The item holds raw pointers, so this node's mesh and material must stay alive until the queue
  // has been drawn.
  item.mesh = mesh.get();
  item.material = material.get();
  item.model = world_matrix();
  item.instance_vao = vao_;
  item.instance_count = int(transforms_.size());
  item.world_bounds = bounds_.transformed(item.model);
  item.cast_shadows = cast_shadows;
  queue.push(item);
}

}  // namespace wz
