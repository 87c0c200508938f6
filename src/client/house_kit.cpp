/*
 * Turns a building's name, ground point and turn into lists of world transforms, one list per kit
 * piece name. add_house looks up the plan, builds the house frame and appends each piece's
 * placement within that frame to the caller's map; add_market does the same for a fixed layout.
 * solid_at tests points in the same kit coordinates but works from the plan's measurements, so a
 * change to where the roof sits has to be made in both places.
 */
#include "client/house_kit.h"

#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>

#include "client/village_props.h"
#include "engine/scene.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265f;

// The turn is multiplied in after the move, so a piece spins about its own origin and then lands
// at p.
glm::mat4 local(const glm::vec3& p, float yaw = 0.0f) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  return yaw != 0.0f ? glm::rotate(m, yaw, glm::vec3(0, 1, 0)) : m;
}

std::string fmt(const char* pattern, int a, int b = 0) {
  char buf[96];
  std::snprintf(buf, sizeof buf, pattern, a, b);
  return buf;
}

}  // namespace

const std::array<HousePlan, 7> HouseKit::PLANS{{
    {"tavern_red", 6, 8, 2, "brick", "grid", true, true, false, false},
    {"home_B_blue", 4, 6, 2, "plaster", "grid", true, false, false, false},
    {"blacksmith_blue", 6, 6, 1, "brick", "brick", true, false, false, false},
    {"home_A_red", 4, 4, 2, "brick", "plaster", false, false, false, false},
    {"home_A_blue", 4, 6, 1, "plaster", "plaster", true, false, false, false},
    {"windmill_red", 4, 4, 2, "brick", "plaster", false, false, true, true},
    {"tower_A_blue", 4, 4, 3, "brick", "brick", false, false, true, false},
}};

const std::array<WallStyle, 3> HouseKit::WALLS{{
    {"brick", "Wall_UnevenBrick_Straight", "Wall_UnevenBrick_Door_Round",
     "Wall_UnevenBrick_Window_Wide_Round", "Corner_Exterior_Brick"},
    {"plaster", "Wall_Plaster_Straight", "Wall_Plaster_Door_Round",
     "Wall_Plaster_Window_Wide_Round", "Corner_Exterior_Wood"},
    {"grid", "Wall_Plaster_WoodGrid", "Wall_Plaster_Door_Round", "Wall_Plaster_Window_Wide_Round",
     "Corner_Exterior_Wood"},
}};

const HousePlan* HouseKit::plan(std::string_view model) {
  for (const HousePlan& p : PLANS)
    if (p.model == model) return &p;
  return nullptr;
}

const WallStyle& HouseKit::wall_style(std::string_view key) {
  for (const WallStyle& s : WALLS)
    if (s.key == key) return s;
  return WALLS[0];
}

bool HouseKit::solid_at(const HousePlan& pl, const glm::vec3& l, float margin) {
  const float hw = 0.5f * float(pl.w), hd = 0.5f * float(pl.d);
  const float top = float(pl.floors) * float(FLOOR_H);
  const float ax = std::abs(l.x), az = std::abs(l.z);
  if (l.y < -margin) return false;
  if (ax < hw + margin && az < hd + margin && l.y < top + margin) return true;
  if (pl.tower_roof) {
    const float r = std::sqrt(l.x * l.x + l.z * l.z);
    // The cone's height falls evenly from the axis to the margin-widened rim: with no margin, r =
    // 1.5 leaves 3.8 * (1 - 1.5 / 3) = 1.9 above the walls.
    const float cone = TOWER_ROOF_H * (1.0f - r / (TOWER_ROOF_R + margin));
    return r < TOWER_ROOF_R + margin && l.y < top + cone + margin;
  }
  // The gable falls from the ridge along x to the eaves past the side walls; under the eaves,
  // below the wall tops, a hero may stand.
  const float run = hw + EAVES + margin;
  if (ax >= run || az >= hd + EAVES + margin) return false;
  const float rise = RIDGE * float(pl.w);
  const float roof = top + rise * (1.0f - ax / run) + 2.0f * margin;
  const bool over_walls = ax < hw + margin && az < hd + margin;
  // Past the walls the roof's slope continues below the wall tops: for w = 4 the rise is 1.68, so
  // eaves_low is 0.45 * 1.68 / 2 = 0.378 under top, less the margin.
  const float eaves_low = top - EAVES * rise / hw - margin;
  return l.y < roof && (over_walls || l.y > eaves_low);
}

// Points are scaled first, then turned, then moved, so p stays in world units while every offset
// in the frame grows by SCALE.
glm::mat4 HouseKit::frame(const glm::vec3& p, double rot) {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), p);
  m = glm::rotate(m, float(rot), glm::vec3(0, 1, 0));
  return glm::scale(m, glm::vec3(float(SCALE)));
}

std::string HouseKit::path(std::string_view module) {
  char buf[256];
  std::snprintf(buf, sizeof buf, PATH, std::string(module).c_str());
  return buf;
}

void HouseKit::add_house(Node* root, PieceMap& pieces, std::string_view model, const glm::vec3& p,
                         double rot) {
  const HousePlan* plan_ptr = plan(model);
  if (!plan_ptr) return;
  const HousePlan& pl = *plan_ptr;
  const glm::mat4 f = frame(p, rot);
  auto put = [&](const std::string& piece, const glm::mat4& m) { pieces[piece].push_back(f * m); };
  const float w = float(pl.w), d = float(pl.d), seg = float(SEG);

  for (int storey = 0; storey < pl.floors; ++storey) {
    const WallStyle& style = wall_style(storey == 0 ? pl.ground_style : pl.upper_style);
    const float y = float(storey) * float(FLOOR_H);
    struct Side {
      glm::vec3 first, step;
      float yaw;
      int count;
    };
    // Front, back, +x and -x sides; each starts half a segment in from a corner, and its yaw turns
    // the wall's +z outside away from the house. For w = 4 the front pieces sit at x = -1 and 1.
    const Side sides[4] = {
        {{-w / 2 + seg / 2, y, d / 2}, {seg, 0, 0}, 0.0f, pl.w / int(SEG)},
        {{w / 2 - seg / 2, y, -d / 2}, {-seg, 0, 0}, PI, pl.w / int(SEG)},
        {{w / 2, y, d / 2 - seg / 2}, {0, 0, -seg}, PI / 2, pl.d / int(SEG)},
        {{-w / 2, y, -d / 2 + seg / 2}, {0, 0, seg}, -PI / 2, pl.d / int(SEG)},
    };
    for (int s = 0; s < 4; ++s) {
      const Side& side = sides[s];
      for (int n = 0; n < side.count; ++n) {
        const glm::mat4 at = local(side.first + side.step * float(n), side.yaw);
        const bool door = storey == 0 && s == 0 && n == side.count / 2;
        // Windows alternate along a side and shift with side and storey: the front of tavern_red
        // has window, door, window below and a lone middle window above.
        const bool window = !door && (n + s + storey) % 2 == 0;
        if (door) {
          put(std::string(style.door), at);
          // The door leaf hangs from its hinge, half a door width toward the wall's -x.
          put("Door_1_Round", at * local({-0.53f, 0, 0}));
        } else if (window) {
          put(std::string(style.window), at);
          put("Window_Wide_Round1", at);
          if (storey > 0) put("WindowShutters_Wide_Round_Open", at);
        } else {
          put(std::string(style.plain), at);
        }
      }
    }
    for (float cx : {-w / 2, w / 2})
      for (float cz : {-d / 2, d / 2})
        put(std::string(style.corner), local({cx, y, cz}, std::atan2(cx, cz) - PI / 4));
  }

  const float top = float(pl.floors) * float(FLOOR_H);
  if (pl.tower_roof) {
    put("Roof_Tower_RoundTiles", local({0, top, 0}));
  } else {
    // The name carries the plan's size, such as Roof_RoundTiles_6x8, and stand_in reads it back
    // from there.
    put(fmt("Roof_RoundTiles_%dx%d", pl.w, pl.d), local({0, top, 0}));
    put(fmt("Roof_Front_Brick%d", pl.w), local({0, top, d / 2}));
    put(fmt("Roof_Front_Brick%d", pl.w), local({0, top, -d / 2}, PI));
  }
  // Sails are built under the root instead of being collected as transforms, so without a root
  // they are left out.
  if (pl.sails && root) VillageProps::sails(*root, f, d / 2, top - 0.9f);
  // At a quarter of the width the roof is half its ridge height above the walls, 1.26 for w = 6,
  // so a base at 0.6 is sunk below the tiles.
  if (pl.chimney) put("Prop_Chimney", local({w / 4, top + 0.6f, -d / 4}));
  if (pl.balcony) put("Balcony_Simple_Straight", local({0, float(FLOOR_H), d / 2}));
  put("Prop_Crate", local({w / 2 + 0.9f, 0, d / 2 - 0.8f}, 0.4f));
}

void HouseKit::add_market(PieceMap& pieces, const glm::vec3& p, double rot) {
  const glm::mat4 f = frame(p, rot);
  auto put = [&](const char* piece, const glm::mat4& m) { pieces[piece].push_back(f * m); };
  put("Prop_Wagon", local({0, 0, 1.2f}, 0.3f));
  const glm::vec3 crates[4] = {
      {1.6f, 0, -0.6f}, {2.3f, 0, 0.5f}, {1.9f, 1.06f, -0.2f}, {-1.6f, 0, -1.0f}};
  for (const glm::vec3& c : crates) put("Prop_Crate", local(c, 0.7f * c.x));
  put("Prop_WoodenFence_Single", local({0, 0, -2.4f}));
  put("Prop_WoodenFence_Extension1", local({2.05f, 0, -2.4f}));
}

}  // namespace wz
