/*
 * Builds low-poly plants, rocks and a plain house out of primitives, using fixed random seeds.
 * Each builder starts from an empty mesh or a grass tuft, shapes parts around the origin, and
 * places and colours them through add, or writes triangles directly through blade and leaf.
 * stand_in picks the builder from the model name, with variant_of turning a trailing digit into a
 * shape variant, and sets the drawing flags. Random draws are taken in sequence, so adding or
 * removing one changes the values that follow it in that model.
 */
#include "client/world_builder_models.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "client/world_builder_plan.h"
#include "core/rng.h"
#include "engine/primitives.h"

namespace wz::WorldModels {

namespace prim = primitives;

namespace {

constexpr float TAU = 6.2831853f;

// Applied to a point, the scale comes first, then the yaw about the vertical axis, then the move.
// A part is therefore sized and turned about its own origin before it is placed.
glm::mat4 at(const glm::vec3& p, float yaw = 0.0f, const glm::vec3& s = glm::vec3(1.0f)) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  if (yaw != 0.0f) m = glm::rotate(m, yaw, glm::vec3(0, 1, 0));
  return glm::scale(m, s);
}

// The part is taken by value, so colouring it leaves the caller's mesh as it was. The whole part
// gets one colour; a mesh with several colours is made by several calls.
void add(MeshData& out, MeshData part, const glm::mat4& xf, const glm::vec4& color) {
  part.set_color(color);
  out.append(part, xf);
}

// Faceted look (rocks): every triangle gets its own vertices and its face normal.
MeshData facet(const MeshData& m) {
  MeshData out;
  // The bound i + 2 drops an incomplete triangle at the end of the index list instead of reading
  // past it.
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    glm::vec3 p[3];
    for (int k = 0; k < 3; ++k) p[k] = m.positions[m.indices[i + size_t(k)]];
    glm::vec3 n = glm::cross(p[1] - p[0], p[2] - p[0]);
    // A triangle with almost no area has no usable cross product, and normalizing it would divide
    // by nearly zero, so it gets an upward normal.
    n = glm::length(n) > 1e-8f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    for (int k = 0; k < 3; ++k) {
      const uint32_t src = m.indices[i + size_t(k)];
      out.positions.push_back(p[k]);
      out.normals.push_back(n);
      // A mesh with fewer colours than vertices falls back to white for the rest.
      out.colors.push_back(src < m.colors.size() ? m.colors[src] : glm::vec4(1.0f));
      // The size is read before the push, so the indices run 0, 1, 2 and onward, in step with the
      // vertices just added.
      out.indices.push_back(uint32_t(out.indices.size()));
    }
  }
  return out;
}

// Moves every vertex of a blob outward or inward by a fixed pseudo-random amount per direction,
// so low-poly spheres read as rocks and leafy crowns instead of balls.
void roughen(MeshData& m, const glm::vec3& center, float amount, uint32_t seed) {
  for (glm::vec3& p : m.positions) {
    const glm::vec3 d = p - center;
    const float len = glm::length(d);
    // A vertex at the centre has no direction to move along, and dividing by its length would blow
    // up.
    if (len < 1e-5f) continue;
    const glm::vec3 n = d / len;
    // The direction is cut to steps of 1/50 and hashed, so n.x = 0.71 becomes 35. Vertices that
    // share a position, such as duplicates along a seam, get the same hash and move together,
    // which keeps the surface closed.
    const uint32_t h =
        string_hash(std::to_string(int(n.x * 50)) + "," + std::to_string(int(n.y * 50)) + "," +
                    std::to_string(int(n.z * 50))) ^
        seed;
    // Maps the hash to -1 up to just under 1. A remainder of 750 gives j = 0.5, and with an amount
    // of 0.12 the vertex ends 1.06 times as far from the centre.
    const float j = float(h % 1000) / 1000.0f * 2.0f - 1.0f;
    p = center + n * len * (1.0f + amount * j);
  }
  // The old normals belong to the smooth shape and no longer fit the moved vertices. For rocks,
  // facet writes new ones from the triangles.
  m.normals.clear();
}

// A blade of grass: one triangle leaning out from the tuft's middle; normals point up so the
// tuft takes the light like the ground it grows from.
void blade(MeshData& m, float yaw, float lean, float width, float height, const glm::vec4& base,
           const glm::vec4& tip) {
  // Yaw 0 points along +z and side then points along +x, so the width always lies across the
  // direction of the lean.
  const glm::vec3 dir(std::sin(yaw), 0.0f, std::cos(yaw));
  const glm::vec3 side(dir.z, 0.0f, -dir.x);
  const glm::vec3 root = dir * 0.04f;
  // The vertex count before the pushes is this blade's first index, which lets many blades share
  // one mesh.
  const uint32_t b = uint32_t(m.positions.size());
  m.positions.push_back(root - side * width * 0.5f);
  m.positions.push_back(root + side * width * 0.5f);
  m.positions.push_back(root + dir * lean + glm::vec3(0, height, 0));
  for (int k = 0; k < 3; ++k) m.normals.push_back({0.0f, 1.0f, 0.0f});
  m.colors.push_back(base);
  m.colors.push_back(base);
  m.colors.push_back(tip);
  m.indices.insert(m.indices.end(), {b, b + 1, b + 2});
}

// A flat leaf (two triangles) from the middle outward, lifted at its tip.
void leaf(MeshData& m, float yaw, float length, float width, float rise, float y,
          const glm::vec4& color) {
  const glm::vec3 dir(std::sin(yaw), 0.0f, std::cos(yaw));
  const glm::vec3 side(dir.z, 0.0f, -dir.x);
  const glm::vec3 base(0.0f, y, 0.0f);
  const uint32_t b = uint32_t(m.positions.size());
  m.positions.push_back(base);
  // The two middle corners sit halfway out but already at 60% of the rise, so the leaf bends over
  // toward its tip. A length of 0.75 with a rise of 0.35 puts them 0.375 out and 0.21 above the
  // base.
  m.positions.push_back(base + dir * length * 0.5f + side * width * 0.5f +
                        glm::vec3(0, rise * 0.6f, 0));
  m.positions.push_back(base + dir * length + glm::vec3(0, rise, 0));
  m.positions.push_back(base + dir * length * 0.5f - side * width * 0.5f +
                        glm::vec3(0, rise * 0.6f, 0));
  for (int k = 0; k < 4; ++k) {
    m.normals.push_back({0.0f, 1.0f, 0.0f});
    // Corner 2 is the tip and is brightened in red and green; the other corners are darkened,
    // giving a gradient along the leaf.
    m.colors.push_back(color * glm::vec4(k == 2 ? 1.15f : 0.9f, k == 2 ? 1.1f : 0.9f, 0.9f, 1.0f));
  }
  m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

glm::vec4 rgb(float r, float g, float b) {
  return {r, g, b, 1.0f};
}

const glm::vec4 BARK = rgb(0.36f, 0.25f, 0.16f);

// Variants count from zero: 1 is a slimmer tree and 2 has four tiers instead of three.
MeshData pine(int variant) {
  MeshData m;
  const float slim = variant == 1 ? 0.8f : 1.0f;
  const int tiers = variant == 2 ? 4 : 3;
  add(m, prim::cylinder(0.16f, 0.26f, 2.6f, 6, 1, false, false), at({0, 1.3f, 0}), BARK);
  const glm::vec4 needles[3] = {rgb(0.15f, 0.31f, 0.17f), rgb(0.13f, 0.28f, 0.2f),
                                rgb(0.18f, 0.33f, 0.16f)};
  for (int i = 0; i < tiers; ++i) {
    const float t = float(i) / float(tiers);
    const float r = (2.1f - 1.3f * t) * slim;
    const float h = 2.8f - 0.5f * t;
    // Tiers start closer together than they are tall, so they overlap and hide the trunk. With
    // three tiers the first spans 1.6 to 4.4 and the second already starts at about 3.13.
    const float y0 = 1.6f + 4.6f * float(i) / float(tiers);
    // Lifting the centre by half the height puts the tier's foot at y0. The extra 0.4 radians per
    // tier keeps the seven-sided cones from lining up.
    add(m, prim::cylinder(0.0f, r, h, 7, 1, false, true),
        at({0, y0 + h * 0.5f, 0}, 0.4f * float(i)),
        needles[variant % 3] * (0.92f + 0.08f * float(i)));
  }
  return m;
}

MeshData oak(int variant) {
  MeshData m;
  // The seed depends on the variant alone, so a variant keeps its shape from run to run.
  SeededRng rng(uint64_t(100 + variant));
  const float lean = float(rng.range(-0.12, 0.12));
  glm::mat4 trunk = at({0, 1.9f, 0});
  trunk = glm::rotate(trunk, lean, glm::vec3(0, 0, 1));
  add(m, prim::cylinder(0.28f, 0.42f, 3.8f, 7, 1, false, false), trunk, BARK);
  const glm::vec4 leaves =
      rgb(0.2f + 0.03f * float(variant % 3), 0.36f + 0.02f * float(variant), 0.15f);
  const int blobs = 3 + variant % 2;
  for (int i = 0; i < blobs; ++i) {
    const float a = TAU * float(i) / float(blobs) + float(rng.range(0.0, 0.6));
    // The first blob stays over the trunk to fill the middle of the crown; the others spread
    // around it. It skips the distance draw, so the sequence of draws depends on this test.
    const float d = i == 0 ? 0.0f : float(rng.range(1.0, 1.8));
    const float r = float(rng.range(1.8, 2.5));
    const glm::vec3 c(std::sin(a) * d, float(rng.range(5.2, 6.6)), std::cos(a) * d);
    MeshData blob = prim::ellipsoid({r, r * 0.85f, r}, 8, 5);
    // The blob is roughened around its own origin before it is placed. The seed includes i, so
    // blobs of one tree get different dents.
    roughen(blob, glm::vec3(0.0f), 0.12f, uint32_t(variant * 31 + i));
    add(m, blob, at(c), leaves * float(rng.range(0.88, 1.08)));
  }
  return m;
}

MeshData twisted(int variant) {
  MeshData m;
  SeededRng rng(uint64_t(200 + variant));
  // A trunk of bent segments, wide and gnarled.
  glm::vec3 p(0.0f);
  float a = 0.0f;
  for (int i = 0; i < 4; ++i) {
    const float len = 3.0f;
    const float tilt = float(rng.range(-0.28, 0.28));
    // The turn adds up from segment to segment, so the trunk winds in one direction while each
    // tilt is drawn afresh.
    a += float(rng.range(0.6, 1.4));
    glm::mat4 seg = glm::translate(glm::mat4(1.0f), p);
    seg = glm::rotate(seg, a, glm::vec3(0, 1, 0));
    seg = glm::rotate(seg, tilt, glm::vec3(1, 0, 0));
    // Each segment narrows to 0.8 of its foot, and the next starts slightly wider than that: 1.0
    // tapers to 0.8, then 0.83 to 0.664. The small steps make the joints look knotted.
    const float r0 = 1.0f - 0.17f * float(i);
    add(m, prim::cylinder(r0 * 0.8f, r0, len, 7, 1, false, false),
        seg * glm::translate(glm::mat4(1.0f), glm::vec3(0, len * 0.5f, 0)), BARK * 0.85f);
    // The far end of this segment is the start of the next. After the loop p holds the top of the
    // trunk, and the crown is built around it.
    p = glm::vec3(seg * glm::vec4(0, len, 0, 1));
  }
  const glm::vec4 leaves = variant == 0 ? rgb(0.34f, 0.44f, 0.2f) : rgb(0.42f, 0.42f, 0.2f);
  for (int i = 0; i < 5; ++i) {
    const float b = TAU * float(i) / 5.0f + float(rng.range(0.0, 0.8));
    const float d = i == 0 ? 0.0f : float(rng.range(3.0, 4.6));
    const float r = float(rng.range(3.2, 4.4));
    const glm::vec3 c =
        p + glm::vec3(std::sin(b) * d, float(rng.range(-1.2, 1.6)), std::cos(b) * d);
    MeshData blob = prim::ellipsoid({r, r * 0.6f, r}, 8, 5);
    roughen(blob, glm::vec3(0.0f), 0.14f, uint32_t(900 + variant * 17 + i));
    add(m, blob, at(c), leaves * float(rng.range(0.85, 1.05)));
  }
  return m;
}

MeshData rock(int variant) {
  SeededRng rng(uint64_t(300 + variant));
  MeshData m;
  const glm::vec3 radii(float(rng.range(1.7, 2.1)), float(rng.range(1.1, 1.4)),
                        float(rng.range(1.4, 1.9)));
  MeshData blob = prim::ellipsoid(radii, 7, 5);
  // The blob must still be centred on the origin here, since roughen measures directions from that
  // point.
  roughen(blob, glm::vec3(0.0f), 0.22f, uint32_t(77 + variant));
  const float g = float(rng.range(0.34, 0.44));
  // The centre is raised by only 0.7 of the vertical radius, so the underside sinks below y = 0
  // and the rock sits in the ground.
  add(m, blob, at({0, radii.y * 0.7f, 0}), rgb(g, g * 0.98f, g * 0.93f));
  if (variant == 2) {
    MeshData small = prim::ellipsoid(radii * 0.5f, 6, 4);
    roughen(small, glm::vec3(0.0f), 0.25f, 991);
    add(m, small, at({radii.x * 0.9f, radii.y * 0.3f, 0.4f}), rgb(g * 0.9f, g * 0.9f, g * 0.86f));
  }
  // Done last, after both blobs are coloured and joined, because facet copies the vertex colours
  // to the split triangles.
  return facet(m);
}

MeshData dead_tree(int variant) {
  MeshData m;
  SeededRng rng(uint64_t(400 + variant));
  const glm::vec4 wood = rgb(0.33f, 0.29f, 0.25f);
  add(m, prim::cylinder(0.22f, 0.45f, 9.0f, 6, 1, false, false), at({0, 4.5f, 0}), wood);
  const int branches = 4 + variant % 2;
  for (int i = 0; i < branches; ++i) {
    const float a = TAU * float(i) / float(branches) + float(rng.range(0.0, 0.7));
    // Branches leave the trunk's axis below its 9.0 top, so their feet are hidden inside the wood.
    const float y = float(rng.range(3.5, 8.0));
    const float len = float(rng.range(2.0, 3.4));
    glm::mat4 b = glm::translate(glm::mat4(1.0f), glm::vec3(0, y, 0));
    b = glm::rotate(b, a, glm::vec3(0, 1, 0));
    // Tilting after the yaw makes each branch lean toward its own heading, about 40 to 63 degrees
    // from upright.
    b = glm::rotate(b, float(rng.range(0.7, 1.1)), glm::vec3(1, 0, 0));
    add(m, prim::cylinder(0.05f, 0.14f, len, 5, 1, false, false),
        b * glm::translate(glm::mat4(1.0f), glm::vec3(0, len * 0.5f, 0)), wood * 0.9f);
  }
  return m;
}

MeshData grass(int blades, float height, float width, const glm::vec4& base, const glm::vec4& tip,
               uint32_t seed) {
  MeshData m;
  SeededRng rng(seed);
  // Blades are spread evenly around the circle and then nudged, so a tuft has no large bare side.
  // A count of zero skips the loop and gives an empty mesh.
  for (int i = 0; i < blades; ++i) {
    const float yaw = TAU * float(i) / float(blades) + float(rng.range(0.0, 0.9));
    const float h = height * float(rng.range(0.7, 1.1));
    // The lean is a share of the drawn height, so tall and short blades keep the same slope.
    blade(m, yaw, h * 0.35f, width, h, base, tip * float(rng.range(0.9, 1.1)));
  }
  return m;
}

MeshData flowers(int count, const glm::vec4& petal, uint32_t seed) {
  MeshData m = grass(5, 0.3f, 0.06f, rgb(0.22f, 0.38f, 0.15f), rgb(0.36f, 0.55f, 0.24f), seed);
  // A separate generator with the next seed keeps the heads' draws independent of how many the
  // grass tuft used.
  SeededRng rng(seed + 1);
  for (int i = 0; i < count; ++i) {
    const float a = TAU * float(i) / float(count) + float(rng.range(0.0, 1.0));
    const float d = float(rng.range(0.05, 0.18));
    const float h = float(rng.range(0.28, 0.42));
    const glm::vec3 top(std::sin(a) * d, h, std::cos(a) * d);
    // The stem takes the same angle, reach and height as the head, so its tip ends within 0.04 of
    // it, the small offset at a blade's root.
    blade(m, a, d, 0.025f, h, rgb(0.25f, 0.42f, 0.17f), rgb(0.3f, 0.5f, 0.2f));
    add(m, prim::disc(0.07f, 5), at(top), petal * float(rng.range(0.9, 1.1)));
    // The yellow middle lies 0.005 above the petals; at the same height the two discs would
    // flicker.
    add(m, prim::disc(0.025f, 4), at(top + glm::vec3(0, 0.005f, 0)), rgb(0.95f, 0.8f, 0.25f));
  }
  return m;
}

MeshData clover() {
  MeshData m;
  const glm::vec4 c = rgb(0.24f, 0.48f, 0.2f);
  for (int i = 0; i < 4; ++i) {
    const float a = TAU * float(i) / 4.0f + 0.3f;
    // Leaves alternate between heights 0.06 and 0.08 to keep neighbours from lying in one plane.
    const glm::vec3 p(std::sin(a) * 0.12f, 0.06f + 0.02f * float(i % 2), std::cos(a) * 0.12f);
    for (int k = 0; k < 3; ++k)
      add(m, prim::disc(0.05f, 5),
          at(p + glm::vec3(std::sin(a + TAU * k / 3.0f) * 0.04f, 0,
                           std::cos(a + TAU * k / 3.0f) * 0.04f)),
          c * (0.9f + 0.05f * float(k)));
  }
  add(m, prim::disc(0.03f, 5), at({0.0f, 0.1f, 0.0f}), rgb(0.95f, 0.92f, 0.9f));
  return m;
}

MeshData fern() {
  MeshData m;
  for (int i = 0; i < 7; ++i)
    leaf(m, TAU * float(i) / 7.0f, 0.75f, 0.2f, 0.35f, 0.02f, rgb(0.2f, 0.43f, 0.17f));
  return m;
}

MeshData plant() {
  MeshData m;
  for (int i = 0; i < 5; ++i)
    leaf(m, TAU * float(i) / 5.0f + 0.5f, 0.45f, 0.26f, 0.3f, 0.04f, rgb(0.3f, 0.5f, 0.22f));
  // The inner ring is shorter but rises more, 0.4 over a length of 0.3, so it stands up out of the
  // flatter outer leaves.
  for (int i = 0; i < 3; ++i)
    leaf(m, TAU * float(i) / 3.0f, 0.3f, 0.2f, 0.4f, 0.1f, rgb(0.34f, 0.56f, 0.24f));
  return m;
}

MeshData bush() {
  MeshData m;
  const glm::vec4 c = rgb(0.26f, 0.42f, 0.19f);
  // Heights match the blobs' vertical radii: the main one is 0.6 * 0.85 = 0.51 around 0.5, the
  // side ones about 0.38 around 0.38 and 0.4, so the bush rests on the ground.
  const glm::vec3 blobs[3] = {{0.0f, 0.5f, 0.0f}, {0.45f, 0.38f, 0.2f}, {-0.35f, 0.4f, -0.25f}};
  for (int i = 0; i < 3; ++i) {
    const float r = i == 0 ? 0.6f : 0.45f;
    MeshData b = prim::ellipsoid({r, r * 0.85f, r}, 8, 5);
    roughen(b, glm::vec3(0.0f), 0.12f, uint32_t(500 + i));
    add(m, b, at(blobs[i]), c * (0.92f + 0.06f * float(i)));
  }
  return m;
}

MeshData mushroom() {
  MeshData m;
  const glm::vec3 caps[3] = {{0.0f, 0.0f, 0.0f}, {0.18f, 0.0f, 0.1f}, {-0.12f, 0.0f, 0.15f}};
  const float sizes[3] = {1.0f, 0.7f, 0.55f};
  for (int i = 0; i < 3; ++i) {
    // One factor scales stem and cap together. For 0.7 the stem is 0.168 tall, its centre is at
    // 0.084 and the cap is centred on its top at 0.168.
    const float s = sizes[i];
    add(m, prim::cylinder(0.035f * s, 0.05f * s, 0.24f * s, 5, 1, false, false),
        at(caps[i] + glm::vec3(0, 0.12f * s, 0)), rgb(0.9f, 0.86f, 0.78f));
    add(m, prim::ellipsoid({0.15f * s, 0.09f * s, 0.15f * s}, 7, 3),
        at(caps[i] + glm::vec3(0, 0.24f * s, 0)), rgb(0.72f, 0.32f, 0.2f));
  }
  return m;
}

// Only the last character counts: "Pine_3" gives 2 and "Rock_Medium_1" gives 0. An empty name, or
// one ending in a letter or in 0, also gives 0.
int variant_of(std::string_view model) {
  const char last = model.empty() ? '1' : model.back();
  return last >= '1' && last <= '9' ? last - '1' : 0;
}

}  // namespace

// Trees and rocks match by prefix, so a new number still gets a shape; ground plants must match
// their whole name. A name that matches nothing keeps the defaults, an empty mesh with both flags
// off.
StandIn stand_in(std::string_view model) {
  StandIn s;
  const int v = variant_of(model);
  if (model.starts_with("Pine_")) {
    s.mesh = pine(v);
  } else if (model.starts_with("CommonTree_")) {
    s.mesh = oak(v);
  } else if (model.starts_with("TwistedTree_")) {
    s.mesh = twisted(v);
  } else if (model.starts_with("Rock_Medium_")) {
    s.mesh = rock(v);
  } else if (model.starts_with("DeadTree_")) {
    s.mesh = dead_tree(v);
  } else if (model == "Grass_Common_Short") {
    s.mesh = grass(6, 0.32f, 0.07f, rgb(0.2f, 0.36f, 0.13f), rgb(0.4f, 0.6f, 0.24f), 11);
    s.two_sided = true;
  } else if (model == "Grass_Common_Tall") {
    s.mesh = grass(8, 0.62f, 0.08f, rgb(0.2f, 0.35f, 0.13f), rgb(0.42f, 0.6f, 0.25f), 12);
    s.two_sided = true;
  } else if (model == "Grass_Wispy_Tall") {
    s.mesh = grass(9, 0.85f, 0.05f, rgb(0.3f, 0.36f, 0.16f), rgb(0.66f, 0.66f, 0.36f), 13);
    s.two_sided = true;
  } else if (model == "Flower_3_Group") {
    s.mesh = flowers(3, rgb(0.96f, 0.94f, 0.88f), 21);
    s.two_sided = true;
  } else if (model == "Flower_4_Group") {
    s.mesh = flowers(4, rgb(0.62f, 0.45f, 0.92f), 22);
    s.two_sided = true;
  } else if (model == "Clover_1") {
    s.mesh = clover();
    s.two_sided = true;
  } else if (model == "Fern_1") {
    s.mesh = fern();
    s.two_sided = true;
  } else if (model == "Plant_1") {
    s.mesh = plant();
    s.two_sided = true;
  } else if (model == "Bush_Common") {
    s.mesh = bush();
    s.leaf_cover = true;
  } else if (model == "Mushroom_Common") {
    s.mesh = mushroom();
  }
  return s;
}

const std::vector<std::string_view>& nature_models() {
  // Built once, on the first call, and shared afterwards. The entries are views, so the text
  // behind the plan's tables must stay alive as long as this list.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    // Only the first model_count entries of a set are read, so the count must not exceed the names
    // it holds.
    for (const WorldPlan::TreeSet& set : WorldPlan::TREE_SETS)
      for (int i = 0; i < set.model_count; ++i) out.push_back(set.models[size_t(i)]);
    for (std::string_view m : WorldPlan::cover_models()) out.push_back(m);
    return out;
  }();
  return names;
}

MeshData building_stand_in() {
  MeshData m;
  add(m, prim::box({1.0f, 0.75f, 1.2f}), at({0, 0.375f, 0}), rgb(0.8f, 0.74f, 0.62f));
  // The roof's centre is the wall height plus half its own height, so it spans 0.75 to 1.2. It is
  // wider and deeper than the walls, which forms the eaves.
  add(m, prim::prism({1.2f, 0.45f, 1.35f}), at({0, 0.75f + 0.225f, 0}), rgb(0.55f, 0.22f, 0.16f));
  return m;
}

}  // namespace wz::WorldModels
