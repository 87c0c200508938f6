// Stand-ins for the village kit's pieces, in kit units: a wall is SEG wide along x, FLOOR_H tall
// from y = 0, its middle plane at z = 0 with the outside toward +z.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "client/house_kit.h"
#include "engine/primitives.h"

namespace wz {

namespace prim = primitives;

namespace {

constexpr float WALL_T = 0.3f;  // wall thickness
constexpr float H = float(HouseKit::FLOOR_H);
constexpr float HALF_SEG = float(HouseKit::SEG) * 0.5f;
constexpr float PI = 3.14159265f;

// Gathers a piece's geometry while keeping one KitPart per surface, so a wall of many boxes still
// ends up with a single mesh for each material. It is filled through box, span and add, then
// emptied once by take.
class Parts {
 public:
  void box(KitSurface s, const glm::vec3& size, const glm::vec3& center, float yaw = 0.0f,
           float roll = 0.0f) {
    // The roll is multiplied in last and therefore acts first, about the box's own z axis; yaw
    // then turns the tilted box and the translation places it.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), center);
    if (yaw != 0.0f) m = glm::rotate(m, yaw, glm::vec3(0, 1, 0));
    if (roll != 0.0f) m = glm::rotate(m, roll, glm::vec3(0, 0, 1));
    add(s, prim::box(size), m);
  }
  // A box spanning x0..x1, y0..y1 at depth z with thickness t.
  void span(KitSurface s, float x0, float x1, float y0, float y1, float t, float z = 0.0f) {
    // Flat or reversed spans add nothing, which lets wall_with_hole ask for the strip under a door
    // (y0 = 0) without a special case.
    if (x1 - x0 <= 1e-4f || y1 - y0 <= 1e-4f) return;
    box(s, {x1 - x0, y1 - y0, t}, {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f, z});
  }
  void add(KitSurface s, const MeshData& m, const glm::mat4& xf) {
    for (KitPart& p : parts_) {
      if (p.surface == s) {
        p.mesh.append(m, xf);
        return;
      }
    }
    KitPart p{s, {}};
    p.mesh.append(m, xf);
    parts_.push_back(std::move(p));
  }
  std::vector<KitPart> take() { return std::move(parts_); }

 private:
  std::vector<KitPart> parts_;
};

KitSurface wall_surface(std::string_view piece) {
  return piece.find("Brick") != std::string_view::npos ? KitSurface::brick : KitSurface::plaster;
}

// A wall with an opening (x0..x1, y0..y1), framed in wood on the outside.
void wall_with_hole(Parts& p, KitSurface s, float x0, float x1, float y0, float y1) {
  // Wall left, right, below and above the opening. For the door, x -0.55 to 0.55 and y 0 to 2.3,
  // that gives two full-height strips 0.45 wide and a lintel from 2.3 to 3.12.
  p.span(s, -HALF_SEG, x0, 0, H, WALL_T);
  p.span(s, x1, HALF_SEG, 0, H, WALL_T);
  p.span(s, x0, x1, 0, y0, WALL_T);
  p.span(s, x0, x1, y1, H, WALL_T);
  // The frame is 0.06 deeper than the wall and centred on it, so it stands 0.03 proud of each face
  // rather than sharing its plane.
  const float f = 0.1f, t = WALL_T + 0.06f;
  p.span(KitSurface::dark_wood, x0 - f, x0, y0, y1 + f, t);
  p.span(KitSurface::dark_wood, x1, x1 + f, y0, y1 + f, t);
  p.span(KitSurface::dark_wood, x0 - f, x1 + f, y1, y1 + f, t);
  if (y0 > 0.0f) p.span(KitSurface::dark_wood, x0 - f, x1 + f, y0 - f, y0, t + 0.08f);
}

void wood_grid(Parts& p) {
  const float t = WALL_T + 0.05f;
  p.span(KitSurface::dark_wood, -HALF_SEG, HALF_SEG, 0.0f, 0.2f, t);
  p.span(KitSurface::dark_wood, -HALF_SEG, HALF_SEG, H - 0.2f, H, t);
  p.span(KitSurface::dark_wood, -HALF_SEG, HALF_SEG, H * 0.5f - 0.08f, H * 0.5f + 0.08f, t);
  p.span(KitSurface::dark_wood, -0.08f, 0.08f, 0.0f, H, t);
  // Braces from the middle post to the corners of the lower half.
  const float len = std::sqrt(HALF_SEG * HALF_SEG + H * H * 0.25f);
  // With HALF_SEG 1 and H 3.12 a brace is about 1.85 long at 57 degrees: the left one, centred at
  // (-0.5, 0.78), climbs from (-1, 0) to the middle post at 1.56, and the right one mirrors it.
  const float ang = std::atan2(H * 0.5f, HALF_SEG);
  p.box(KitSurface::dark_wood, {len, 0.14f, t}, {-HALF_SEG * 0.5f, H * 0.25f, 0}, 0, ang);
  p.box(KitSurface::dark_wood, {len, 0.14f, t}, {HALF_SEG * 0.5f, H * 0.25f, 0}, 0, -ang);
}

// Shared by the tiled roof and the brick gable front so their slopes meet; solid_at derives the
// same rise from RIDGE. A width of 4 gives 1.68.
float ridge_height(float w) {
  return w * HouseKit::RIDGE;
}

void gable_roof(Parts& p, float w, float d) {
  // The slope is carried on past the walls by the overhang. For w = 4: rise 1.68, slope 0.84, run
  // 2.45, drop 2.058, so each slab is about 3.2 long and tilted 40 degrees.
  const float rh = ridge_height(w), o = HouseKit::EAVES, slope = rh / (w * 0.5f);
  const float run = w * 0.5f + o, drop = rh + o * slope;
  const float len = std::sqrt(run * run + drop * drop);
  const float ang = std::atan2(drop, run);
  for (float side : {-1.0f, 1.0f}) {
    // The slab's centre lies halfway down the slope, raised by 0.1; the sign of the roll makes
    // both slabs fall outward.
    const glm::vec3 mid(side * run * 0.5f, rh - drop * 0.5f + 0.1f, 0.0f);
    p.box(KitSurface::roof, {len, 0.2f, d + 0.7f}, mid, 0.0f, -side * ang);
  }
  glm::mat4 ridge = glm::translate(glm::mat4(1.0f), glm::vec3(0, rh + 0.18f, 0));
  ridge = glm::rotate(ridge, PI / 2, glm::vec3(1, 0, 0));
  p.add(KitSurface::roof, prim::cylinder(0.16f, 0.16f, d + 0.8f, 6, 1, true, true), ridge);
}

void fence(Parts& p, bool both_posts) {
  for (float x : {-1.0f, 1.0f}) {
    // An extension leaves out its left post, since the right post of the neighbouring section
    // already stands there: add_market sets it 2.05 further along.
    if (x < 0.0f && !both_posts) continue;
    p.box(KitSurface::dark_wood, {0.16f, 1.3f, 0.16f}, {x, 0.65f, 0});
    p.box(KitSurface::dark_wood, {0.2f, 0.06f, 0.2f}, {x, 1.33f, 0});
  }
  for (float y : {0.45f, 0.95f}) p.box(KitSurface::wood, {2.06f, 0.11f, 0.07f}, {0, y, 0.03f});
}

}  // namespace

std::vector<KitPart> HouseKit::stand_in(std::string_view piece) {
  Parts p;
  if (piece == "Wall_UnevenBrick_Straight" || piece == "Wall_Plaster_Straight") {
    p.span(wall_surface(piece), -HALF_SEG, HALF_SEG, 0, H, WALL_T);
  } else if (piece == "Wall_Plaster_WoodGrid") {
    p.span(KitSurface::plaster, -HALF_SEG, HALF_SEG, 0, H, WALL_T);
    wood_grid(p);
  } else if (piece == "Wall_UnevenBrick_Door_Round" || piece == "Wall_Plaster_Door_Round") {
    wall_with_hole(p, wall_surface(piece), -0.55f, 0.55f, 0.0f, 2.3f);
  } else if (piece == "Wall_UnevenBrick_Window_Wide_Round" ||
             piece == "Wall_Plaster_Window_Wide_Round") {
    wall_with_hole(p, wall_surface(piece), -0.6f, 0.6f, 1.1f, 2.3f);
  } else if (piece == "Corner_Exterior_Brick") {
    p.box(KitSurface::stone, {0.46f, H, 0.46f}, {0, H * 0.5f, 0});
  } else if (piece == "Corner_Exterior_Wood") {
    p.box(KitSurface::dark_wood, {0.4f, H, 0.4f}, {0, H * 0.5f, 0});
  } else if (piece == "Window_Wide_Round1") {
    // Pane and bars repeat the opening that wall_with_hole cuts for windows, so the two sets of
    // numbers must change together.
    p.span(KitSurface::glass, -0.6f, 0.6f, 1.1f, 2.3f, 0.05f);
    p.span(KitSurface::dark_wood, -0.04f, 0.04f, 1.1f, 2.3f, 0.12f, 0.02f);
    p.span(KitSurface::dark_wood, -0.6f, 0.6f, 1.66f, 1.74f, 0.12f, 0.02f);
  } else if (piece == "WindowShutters_Wide_Round_Open") {
    for (float side : {-1.0f, 1.0f})
      p.box(KitSurface::wood, {0.6f, 1.25f, 0.06f}, {side * 1.02f, 1.7f, WALL_T * 0.5f + 0.08f});
  } else if (piece == "Door_1_Round") {
    // The leaf starts at x = 0, its hinge, so add_house shifts it by -0.53 to centre it in the 1.1
    // wide opening.
    p.box(KitSurface::wood, {1.06f, 2.28f, 0.1f}, {0.53f, 1.14f, 0.0f});
    p.box(KitSurface::iron, {0.08f, 0.08f, 0.12f}, {0.9f, 1.1f, 0.08f});
    for (float y : {0.5f, 1.8f}) p.box(KitSurface::iron, {0.9f, 0.06f, 0.12f}, {0.5f, y, 0.02f});
  } else if (piece.starts_with("Roof_RoundTiles_")) {
    int w = 4, d = 4;
    // The view need not end in a null, hence the copy for sscanf; a name lacking either number
    // yields no parts.
    if (std::sscanf(std::string(piece).c_str(), "Roof_RoundTiles_%dx%d", &w, &d) != 2) return {};
    gable_roof(p, float(w), float(d));
  } else if (piece.starts_with("Roof_Front_Brick")) {
    int w = 4;
    if (std::sscanf(std::string(piece).c_str(), "Roof_Front_Brick%d", &w) != 1) return {};
    const float rh = ridge_height(float(w));
    p.add(KitSurface::brick, prim::prism({float(w) - 0.1f, rh, WALL_T}),
          glm::translate(glm::mat4(1.0f), glm::vec3(0, rh * 0.5f, 0)));
  } else if (piece == "Roof_Tower_RoundTiles") {
    // A top radius of 0 makes the cylinder a cone, and the lift by half its height stands it on
    // the wall tops. Radius and height are the ones solid_at tests against.
    p.add(KitSurface::roof,
          prim::cylinder(0.0f, HouseKit::TOWER_ROOF_R, HouseKit::TOWER_ROOF_H, 8, 1, false, true),
          glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.5f * HouseKit::TOWER_ROOF_H, 0)));
    p.box(KitSurface::iron, {0.08f, 1.0f, 0.08f}, {0, 4.1f, 0});
  } else if (piece == "Prop_Chimney") {
    p.box(KitSurface::stone, {0.7f, 3.4f, 0.7f}, {0, 1.7f, 0});
    p.box(KitSurface::stone, {0.86f, 0.16f, 0.86f}, {0, 3.45f, 0});
  } else if (piece == "Balcony_Simple_Straight") {
    p.box(KitSurface::wood, {2.6f, 0.15f, 1.1f}, {0, 0.075f, 0.55f});
    for (float x : {-1.25f, 0.0f, 1.25f})
      p.box(KitSurface::dark_wood, {0.1f, 1.0f, 0.1f}, {x, 0.55f, 1.05f});
    p.box(KitSurface::dark_wood, {2.6f, 0.09f, 0.09f}, {0, 1.05f, 1.05f});
    for (float x : {-1.25f, 1.25f})
      p.box(KitSurface::dark_wood, {0.09f, 0.09f, 1.0f}, {x, 1.05f, 0.55f});
    for (float x = -1.0f; x <= 1.01f; x += 0.25f)
      p.box(KitSurface::wood, {0.05f, 0.85f, 0.05f}, {x, 0.55f, 1.05f});
  } else if (piece == "Prop_Crate") {
    p.box(KitSurface::wood, {1.06f, 1.06f, 1.06f}, {0, 0.53f, 0});
    for (float y : {0.08f, 0.98f}) p.box(KitSurface::dark_wood, {1.1f, 0.12f, 1.1f}, {0, y, 0});
  } else if (piece == "Prop_Wagon") {
    p.box(KitSurface::wood, {1.7f, 0.2f, 3.0f}, {0, 0.85f, 0});
    for (float x : {-0.82f, 0.82f}) p.box(KitSurface::wood, {0.08f, 0.5f, 3.0f}, {x, 1.2f, 0});
    for (float z : {-1.46f, 1.46f}) p.box(KitSurface::wood, {1.7f, 0.5f, 0.08f}, {0, 1.2f, z});
    for (float x : {-0.98f, 0.98f}) {
      for (float z : {-0.95f, 0.95f}) {
        // Radius 0.5 at a height of 0.5 sets the wheel on the ground; the quarter turn about z
        // points its axle along x.
        glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(x, 0.5f, z));
        m = glm::rotate(m, PI / 2, glm::vec3(0, 0, 1));
        p.add(KitSurface::dark_wood, prim::cylinder(0.5f, 0.5f, 0.12f, 10), m);
      }
    }
    for (float x : {-0.4f, 0.4f})
      p.box(KitSurface::dark_wood, {0.1f, 0.1f, 1.8f}, {x, 0.75f, 2.3f});
    p.box(KitSurface::dark_wood, {0.16f, 0.16f, 2.2f}, {0, 0.72f, 0});
  } else if (piece == "Prop_WoodenFence_Single") {
    fence(p, true);
  } else if (piece == "Prop_WoodenFence_Extension1") {
    fence(p, false);
  }
  return p.take();
}

}  // namespace wz
