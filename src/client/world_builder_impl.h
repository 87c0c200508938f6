/*
 * Carries the state the world's build steps share: a reference back to the WorldBuilder and the
 * parent nodes that take terrain, scattered scenery and props. Steps return nothing; they hang
 * their meshes, lights and emitters under those nodes. The outer regions form a chain, highland
 * calling frost, frost calling dusk and dusk calling dusk_glow, so a single call to highland
 * builds them all.
 */
#pragma once
// The world builder's build steps, shared by its source files (world_builder.cpp: order,
// environment, caches, terrain, obstacles, cover; world_builder_places.cpp: portals, shrine,
// village details, arena, moor, camps, regions, dusk glow).
#include <string_view>

#include "client/house_kit.h"
#include "client/world_builder.h"
#include "client/world_builder_plan.h"
#include "client/world_builder_terrain.h"
#include "rules/world_layout.h"

namespace wz {

struct WorldBuilder::Impl {
  explicit Impl(WorldBuilder& builder) : wb(builder) {}
  // Held by reference, so the builder must outlive this struct.
  WorldBuilder& wb;
  // These three start null and must be set before a step that adds to them runs.
  Node* terrain = nullptr;
  Node* scenery = nullptr;
  Node* props = nullptr;
  MaterialPtr leaves;

  const ScatterModel& nature_model(std::string_view name) {
    return WorldBuilder::nature_model(name, wb.options_.asset_root);
  }
  const ScatterModel& kit_piece(std::string_view name) {
    return WorldBuilder::kit_model(name, wb.options_.asset_root);
  }
  MaterialPtr leaf_material();

  void environment();
  void add_terrain(Node& parent, const WorldTerrain::Piece& piece);
  void obstacles();
  void add_lake(Node& parent);
  void add_building_model(Node& parent, const WorldLayout::Prop& o, const glm::vec3& p);
  void draw_trees(const WorldPlan::PlaceMap& trees);
  void draw_pieces(const PieceMap& pieces);
  void ground_cover();
  void wild_land();

  void cave_mouth(std::string_view kind, Vec2 portal);
  void home_door();
  void shrine();
  void village_details();
  void arena();
  void notice_boards();
  void moor();
  void outpost(Vec2 center, const Color& cloth);
  void camp_fire(const glm::vec3& at);
  void text(Node& parent, std::string_view words, const glm::vec3& at, float size, int outline,
            const Color& color);
  void highland();
  void frost();
  void dusk();
  void dusk_glow();
};

}  // namespace wz
