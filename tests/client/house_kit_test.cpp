// Houses assembled from kit pieces after their plans, and the market: the wall counts, doors,
// windows and shutters per storey, roofs, extras, and a stand-in for every piece the village
// uses, so no house has holes when the kit files are missing.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "client/house_kit.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

constexpr float UNIT = float(HouseKit::SCALE);

size_t count(const PieceMap& m, const std::string& piece) {
  auto it = m.find(piece);
  return it == m.end() ? 0 : it->second.size();
}

// Height of a piece above the house's ground point, in kit units.
float storey_y(const glm::mat4& m) {
  return m[3].y / UNIT;
}

// The piece's place in the house frame (kit units), for a house at the origin unturned.
glm::vec3 in_frame(const glm::mat4& m) {
  return glm::vec3(m[3]) / UNIT;
}

TEST(HouseKit, TavernHasThreeWallsFrontAndBackFourPerSideAndOneDoor) {
  PieceMap pieces;
  HouseKit::add_house(nullptr, pieces, "tavern_red", glm::vec3(0.0f), 0.0);
  // Brick below (door in the middle of the front), wood grid above.
  const size_t ground = count(pieces, "Wall_UnevenBrick_Straight") +
                        count(pieces, "Wall_UnevenBrick_Window_Wide_Round") +
                        count(pieces, "Wall_UnevenBrick_Door_Round");
  EXPECT_EQ(ground, 3u + 3u + 4u + 4u);
  const size_t upper = count(pieces, "Wall_Plaster_WoodGrid") +
                       count(pieces, "Wall_Plaster_Window_Wide_Round") +
                       count(pieces, "Wall_Plaster_Door_Round");
  EXPECT_EQ(upper, 14u);
  ASSERT_EQ(count(pieces, "Wall_UnevenBrick_Door_Round"), 1u);
  EXPECT_EQ(count(pieces, "Wall_Plaster_Door_Round"), 0u);
  // The door is front piece number 1: the middle of the 6-unit front, at z = d / 2.
  const glm::vec3 door = in_frame(pieces["Wall_UnevenBrick_Door_Round"][0]);
  EXPECT_NEAR(door.x, 0.0f, 1e-4);
  EXPECT_NEAR(door.z, 4.0f, 1e-4);
  // The leaf hangs half a door to the wall's -x.
  ASSERT_EQ(count(pieces, "Door_1_Round"), 1u);
  EXPECT_NEAR(in_frame(pieces["Door_1_Round"][0]).x, -0.53f, 1e-4);
  // Windows take a frame each; four corners per storey; gable roof, chimney and balcony.
  EXPECT_EQ(count(pieces, "Window_Wide_Round1"),
            count(pieces, "Wall_UnevenBrick_Window_Wide_Round") +
                count(pieces, "Wall_Plaster_Window_Wide_Round"));
  EXPECT_EQ(count(pieces, "Corner_Exterior_Brick"), 4u);
  EXPECT_EQ(count(pieces, "Corner_Exterior_Wood"), 4u);
  EXPECT_EQ(count(pieces, "Roof_RoundTiles_6x8"), 1u);
  EXPECT_EQ(count(pieces, "Roof_Front_Brick6"), 2u);
  EXPECT_EQ(count(pieces, "Prop_Chimney"), 1u);
  EXPECT_EQ(count(pieces, "Balcony_Simple_Straight"), 1u);
  EXPECT_EQ(count(pieces, "Prop_Crate"), 1u);
  EXPECT_NEAR(storey_y(pieces["Roof_RoundTiles_6x8"][0]), 2 * HouseKit::FLOOR_H, 1e-4);
}

TEST(HouseKit, WindowsAlternateAndShuttersHangOnlyAbove) {
  PieceMap pieces;
  HouseKit::add_house(nullptr, pieces, "home_B_blue", glm::vec3(0.0f), 0.0);
  ASSERT_GT(count(pieces, "WindowShutters_Wide_Round_Open"), 0u);
  for (const glm::mat4& m : pieces["WindowShutters_Wide_Round_Open"])
    EXPECT_NEAR(storey_y(m), HouseKit::FLOOR_H, 1e-4);
  // Upper storey windows: (piece + side + 1) even. Front 2, back 2, sides 3 each: 1+1+1+2 = 5.
  EXPECT_EQ(count(pieces, "WindowShutters_Wide_Round_Open"), 5u);
  // Ground storey: (piece + side) even, the door taking front piece 1: 1 + 1 + 2 + 1.
  size_t ground_windows = 0;
  for (const glm::mat4& m : pieces["Wall_Plaster_Window_Wide_Round"])
    ground_windows += storey_y(m) < 0.5f;
  EXPECT_EQ(ground_windows, 5u);
}

TEST(HouseKit, TowersAndTheWindmillHaveTheTowerRoofAndNoGables) {
  for (const char* model : {"windmill_red", "tower_A_blue"}) {
    PieceMap pieces;
    HouseKit::add_house(nullptr, pieces, model, glm::vec3(0.0f), 0.0);
    EXPECT_EQ(count(pieces, "Roof_Tower_RoundTiles"), 1u) << model;
    for (const auto& [name, list] : pieces) {
      EXPECT_FALSE(name.starts_with("Roof_Front_")) << model << " " << name;
      EXPECT_FALSE(name.starts_with("Roof_RoundTiles_")) << model << " " << name;
    }
  }
  PieceMap tower;
  HouseKit::add_house(nullptr, tower, "tower_A_blue", glm::vec3(0.0f), 0.0);
  EXPECT_EQ(count(tower, "Corner_Exterior_Brick"), 12u);  // three storeys
  EXPECT_NEAR(storey_y(tower["Roof_Tower_RoundTiles"][0]), 3 * HouseKit::FLOOR_H, 1e-4);
}

TEST(HouseKit, FrameTurnsScalesAndPlaces) {
  PieceMap pieces;
  const glm::vec3 at(10.0f, 2.0f, -4.0f);
  HouseKit::add_house(nullptr, pieces, "home_A_red", at, 1.5707963);
  // The crate stands at (w/2 + 0.9, 0, d/2 - 0.8) of the frame: (2.9, 0, 1.2) turned a quarter.
  ASSERT_EQ(count(pieces, "Prop_Crate"), 1u);
  const glm::vec3 crate = glm::vec3(pieces["Prop_Crate"][0][3]);
  EXPECT_NEAR(crate.x, at.x + 1.2f * UNIT, 1e-3);
  EXPECT_NEAR(crate.z, at.z - 2.9f * UNIT, 1e-3);
  EXPECT_NEAR(crate.y, at.y, 1e-4);
  // Corners are turned to face outward: atan2(x, z) - pi/4 (0 for the +x +z corner).
  for (const glm::mat4& m : pieces["Corner_Exterior_Brick"]) {
    const glm::vec3 out = glm::vec3(m * glm::vec4(1, 0, 1, 0));
    const glm::vec3 from_center = glm::vec3(m[3]) - at;
    EXPECT_GT(glm::dot(glm::vec2(out.x, out.z), glm::vec2(from_center.x, from_center.z)), 0.0f);
  }
  EXPECT_FALSE(HouseKit::has_plan("market_red"));
  EXPECT_TRUE(HouseKit::has_plan("blacksmith_blue"));
  PieceMap none;
  HouseKit::add_house(nullptr, none, "no_such_house", at, 0.0);
  EXPECT_TRUE(none.empty());
}

TEST(HouseKit, MarketIsAWagonCratesAndFences) {
  PieceMap pieces;
  HouseKit::add_market(pieces, glm::vec3(0.0f), 0.0);
  EXPECT_EQ(count(pieces, "Prop_Wagon"), 1u);
  EXPECT_EQ(count(pieces, "Prop_Crate"), 4u);
  EXPECT_EQ(count(pieces, "Prop_WoodenFence_Single"), 1u);
  EXPECT_EQ(count(pieces, "Prop_WoodenFence_Extension1"), 1u);
  // One crate stacks on another, a crate's height up.
  int stacked = 0;
  for (const glm::mat4& m : pieces["Prop_Crate"])
    stacked += std::fabs(m[3].y / UNIT - 1.06f) < 1e-4;
  EXPECT_EQ(stacked, 1);
  EXPECT_EQ(HouseKit::path("Prop_Crate"), "assets/village/Prop_Crate.gltf");
}

TEST(HouseKit, EveryPieceOfTheVillageHasAStandIn) {
  PieceMap pieces;
  for (const WorldLayout::Prop& o : WorldLayout::props()) {
    if (HouseKit::has_plan(o.model)) HouseKit::add_house(nullptr, pieces, o.model, {}, 0.0);
    if (o.model == "market_red") HouseKit::add_market(pieces, {}, 0.0);
  }
  pieces["Roof_RoundTiles_4x4"];  // the well's little roof
  ASSERT_GT(pieces.size(), 20u);
  for (const auto& [name, list] : pieces) {
    const std::vector<KitPart> parts = HouseKit::stand_in(name);
    ASSERT_FALSE(parts.empty()) << name;
    for (const KitPart& p : parts) {
      EXPECT_GT(p.mesh.triangle_count(), 0u) << name;
      std::string why;
      EXPECT_TRUE(p.mesh.validate(&why)) << name << ": " << why;
    }
  }
  EXPECT_TRUE(HouseKit::stand_in("Wall_Nonexistent").empty());
  // A wall stand-in fills its segment: SEG wide, FLOOR_H tall, standing on y = 0.
  Aabb box;
  for (const KitPart& p : HouseKit::stand_in("Wall_UnevenBrick_Straight"))
    box.expand(p.mesh.bounds());
  EXPECT_NEAR(box.size().x, HouseKit::SEG, 1e-4);
  EXPECT_NEAR(box.size().y, HouseKit::FLOOR_H, 1e-4);
  EXPECT_NEAR(box.min.y, 0.0f, 1e-4);
}

}  // namespace
}  // namespace wz
