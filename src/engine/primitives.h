#pragma once
// Primitive shapes as mesh data, centred on the origin with +y up unless stated. Sizes are full
// extents (a box of size 2 reaches from -1 to 1), as the props of the world are described.
#include <functional>

#include "engine/mesh.h"

namespace wz::primitives {

MeshData box(const glm::vec3& size);
// A frustum of two radii along y, `height` tall; a radius of 0 makes a cone. `caps` false gives
// an open tube (light columns, rings of wells).
MeshData cylinder(float top_radius, float bottom_radius, float height, int segments = 16,
                  int rings = 1, bool cap_top = true, bool cap_bottom = true);
// A sphere of `radius`; a `height` other than 2·radius stretches it along y (ellipsoid). Few
// segments and rings give low-poly rocks.
MeshData sphere(float radius, float height = -1.0f, int segments = 24, int rings = 12);
MeshData ellipsoid(const glm::vec3& radii, int segments = 24, int rings = 12);
// `height` is the whole length including both half-spheres.
MeshData capsule(float radius, float height, int segments = 16, int rings = 8);
// Flat in x/z facing +y.
MeshData plane(float width, float depth, int subdivisions_x = 1, int subdivisions_z = 1);
// Flat in x/y facing +z (cloth, notes, billboards).
MeshData quad(float width, float height);
MeshData disc(float radius, int segments = 32);
// Flat ring in x/z facing +y, from inner to outer radius.
MeshData ring(float inner_radius, float outer_radius, int segments = 32);
// A torus lying in x/z; the tube's inner and outer radii measured from the centre.
MeshData torus(float inner_radius, float outer_radius, int rings = 24, int ring_segments = 12);
// A triangular prism: triangle in x/y (apex at top centre) extruded along z.
MeshData prism(const glm::vec3& size);

// A grid of (cols+1)·(rows+1) shared vertices; `vertex` fills position, uv and colour of the
// vertex at column i, row j. Normals come out smooth. Triangles face +y for a flat grid laid out
// with x growing with i and z growing with j.
struct GridVertex {
  glm::vec3 position{0.0f};
  glm::vec2 uv{0.0f};
  glm::vec4 color{1.0f};
};
MeshData grid(int cols, int rows, const std::function<GridVertex(int i, int j)>& vertex);

}  // namespace wz::primitives
