/*
 * Forwards each question to the Game it was built on and keeps no copy of its own, so an answer is
 * as current as the game at the time of the call. Maps, records and names come back as references
 * into the game and change with the next snapshot; figure pointers should be looked up again by id
 * rather than kept, since snapshots remove figures.
 */
#include "client/game_view.h"

#include "client/game.h"
#include "client/loot_marker_gather.h"
#include "engine/camera.h"

namespace wz {

bool GameView::playing() const {
  return game_.playing;
}

int64_t GameView::my_id() const {
  return game_.my_id;
}

const std::string& GameView::my_name() const {
  return game_.my_name;
}

const std::string& GameView::my_class() const {
  return game_.my_cls;
}

Vec2 GameView::my_pos() const {
  return game_.me_pos;
}

int GameView::zone() const {
  return game_.zone;
}

int GameView::dungeon_slot() const {
  return game_.dungeon_slot;
}

int64_t GameView::target_id() const {
  return game_.target_id;
}

const json& GameView::own_record() const {
  return game_.last_me;
}

const json& GameView::inventory() const {
  return game_.inventory;
}

const std::vector<std::string_view>& GameView::skill_bar() const {
  return game_.skill_bar;
}

double GameView::clock() const {
  return game_.clock();
}

const Camera& GameView::camera() const {
  return game_.camera();
}

float GameView::camera_yaw() const {
  return game_.cam_yaw;
}

Avatar* GameView::own_figure() const {
  return game_.me;
}

Avatar* GameView::hero_figure(int64_t id) const {
  // Zero means no hero and is answered first, so it cannot match an own id that is still 0.
  if (id == 0) return nullptr;
  // The own figure is not in players, so it needs its own branch.
  if (id == game_.my_id) return game_.me;
  auto it = game_.players.find(id);
  return it == game_.players.end() ? nullptr : it->second;
}

Avatar* GameView::monster_figure(int64_t id) const {
  auto it = game_.mobs.find(id);
  return it == game_.mobs.end() ? nullptr : it->second;
}

bool GameView::in_view(const glm::vec3& point, float radius) const {
  const glm::vec2 v = game_.viewport();
  // Width over height, so 1600 by 800 gives 2; a viewport without height counts as square instead
  // of dividing by zero.
  return game_.camera().sees(point, radius, v.y > 0.0f ? v.x / v.y : 1.0f);
}

const std::map<int64_t, Avatar*>& GameView::hero_figures() const {
  return game_.players;
}

const std::map<int64_t, Avatar*>& GameView::monster_figures() const {
  return game_.mobs;
}

const std::map<int64_t, LootMarker*>& GameView::loot() const {
  return game_.loot;
}

const std::vector<GatherMarker*>& GameView::gather_spots() const {
  return game_.spots;
}

std::vector<OverlayEntry> GameView::overlay_entries() const {
  return game_.overlay_entries();
}

}  // namespace wz
