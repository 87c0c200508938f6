#pragma once
// Mesh data on the CPU (built at run time or loaded) and its uploaded GPU form.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/bounds.h"

namespace wz {

struct MeshData {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;  // empty: computed smooth on upload
  std::vector<glm::vec2> uvs;
  std::vector<glm::vec4> colors;   // RGBA per vertex; empty = white
  std::vector<glm::vec4> joints;   // skin: four bone indices per vertex (as floats)
  std::vector<glm::vec4> weights;  // skin: four weights per vertex
  std::vector<uint32_t> indices;   // triangles; empty = positions taken three at a time

  size_t vertex_count() const { return positions.size(); }
  size_t triangle_count() const {
    return (indices.empty() ? positions.size() : indices.size()) / 3;
  }
  bool skinned() const { return !joints.empty() && joints.size() == positions.size(); }
  Aabb bounds() const;
  // Normals averaged over the faces around each vertex (weighted by face area), so shared
  // vertices of a grid shade smoothly.
  void compute_smooth_normals();
  // Appends another mesh moved by `transform` (normals turned by its inverse transpose).
  void append(const MeshData& other, const glm::mat4& transform);
  void set_color(const glm::vec4& color);
  // Checks attribute counts and index range; a bad mesh is refused rather than drawn as garbage.
  bool validate(std::string* error) const;
};

// An uploaded mesh: one vertex buffer with the attribute blocks, one index buffer, one vertex
// array. Needs a current GL context; destroying it frees the GL objects.
class Mesh {
 public:
  static std::shared_ptr<Mesh> create(const MeshData& data, std::string* error = nullptr);
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // Replaces the contents (ribbons and other meshes that change shape).
  bool upload(const MeshData& data, std::string* error = nullptr);
  const Aabb& bounds() const { return bounds_; }
  size_t triangle_count() const { return index_count_ / 3; }
  bool skinned() const { return skinned_; }
  // Every vertex follows one bone with its whole weight (figures built of rigid parts): the
  // vertex stage then reads one bone instead of blending four.
  bool rigid_skin() const { return rigid_skin_; }
  bool has_colors() const { return has_colors_; }

  // Binds this mesh's buffers into the currently bound vertex array (used by instanced draws
  // that add their own per-instance attributes to a vertex array of their own).
  void bind_attributes() const;
  // Per-instance attributes from a buffer of 20 floats an instance (the four columns of the
  // instance transform, then its RGBA colour), starting `offset` bytes in, into the currently
  // bound vertex array.
  static void bind_instance_layout(unsigned buffer, size_t offset = 0);
  // Binds a vertex array of this mesh that reads its instances from `buffer` at `offset` (the
  // renderer's batches of equal draws; the array lives as long as the mesh).
  void bind_batch(unsigned buffer, size_t offset) const;
  void draw(int instances = 1) const;
  void draw_in_bound_vao(int instances) const;
  unsigned vao() const { return vao_; }
  // Meshes alive in the program and the bytes of their GL buffers.
  static long live_count();
  static size_t live_buffer_bytes();

 private:
  Mesh() = default;
  unsigned vao_ = 0;
  mutable unsigned batch_vao_ = 0;
  unsigned vbo_ = 0;
  unsigned ebo_ = 0;
  int index_count_ = 0;
  size_t buffer_bytes_ = 0;
  size_t offsets_[6] = {};
  bool present_[6] = {};
  bool skinned_ = false;
  bool rigid_skin_ = false;
  bool has_colors_ = false;
  Aabb bounds_;
};

}  // namespace wz
