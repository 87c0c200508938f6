/*
 * Builds indexed triangle meshes for basic shapes, with positions, normals and texture
 * coordinates. Round shapes describe a profile and hand it to revolve(), flat faces go through
 * add_quad() and cap(), and plane() supplies a callback to grid(). The helpers append to the mesh
 * they are given and offset their indices by its current vertex count, so parts can be combined in
 * one mesh. Triangles run counter-clockwise seen from the side their normals point to, and new
 * shapes must keep to that.
 */
#include "engine/primitives.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

namespace wz::primitives {

namespace {

constexpr float TAU = glm::two_pi<float>();

// Corners go counter-clockwise seen from the side n points to, starting at the lower left. The
// texture's v runs downward, so a gets (0, 1) and d gets (0, 0). The four vertices are not shared
// with other faces, which keeps edges hard.
void add_quad(MeshData& m, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c,
              const glm::vec3& d, const glm::vec3& n) {
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  m.positions.insert(m.positions.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.uvs.insert(m.uvs.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// Builds a surface of revolution from a profile (radius, y, normal in r/y) around the y axis.
struct ProfilePoint {
  // The normal need not have unit length, as revolve() normalizes it after turning it around the
  // axis. v is passed on unchanged as the second texture coordinate.
  float r, y, nr, ny, v;
};
void revolve(MeshData& m, const std::vector<ProfilePoint>& profile, int segments) {
  uint32_t base = static_cast<uint32_t>(m.positions.size());
  // One extra column repeats the first position with u = 1 instead of 0; sharing the vertices
  // would squeeze the whole texture backwards into the last segment. With 8 segments a row has 9
  // vertices, so row 1 starts at base + 9.
  int cols = segments + 1;
  for (const ProfilePoint& p : profile) {
    for (int s = 0; s <= segments; ++s) {
      float a = TAU * s / segments;
      float ca = std::cos(a), sa = std::sin(a);
      m.positions.push_back({p.r * sa, p.y, p.r * ca});
      // The tiny offset keeps a zero normal from being divided by its zero length.
      m.normals.push_back(glm::normalize(glm::vec3(p.nr * sa, p.ny, p.nr * ca) + 1e-9f));
      m.uvs.push_back({float(s) / segments, p.v});
    }
  }
  for (size_t row = 0; row + 1 < profile.size(); ++row) {
    for (int s = 0; s < segments; ++s) {
      uint32_t a = base + uint32_t(row * cols + s);
      uint32_t b = a + 1;
      uint32_t c = a + uint32_t(cols);
      uint32_t d = c + 1;
      // Profile rows run top to bottom, so this winding faces outward.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  }
}

// A fan around a centre vertex. The rim has its own vertices, separate from the side wall, so the
// edge is shaded sharply. The callers keep segments at 3 or more, which the division by it relies
// on.
void cap(MeshData& m, float radius, float y, bool up, int segments) {
  // A cone's tip has no area to close, so nothing is added.
  if (radius <= 0.0f) return;
  uint32_t center = static_cast<uint32_t>(m.positions.size());
  glm::vec3 n(0.0f, up ? 1.0f : -1.0f, 0.0f);
  m.positions.push_back({0.0f, y, 0.0f});
  m.normals.push_back(n);
  m.uvs.push_back({0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float a = TAU * s / segments;
    m.positions.push_back({radius * std::sin(a), y, radius * std::cos(a)});
    m.normals.push_back(n);
    m.uvs.push_back({0.5f + 0.5f * std::sin(a), 0.5f + 0.5f * std::cos(a)});
  }
  for (int s = 0; s < segments; ++s) {
    // Rim vertices follow the centre directly, and the extra one at the end lets the last triangle
    // use a + 1 without wrapping.
    uint32_t a = center + 1 + uint32_t(s), b = a + 1;
    if (up) {
      m.indices.insert(m.indices.end(), {center, a, b});
    } else {
      m.indices.insert(m.indices.end(), {center, b, a});
    }
  }
}

}  // namespace

// Six separate quads, 24 vertices in all, because each corner needs a different normal for each of
// its three faces.
MeshData box(const glm::vec3& size) {
  MeshData m;
  glm::vec3 h = size * 0.5f;
  add_quad(m, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z}, {0, 0, 1});
  add_quad(m, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z},
           {0, 0, -1});
  add_quad(m, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z}, {1, 0, 0});
  add_quad(m, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z},
           {-1, 0, 0});
  add_quad(m, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z}, {-h.x, h.y, -h.z}, {0, 1, 0});
  add_quad(m, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z},
           {0, -1, 0});
  return m;
}

MeshData cylinder(float top_radius, float bottom_radius, float height, int segments, int rings,
                  bool cap_top, bool cap_bottom) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 1);
  MeshData m;
  float h = height * 0.5f;
  // Side normal tilts by the slope between the two radii.
  glm::vec2 n = glm::normalize(glm::vec2(height, bottom_radius - top_radius) + 1e-9f);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    float t = float(r) / rings;
    profile.push_back({top_radius + (bottom_radius - top_radius) * t, h - height * t, n.x, n.y, t});
  }
  revolve(m, profile, segments);
  if (cap_top) cap(m, top_radius, h, true, segments);
  if (cap_bottom) cap(m, bottom_radius, -h, false, segments);
  return m;
}

// Makes a unit sphere first and stretches it afterwards. All three radii must be non-zero because
// the normals are divided by them. The first and last rows collapse into the poles but keep one
// vertex per column, so each has its own u.
MeshData ellipsoid(const glm::vec3& radii, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  MeshData m;
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    float phi = glm::pi<float>() * r / rings;
    float sr = std::sin(phi), cr = std::cos(phi);
    profile.push_back({sr, cr, sr, cr, float(r) / rings});
  }
  revolve(m, profile, segments);
  for (size_t i = 0; i < m.positions.size(); ++i) {
    m.positions[i] *= radii;
    // Normals of a scaled sphere scale by the inverse radii.
    m.normals[i] = glm::normalize(m.normals[i] / radii);
  }
  return m;
}

MeshData sphere(float radius, float height, int segments, int rings) {
  // A negative height asks for a round ball. Otherwise height is the full extent, so radius 1 with
  // height 1 gives a vertical radius of 0.5.
  if (height < 0.0f) height = radius * 2.0f;
  return ellipsoid({radius, height * 0.5f, radius}, segments, rings);
}

MeshData capsule(float radius, float height, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  MeshData m;
  // Height includes both round ends: height 2 and radius 0.5 leave a half body of 0.5. When height
  // is less than twice the radius, the body vanishes and the result is a ball of the given radius,
  // taller than asked.
  float half_body = std::max(0.0f, height * 0.5f - radius);
  std::vector<ProfilePoint> profile;
  int half = rings / 2 + 1;
  // v follows the length along the outline, so the texture is not stretched at the joins. With
  // radius 0.5 and half body 0.5 the total is 2.571, and the straight part runs from v = 0.305 to
  // 0.695.
  float total = 2.0f * half_body + glm::pi<float>() * radius;
  for (int r = 0; r <= half; ++r) {
    float phi = glm::half_pi<float>() * r / half;
    profile.push_back({radius * std::sin(phi), half_body + radius * std::cos(phi), std::sin(phi),
                       std::cos(phi), (radius * phi) / total});
  }
  // Starts with the equator again, now at the lower end. revolve() joins it to the upper equator,
  // and that single band is the straight body.
  for (int r = 0; r <= half; ++r) {
    float phi = glm::half_pi<float>() + glm::half_pi<float>() * r / half;
    profile.push_back({radius * std::sin(phi), -half_body + radius * std::cos(phi), std::sin(phi),
                       std::cos(phi), (2.0f * half_body + radius * phi) / total});
  }
  revolve(m, profile, segments);
  return m;
}

MeshData plane(float width, float depth, int sx, int sz) {
  // Clamped here although grid() does the same, because the callback divides by these values
  // itself.
  sx = std::max(sx, 1);
  sz = std::max(sz, 1);
  return grid(sx, sz, [&](int i, int j) {
    GridVertex v;
    v.position = {-width * 0.5f + width * i / sx, 0.0f, -depth * 0.5f + depth * j / sz};
    v.uv = {float(i) / sx, float(j) / sz};
    return v;
  });
}

// Stands upright in the xy plane and faces +z, centred on the origin.
MeshData quad(float width, float height) {
  MeshData m;
  float w = width * 0.5f, h = height * 0.5f;
  add_quad(m, {-w, -h, 0}, {w, -h, 0}, {w, h, 0}, {-w, h, 0}, {0, 0, 1});
  return m;
}

// Lies flat and faces +y. A radius of zero or less gives an empty mesh.
MeshData disc(float radius, int segments) {
  MeshData m;
  cap(m, radius, 0.0f, true, std::max(segments, 3));
  return m;
}

MeshData ring(float inner_radius, float outer_radius, int segments) {
  segments = std::max(segments, 3);
  MeshData m;
  for (int s = 0; s <= segments; ++s) {
    float a = TAU * s / segments;
    glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
    m.positions.push_back(dir * outer_radius);
    m.positions.push_back(dir * inner_radius);
    m.normals.insert(m.normals.end(), {{0, 1, 0}, {0, 1, 0}});
    m.uvs.push_back({float(s) / segments, 0.0f});
    m.uvs.push_back({float(s) / segments, 1.0f});
  }
  for (int s = 0; s < segments; ++s) {
    // Outer vertices have even indices and inner ones odd: segment 1 uses 2 and 4 outside, 3 and 5
    // inside.
    uint32_t o0 = uint32_t(2 * s), i0 = o0 + 1, o1 = o0 + 2, i1 = o0 + 3;
    m.indices.insert(m.indices.end(), {o0, o1, i0, i0, o1, i1});
  }
  return m;
}

MeshData torus(float inner_radius, float outer_radius, int rings, int ring_segments) {
  rings = std::max(rings, 3);
  ring_segments = std::max(ring_segments, 3);
  MeshData m;
  // The radii are measured from the axis to the hole's edge and to the outer edge: 0.5 and 1 give
  // a tube radius of 0.25 around a circle of radius 0.75.
  float tube = (outer_radius - inner_radius) * 0.5f;
  float mid = (outer_radius + inner_radius) * 0.5f;
  for (int i = 0; i <= rings; ++i) {
    float a = TAU * i / rings;
    glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
    // Both directions repeat their first vertex at the end, so u and v can each reach 1 at the
    // seam.
    for (int j = 0; j <= ring_segments; ++j) {
      float b = TAU * j / ring_segments;
      glm::vec3 n = dir * std::cos(b) + glm::vec3(0, std::sin(b), 0);
      m.positions.push_back(dir * mid + n * tube);
      m.normals.push_back(n);
      m.uvs.push_back({float(i) / rings, float(j) / ring_segments});
    }
  }
  int cols = ring_segments + 1;
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < ring_segments; ++j) {
      uint32_t a = uint32_t(i * cols + j), b = a + 1, c = a + uint32_t(cols), d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  }
  return m;
}

// A wedge whose ridge runs along z above the middle of the base. No side of size may be zero,
// since a face without area has no normal to compute.
MeshData prism(const glm::vec3& size) {
  MeshData m;
  glm::vec3 h = size * 0.5f;
  glm::vec3 apex_f(0, h.y, h.z), apex_b(0, h.y, -h.z);
  glm::vec3 lf(-h.x, -h.y, h.z), rf(h.x, -h.y, h.z), lb(-h.x, -h.y, -h.z), rb(h.x, -h.y, -h.z);
  auto tri = [&](const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    // The normal comes from the corner order, so corners listed clockwise would turn the face
    // inward.
    glm::vec3 n = glm::normalize(glm::cross(b - a, c - a));
    uint32_t base = uint32_t(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c});
    m.normals.insert(m.normals.end(), {n, n, n});
    m.uvs.insert(m.uvs.end(), {{0, 1}, {1, 1}, {0.5f, 0}});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  };
  tri(lf, rf, apex_f);
  tri(rb, lb, apex_b);
  glm::vec3 nr = glm::normalize(glm::cross(rb - rf, apex_f - rf));
  add_quad(m, rf, rb, apex_b, apex_f, nr);
  glm::vec3 nl = glm::normalize(glm::cross(lf - lb, apex_b - lb));
  add_quad(m, lb, lf, apex_f, apex_b, nl);
  add_quad(m, lb, rb, rf, lf, {0, -1, 0});
  return m;
}

// Calls vertex once per grid point, row by row, with i from 0 to cols and j from 0 to rows
// inclusive. A grid of 2 by 3 cells thus asks for 3 * 4 = 12 points.
MeshData grid(int cols, int rows, const std::function<GridVertex(int, int)>& vertex) {
  MeshData m;
  cols = std::max(cols, 1);
  rows = std::max(rows, 1);
  size_t count = size_t(cols + 1) * size_t(rows + 1);
  m.positions.reserve(count);
  m.uvs.reserve(count);
  m.colors.reserve(count);
  for (int j = 0; j <= rows; ++j) {
    for (int i = 0; i <= cols; ++i) {
      GridVertex v = vertex(i, j);
      m.positions.push_back(v.position);
      m.uvs.push_back(v.uv);
      m.colors.push_back(v.color);
    }
  }
  m.indices.reserve(size_t(cols) * rows * 6);
  for (int j = 0; j < rows; ++j) {
    for (int i = 0; i < cols; ++i) {
      uint32_t a = uint32_t(j * (cols + 1) + i), b = a + 1, c = a + uint32_t(cols + 1), d = c + 1;
      // Faces +y when i advances along +x and j along +z, as in plane(); a callback that mirrors
      // one axis turns the surface over.
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  }
  // Has to wait until positions and indices are complete, since the callback's normals are not
  // taken and smoothing needs the finished triangles.
  m.compute_smooth_normals();
  return m;
}

}  // namespace wz::primitives
