/*
 * Prepares triangle data on the CPU and keeps it in GL buffers for single and instanced draws.
 * Mesh::upload() validates the data, fills in missing normals and indices, and packs the
 * attributes one block after another; bind_attributes() later describes those blocks to whichever
 * vertex array is bound. Attribute locations 0 to 5 belong to the mesh and 6 to 10 to the
 * instances. Two global counters follow live meshes and their buffer bytes, so creation, upload
 * and destruction must keep them balanced.
 */
#include "engine/mesh.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace wz {

Aabb MeshData::bounds() const {
  Aabb box;
  for (const glm::vec3& p : positions) box.expand(p);
  return box;
}

// Sums face normals into each corner, then scales to unit length. Without indices no vertex is
// shared between triangles, so the result is flat shading.
void MeshData::compute_smooth_normals() {
  normals.assign(positions.size(), glm::vec3(0.0f));
  size_t count = indices.empty() ? positions.size() : indices.size();
  // Written as i + 2 < count because count - 2 would wrap around for fewer than two entries.
  // Leftover entries that form no full triangle are ignored.
  for (size_t i = 0; i + 2 < count; i += 3) {
    uint32_t a = indices.empty() ? uint32_t(i) : indices[i];
    uint32_t b = indices.empty() ? uint32_t(i + 1) : indices[i + 1];
    uint32_t c = indices.empty() ? uint32_t(i + 2) : indices[i + 2];
    // Data may arrive here before validate() has seen it, so triangles with a bad index are
    // skipped instead of read out of bounds.
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // The cross product's length is twice the face area: larger faces weigh more.
    glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (glm::vec3& n : normals) {
    float len = glm::length(n);
    // Vertices used by no face, or only by faces without area, have a sum near zero; dividing by
    // it would give NaN, so they point up.
    n = len > 1e-12f ? n / len : glm::vec3(0.0f, 1.0f, 0.0f);
  }
}

void MeshData::append(const MeshData& other, const glm::mat4& transform) {
  uint32_t base = static_cast<uint32_t>(positions.size());
  // Existing vertices need explicit indices before others are added, or the new indices would be
  // the whole list and the old triangles would vanish.
  if (indices.empty()) {
    for (uint32_t i = 0; i < base; ++i) indices.push_back(i);
  }
  // Keeps normals perpendicular under uneven scaling: with x doubled, a normal along (1, 1, 0)
  // turns to (0.5, 1, 0) before normalizing. The transform must be invertible.
  glm::mat3 normal_m = glm::transpose(glm::inverse(glm::mat3(transform)));
  bool want_colors = !colors.empty() || !other.colors.empty();
  // An attribute present on only one side is padded on the other, white for colours and zero for
  // uvs, so the counts still match as validate() demands.
  if (want_colors && colors.size() < base) colors.resize(base, glm::vec4(1.0f));
  bool want_uvs = !uvs.empty() || !other.uvs.empty();
  if (want_uvs && uvs.size() < base) uvs.resize(base, glm::vec2(0.0f));
  // The copy can be given normals without touching `other`, and it lets a mesh be appended to
  // itself while its arrays grow.
  MeshData src = other;
  if (src.normals.size() != src.positions.size()) src.compute_smooth_normals();
  // Must come before the loop, while the arrays hold just the old vertices, so that the appended
  // normals land at matching positions.
  if (normals.size() < base) compute_smooth_normals();
  for (size_t i = 0; i < src.positions.size(); ++i) {
    positions.push_back(glm::vec3(transform * glm::vec4(src.positions[i], 1.0f)));
    normals.push_back(glm::normalize(normal_m * src.normals[i]));
    if (want_uvs) uvs.push_back(i < src.uvs.size() ? src.uvs[i] : glm::vec2(0.0f));
    if (want_colors) colors.push_back(i < src.colors.size() ? src.colors[i] : glm::vec4(1.0f));
  }
  if (src.indices.empty()) {
    for (size_t i = 0; i < src.positions.size(); ++i) indices.push_back(base + uint32_t(i));
  } else {
    // Indices shift by the old vertex count: after 4 existing vertices, index 2 becomes 6.
    for (uint32_t idx : src.indices) indices.push_back(base + idx);
  }
}

void MeshData::set_color(const glm::vec4& color) {
  colors.assign(positions.size(), color);
}

// Stops at the first problem. Normals, uvs and colours may each be empty, but joints and weights
// must come together.
bool MeshData::validate(std::string* error) const {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  size_t n = positions.size();
  if (n == 0) return fail("mesh has no vertices");
  if (!normals.empty() && normals.size() != n) return fail("normal count differs from vertices");
  if (!uvs.empty() && uvs.size() != n) return fail("uv count differs from vertices");
  if (!colors.empty() && colors.size() != n) return fail("colour count differs from vertices");
  if (joints.size() != weights.size() || (!joints.empty() && joints.size() != n)) {
    return fail("skin attribute counts differ from vertices");
  }
  if (indices.empty() && n % 3 != 0) return fail("vertex count is not a multiple of three");
  if (indices.size() % 3 != 0) return fail("index count is not a multiple of three");
  for (uint32_t i : indices) {
    if (i >= n) return fail("index " + std::to_string(i) + " beyond " + std::to_string(n));
  }
  return true;
}

namespace {
// Every mesh alive and the bytes of its buffers: what the tests of built-and-dropped scenes
// compare before and after.
long live_meshes = 0;
size_t live_bytes = 0;
}  // namespace

long Mesh::live_count() {
  return live_meshes;
}

size_t Mesh::live_buffer_bytes() {
  return live_bytes;
}

std::shared_ptr<Mesh> Mesh::create(const MeshData& data, std::string* error) {
  std::shared_ptr<Mesh> mesh(new Mesh());
  // Counted before the upload, because a failed upload destroys the mesh and the destructor counts
  // it back down.
  ++live_meshes;
  if (!mesh->upload(data, error)) return nullptr;
  return mesh;
}

Mesh::~Mesh() {
  --live_meshes;
  live_bytes -= buffer_bytes_;
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (batch_vao_) glDeleteVertexArrays(1, &batch_vao_);
}

bool Mesh::upload(const MeshData& input, std::string* error) {
  // Checked before anything changes, so a refused upload leaves the previous contents drawable.
  if (!input.validate(error)) return false;
  const MeshData* data = &input;
  MeshData with_normals;
  if (input.normals.size() != input.positions.size()) {
    with_normals = input;
    with_normals.compute_smooth_normals();
    data = &with_normals;
  }
  size_t n = data->positions.size();
  // The array order is the attribute location order that bind_attributes() relies on.
  const void* blocks[6] = {data->positions.data(), data->normals.data(), data->uvs.data(),
                           data->colors.data(),    data->joints.data(),  data->weights.data()};
  size_t sizes[6] = {n * sizeof(glm::vec3),
                     n * sizeof(glm::vec3),
                     data->uvs.empty() ? 0 : n * sizeof(glm::vec2),
                     data->colors.empty() ? 0 : n * sizeof(glm::vec4),
                     data->joints.empty() ? 0 : n * sizeof(glm::vec4),
                     data->weights.empty() ? 0 : n * sizeof(glm::vec4)};
  size_t total = 0;
  for (int i = 0; i < 6; ++i) {
    // Four vertices with normals and uvs put positions at byte 0, normals at 48 and uvs at 96, for
    // a total of 128. An absent block takes no space.
    offsets_[i] = total;
    present_[i] = sizes[i] > 0;
    total += sizes[i];
  }
  std::vector<unsigned char> bytes(total);
  for (int i = 0; i < 6; ++i) {
    if (sizes[i]) std::memcpy(bytes.data() + offsets_[i], blocks[i], sizes[i]);
  }
  std::vector<uint32_t> indices = data->indices;
  // Unindexed data gets 0, 1, 2 and so on, so drawing has a single indexed path.
  if (indices.empty()) {
    indices.resize(n);
    for (size_t i = 0; i < n; ++i) indices[i] = uint32_t(i);
  }
  if (!vao_) glGenVertexArrays(1, &vao_);
  // The batch array points into the old layout; it is made again on the next batch.
  if (batch_vao_) glDeleteVertexArrays(1, &batch_vao_);
  batch_vao_ = 0;
  if (!vbo_) glGenBuffers(1, &vbo_);
  if (!ebo_) glGenBuffers(1, &ebo_);
  // The element buffer binding is part of the vertex array's state, so the array has to be bound
  // first.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total), bytes.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)),
               indices.data(), GL_STATIC_DRAW);
  index_count_ = static_cast<int>(indices.size());
  // Takes out the old size before adding the new one, so repeated uploads are not counted twice.
  live_bytes -= buffer_bytes_;
  buffer_bytes_ = total + indices.size() * sizeof(uint32_t);
  live_bytes += buffer_bytes_;
  skinned_ = present_[4] && present_[5];
  rigid_skin_ =
      skinned_ && std::all_of(data->weights.begin(), data->weights.end(), [](const glm::vec4& w) {
        // The weight must sit in the first slot: (1, 0, 0, 0) passes, while (0, 1, 0, 0) does not,
        // though it also names one bone.
        return w.x > 0.9999f && w.y + w.z + w.w < 1e-4f;
      });
  has_colors_ = present_[3];
  bind_attributes();
  glBindVertexArray(0);
  bounds_ = data->bounds();
  return true;
}

void Mesh::bind_attributes() const {
  static const int components[6] = {3, 3, 2, 4, 4, 4};
  // glVertexAttribPointer records the buffer bound at the time of the call, so this bind must come
  // first.
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  for (GLuint i = 0; i < 6; ++i) {
    if (present_[i]) {
      glEnableVertexAttribArray(i);
      glVertexAttribPointer(i, components[i], GL_FLOAT, GL_FALSE, 0,
                            reinterpret_cast<const void*>(offsets_[i]));
    } else {
      // An earlier upload may have enabled this location in the same vertex array; left on, it
      // would read a block that no longer exists.
      glDisableVertexAttribArray(i);
    }
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
}

void Mesh::bind_instance_layout(unsigned buffer, size_t offset) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (GLuint i = 0; i < 5; ++i) {
    glEnableVertexAttribArray(6 + i);
    // An instance spans 80 bytes, so the colour of instance 2 starts at 160 + 64 = 224 past the
    // offset. The divisor of 1 below advances once per instance, not per vertex.
    glVertexAttribPointer(6 + i, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                          reinterpret_cast<const void*>(offset + size_t(i) * 4 * sizeof(float)));
    glVertexAttribDivisor(6 + i, 1);
  }
}

void Mesh::bind_batch(unsigned buffer, size_t offset) const {
  if (!batch_vao_) {
    glGenVertexArrays(1, &batch_vao_);
    glBindVertexArray(batch_vao_);
    bind_attributes();
  } else {
    glBindVertexArray(batch_vao_);
  }
  // Set on every call because buffer and offset may differ between batches, while the mesh's own
  // attributes are bound once. The array stays bound for draw_in_bound_vao(); draw() would switch
  // back to the plain one.
  bind_instance_layout(buffer, offset);
}

void Mesh::draw(int instances) const {
  glBindVertexArray(vao_);
  draw_in_bound_vao(instances);
}

void Mesh::draw_in_bound_vao(int instances) const {
  // A count of 0 also draws once, so callers with nothing to draw must skip the call.
  if (instances <= 1) {
    glDrawElements(GL_TRIANGLES, index_count_, GL_UNSIGNED_INT, nullptr);
  } else {
    glDrawElementsInstanced(GL_TRIANGLES, index_count_, GL_UNSIGNED_INT, nullptr, instances);
  }
}

}  // namespace wz
