#pragma once
// The round map at the top right that turns with the camera (its forward points up): the land
// or the dungeon's rooms, portals and gates, the village, lake, moor and monster camps, the
// roads, monsters, heroes, NPCs, gather spots, shining ground loot, the quest marker on its
// target or the gate toward it, the own arrow, the north badge on the rim and the place name
// below. Redrawn every frame; nothing outside the disc is drawn. The pointer passes through.
// The rim, the badge and the plate are child widgets: the rim and the plate stand still while
// the map turns, so they keep pictures of their own.
#include <cstdint>
#include <optional>
#include <string>

#include <glm/vec2.hpp>

#include "core/record.h"
#include "core/vec2.h"
#include "engine/ui_widget.h"

namespace wz {

class GameView;

class Minimap : public ui::Widget {
 public:
  static constexpr float R = 84.0f;       // map radius, pixels
  static constexpr float METRES = 60.0f;  // world metres from the centre to the rim
  static constexpr float WIDTH = 2.0f * R + 16.0f, HEIGHT = 2.0f * R + 40.0f;
  static constexpr int64_t PULSE_STEP_MS = 66;  // the quest marker's pulse moves in these steps

  explicit Minimap(const GameView& view);

  // The place name under the map for a ground position.
  static std::string zone_name(Vec2 p);
  // Where a world point lies on the map, relative to its centre, with the camera yaw.
  static glm::vec2 to_map(Vec2 p, Vec2 me, float cam_yaw);
  // The point the quest marker shows for the own record at a place (none without an active,
  // unfinished quest, or inside a dungeon that is not the quest's).
  static std::optional<Vec2> quest_point(const json& me, Vec2 pos, int dungeon_slot);

  glm::vec2 content_min_size() const override { return {WIDTH, HEIGHT}; }
  void draw(Canvas& canvas, const ui::Theme& theme) override;

 private:
  void draw_rim(Canvas& canvas) const;
  void draw_north(Canvas& canvas) const;
  void draw_place(Canvas& canvas) const;

  const GameView& view_;
};

}  // namespace wz
