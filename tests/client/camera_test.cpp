// The follow camera on the real layout: around the smith's house and every other planned house
// of the village, and in a dungeon hall, it never stands inside a wall or roof and nothing of a
// house lies between it and the hero. The houses are checked against where their pieces are
// really put, not against the camera's own rule.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>

#include "client/game.h"
#include "client/house_kit.h"
#include "client/world/dungeon_builder.h"
#include "rules/game_data.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

constexpr float PI = 3.14159265f;

// A planned house as its pieces stand: the walls' block in the house frame (the span of the
// wall and corner pieces' origins) and the top of its walls and roof.
struct DrawnHouse {
  glm::mat4 inverse;
  glm::vec3 lo, hi;
  bool inside(const glm::vec3& p) const {
    const glm::vec3 l(inverse * glm::vec4(p, 1.0f));
    return l.x > lo.x && l.x < hi.x && l.z > lo.z && l.z < hi.z && l.y > lo.y && l.y < hi.y;
  }
};

std::vector<DrawnHouse> drawn_houses() {
  std::vector<DrawnHouse> out;
  for (const WorldLayout::Prop& o : WorldLayout::props()) {
    if (o.kind != WorldLayout::PropKind::building || !HouseKit::has_plan(o.model)) continue;
    PieceMap pieces;
    const glm::vec3 at = Game::ground(o.pos) - glm::vec3(0.0f, 0.15f, 0.0f);
    HouseKit::add_house(nullptr, pieces, o.model, at, o.rot);
    DrawnHouse h;
    const glm::mat4 frame = HouseKit::frame(at, o.rot);
    h.inverse = glm::inverse(frame);
    h.lo = glm::vec3(1e9f);
    h.hi = glm::vec3(-1e9f);
    for (const auto& [name, xforms] : pieces) {
      const bool wall = name.starts_with("Wall_") || name.starts_with("Corner_");
      for (const glm::mat4& m : xforms) {
        const glm::vec3 l(h.inverse * m[3]);
        if (wall) {
          h.lo = glm::min(h.lo, l);
          h.hi = glm::max(h.hi, l);
        } else if (name.starts_with("Roof_")) {
          h.hi.y = std::max(h.hi.y, l.y);
        }
      }
    }
    // Walls stand from their origins up one storey; the roof rises from the last one.
    h.hi.y += 1.0f;
    h.lo.y = 0.0f;
    out.push_back(h);
  }
  return out;
}

TEST(CameraOnTheLayout, NeverInsideOrBehindAHouseAroundTheSmithAndInTheVillage) {
  const std::vector<DrawnHouse> houses = drawn_houses();
  ASSERT_GE(houses.size(), 5u);
  // Where heroes stand: the smith's spot, and points hugging the smith's house on every side
  // (pushed out of it as the server pushes them).
  std::vector<Vec2> spots = {GameData::NPC_SMITH, GameData::NPC_TRADER, GameData::NPC_TAILOR};
  for (const WorldLayout::Prop& o : WorldLayout::props()) {
    if (o.kind != WorldLayout::PropKind::building || !HouseKit::has_plan(o.model)) continue;
    for (int i = 0; i < 12; ++i) {
      const double a = 2.0 * PI * i / 12.0;
      spots.push_back(WorldLayout::resolve(o.pos + Vec2{std::sin(a), std::cos(a)} * o.r,
                                           GameData::PLAYER_RADIUS));
    }
  }
  int crowded = 0, checked = 0;
  for (const Vec2& s : spots) {
    const glm::vec3 focus = Game::ground(s) + glm::vec3(0.0f, Game::FOCUS_HEIGHT, 0.0f);
    // The bodies' circle of the tavern leaves a sliver of its corners walkable; a hero standing
    // there is inside the wall already, whatever the camera does.
    bool walled = false;
    for (const DrawnHouse& h : houses) walled = walled || h.inside(focus);
    if (walled) continue;
    ++checked;
    for (int y = 0; y < 24; ++y) {
      const float yaw = 2.0f * PI * float(y) / 24.0f;
      for (float pitch : {Game::CAM_PITCH_MIN, 0.5f, 0.9f}) {
        const auto [p, d] = Game::camera_pitch_and_distance(focus, yaw, pitch, 11.0f);
        ASSERT_GE(p, pitch);
        const glm::vec3 dir(std::sin(yaw) * std::cos(p), std::sin(p), std::cos(yaw) * std::cos(p));
        crowded += d < 11.0f;
        for (float t = 0.0f; t <= d; t += 0.1f) {
          const glm::vec3 q = focus + dir * t;
          for (const DrawnHouse& h : houses)
            ASSERT_FALSE(h.inside(q)) << "at " << s.x << "," << s.z << " yaw " << yaw << " pitch "
                                      << p << ": " << t << " of " << d << " m";
        }
      }
    }
  }
  EXPECT_GT(checked, 60);
  EXPECT_GT(crowded, 0) << "the spots next to the houses do crowd the camera";
}

TEST(CameraOnTheLayout, StaysInsideTheCryptHall) {
  const int slot = 0;
  const Vec2 o = WorldLayout::dungeon_origin(slot);
  const GameData::Dungeon& def = GameData::dungeon_def(slot);
  const GroundRect& hall = def.hall;
  const GroundRect& boss = def.boss_room;
  for (const Vec2 l : {Vec2{0, 3}, Vec2{-6.5, 1}, Vec2{6.5, 40}, Vec2{0, 64}, Vec2{-13, 94}}) {
    const glm::vec3 focus(float(o.x + l.x), Game::FOCUS_HEIGHT, float(o.z + l.z));
    for (int y = 0; y < 24; ++y) {
      const float yaw = 2.0f * PI * float(y) / 24.0f;
      const auto [p, d] = Game::camera_pitch_and_distance(focus, yaw, 0.5f, 18.0f);
      const glm::vec3 cam = focus + d * glm::vec3(std::sin(yaw) * std::cos(p), std::sin(p),
                                                  std::cos(yaw) * std::cos(p));
      const Vec2 c{cam.x - o.x, cam.z - o.z};
      const bool in_hall = hall.contains(c) && cam.y < DungeonBuilder::WALL_H;
      const bool in_boss =
          boss.contains(c) && cam.y < DungeonBuilder::WALL_H + DungeonBuilder::BOSS_WALL_EXTRA;
      EXPECT_TRUE(in_hall || in_boss)
          << l.x << "," << l.z << " yaw " << yaw << " -> " << c.x << "," << c.z << " up " << cam.y;
    }
  }
}

}  // namespace
}  // namespace wz
