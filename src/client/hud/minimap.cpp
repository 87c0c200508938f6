/*
 * Paints a round map in layers, from the ground up to the quest marker and the own arrow. World
 * points pass through to_map, which turns them by the camera yaw around the player; MapPen then
 * adds the disc's centre and keeps shapes inside the rim. Three child widgets paint the rim, the
 * north badge and the place plate over the disc. All four painters work out the same centre from
 * R, so a change to one must be made in the others too.
 */
#include "client/hud/minimap.h"

#include <cmath>
#include <vector>

#include "client/avatar.h"
#include "client/game_view.h"
#include "client/hud/hud_widgets.h"
#include "client/loot_marker.h"
#include "client/loot_marker_gather.h"
#include "client/rules_color.h"
#include "engine/canvas.h"
#include "engine/ui_draw_area.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/loot.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265358979f;

Color portal_color(std::string_view key) {
  if (key == "crypt") return {0.7f, 0.45f, 1.0f};
  if (key == "cave") return {0.45f, 0.9f, 0.5f};
  if (key == "ember") return {1.0f, 0.55f, 0.2f};
  if (key == "reif") return {0.6f, 0.88f, 1.0f};
  return {0.75f, 0.55f, 1.0f};
}

// Draws onto the map disc around its centre.
struct MapPen {
  Canvas& ci;
  glm::vec2 c;
  Vec2 me;
  float yaw;

  glm::vec2 at(Vec2 p) const { return c + Minimap::to_map(p, me, yaw); }
  void dot(Vec2 p, float r, Color col) const {
    const glm::vec2 q = at(p);
    // The test is on the dot's middle, at 80 px or about 57 m; a dot beyond it is dropped whole
    // instead of being cut.
    if (glm::distance(q, c) >= Minimap::R - 4.0f) return;
    // Quads, not polygons: a walking hero's map is drawn anew every frame, dot by dot.
    ci.fill_disc_quad(q, r + 1.2f, Color(0.0f, 0.0f, 0.0f, 0.7f));
    ci.fill_disc_quad(q, r, col);
  }
  void area(Vec2 centre, double radius, Color col) const {
    // Metres become pixels at 84 / 60 = 1.4, so a radius of 20 m gives 28 px. The circle is
    // skipped when its middle lies R + rr or more away, because then it cannot reach into the
    // disc.
    const float rr = float(radius) * Minimap::R / Minimap::METRES;
    const glm::vec2 q = at(centre);
    if (glm::distance(q, c) >= Minimap::R + rr) return;
    std::vector<glm::vec2> pts;
    pts.reserve(32);
    for (int i = 0; i < 32; ++i) {
      const float a = 2.0f * PI * float(i) / 32.0f;
      pts.push_back(q + glm::vec2(std::cos(a), std::sin(a)) * rr);
    }
    ci.fill_polygon_in_disc(pts, c, Minimap::R - 1.0f, col);
  }
  void room(Vec2 origin, const GroundRect& r, Color col) const {
    const Vec2 o = origin + r.origin;
    // Each corner is turned on its own, since the room rotates with the map. The corners follow
    // the edge in order; swapping two would make the polygon cross itself.
    std::vector<glm::vec2> pts = {at(o), at(o + Vec2{r.size.x, 0.0}), at(o + r.size),
                                  at(o + Vec2{0.0, r.size.z})};
    ci.fill_polygon_in_disc(pts, c, Minimap::R - 1.0f, col);
  }
  // A road from a to b, each end pulled in to the disc.
  void road(Vec2 a, Vec2 b) const {
    glm::vec2 p = at(a), q = at(b);
    const glm::vec2 d = q - p;
    const float len = glm::length(d);
    // Ends that fall together have no direction, and the division by len would fail.
    if (len < 1e-3f) return;
    const glm::vec2 u = d / len;
    // The chord of the line through the disc of radius R - 1.
    const glm::vec2 f = p - c;
    // With f the start seen from the centre, |f + u t| = R - 1 becomes t² + 2 bq t + cq = 0, with
    // the roots -bq ± s. A road starting 100 px left of the centre and running right gives bq =
    // -100, cq = 3111 and s = 83, so it enters at t = 17 and leaves at t = 183.
    const float bq = glm::dot(f, u),
                cq = glm::dot(f, f) - (Minimap::R - 1.0f) * (Minimap::R - 1.0f);
    const float disc = bq * bq - cq;
    if (disc <= 0.0f) return;
    const float s = std::sqrt(disc);
    // The roots belong to the endless line; the clamps keep them between a (t = 0) and b (t =
    // len). If the road ends before the disc or starts past it, t1 is not above t0 and nothing is
    // drawn.
    const float t0 = std::max(0.0f, -bq - s), t1 = std::min(len, -bq + s);
    if (t1 <= t0) return;
    ci.line(p + u * t0, p + u * t1, 3.0f, Color(0.6f, 0.52f, 0.36f, 0.7f));
  }
};

}  // namespace

Minimap::Minimap(const GameView& view) : ui::Widget("minimap"), view_(view) {
  keep_picture = true;
  mouse_filter = ui::MouseFilter::Ignore;
  set_min_size({WIDTH, HEIGHT});
  // Over the map, in this order: the rim, the north badge, the place plate. While the map turns
  // and moves every frame, the rim and the plate still show from pictures of their own.
  auto part = [this](const char* name, bool kept, void (Minimap::*draw)(Canvas&) const) {
    auto* w = add<ui::DrawArea>(name);
    w->place(ui::Preset::FullRect);
    w->keep_picture = kept;
    // The same condition as in draw(), so the disc and its parts show and hide together. The
    // member pointer is captured by value because it must outlive this call.
    w->on_draw = [this, draw](Canvas& ci, glm::vec2) {
      if (view_.own_figure()) (this->*draw)(ci);
    };
  };
  part("minimap_rim", true, &Minimap::draw_rim);
  part("minimap_north", false, &Minimap::draw_north);
  part("minimap_place", true, &Minimap::draw_place);
}

// Scales to pixels, then rotates by yaw. At yaw 0 a point 30 m along +x lands 42 px right of the
// centre, and one 30 m along -z lands 42 px above it.
glm::vec2 Minimap::to_map(Vec2 p, Vec2 me, float yaw) {
  const float dx = float(p.x - me.x) * R / METRES, dz = float(p.z - me.z) * R / METRES;
  return {dx * std::cos(yaw) - dz * std::sin(yaw), dx * std::sin(yaw) + dz * std::cos(yaw)};
}

// The first match wins, so the order matters: dungeons come before regions, and within a region
// the camps and gates come before the region's own name. A position that matches nothing ends at
// "Wildwiesen".
std::string Minimap::zone_name(Vec2 p) {
  using namespace GameData;
  const int slot = WorldLayout::dungeon_slot(p);
  if (slot >= 0) return std::string(dungeon_def(slot).name);
  auto near = [&](Vec2 q, double r) { return p.distance_to(q) <= r; };
  if (WorldLayout::in_dusk(p)) {
    if (near(DUSK_CAMP, 12)) return "Lager Lichtwacht";
    if (near(DUSK_GATE, 18)) return "Dämmertor";
    return std::string(DUSK_NAME);
  }
  if (WorldLayout::in_frost(p)) {
    if (near(DUSK_GATE_FROST, 12)) return "Dämmertor";
    if (near(FROST_CAMP, 12)) return "Lager Eiswacht";
    if (near(FROST_GATE, 18)) return "Frostgrat";
    return std::string(FROST_NAME);
  }
  if (WorldLayout::in_highland(p)) {
    if (near(FROST_GATE_HIGH, 18)) return "Frostgrat";
    if (near(NPC_SCOUT, 12)) return "Lager Grauwacht";
    if (near(HIGH_GATE, 18)) return "Grauer Pass";
    return std::string(HIGH_NAME);
  }
  if (WorldLayout::in_arena(p)) return std::string(ARENA_NAME);
  if (p.length() < WorldLayout::VILLAGE_RADIUS + 4.0) return "Lindquell";
  if (near(WorldLayout::LAKE_CENTER, WorldLayout::LAKE_RADIUS + 8.0)) return "Spiegelsee";
  if (near(Vec2{-78.0, 82.0}, 16.0)) return "Knochenkreis";
  if (near(WorldLayout::MOOR_CENTER, WorldLayout::MOOR_RADIUS)) return "Nebelmoor";
  return "Wildwiesen";
}

std::optional<Vec2> Minimap::quest_point(const json& me, Vec2 pos, int dungeon_slot) {
  const json& quest = get_field(me, OwnKey::quest);
  if (!quest.is_object() || quest.empty()) return std::nullopt;
  // A finished quest has no marker; a quest without a stated need counts as needing 1.
  if (get_int(quest, QuestKey::count) >= get_int(quest, QuestKey::need, 1)) return std::nullopt;
  const std::string type = get_text(quest, QuestKey::type);
  if (dungeon_slot >= 0) {
    const GameData::Dungeon& d = GameData::dungeon_def(dungeon_slot);
    // Inside a dungeon there is a marker only if the quest names this dungeon's boss. It points at
    // the middle of the boss room: dungeon origin + room origin + half the room's size.
    if (d.boss != type) return std::nullopt;
    const WorldLayout::DungeonRooms& rooms = WorldLayout::dungeon_rooms(dungeon_slot);
    return WorldLayout::dungeon_origin(dungeon_slot) + rooms.boss_room.origin +
           rooms.boss_room.size * 0.5;
  }
  std::optional<Vec2> target = GameData::quest_target(type);
  if (!target) return std::nullopt;
  const int from = WorldLayout::zone_of(pos), to = WorldLayout::zone_of(*target);
  // For a target in another zone the marker leads to the gate on the route from here. If the
  // layout has no such gate, the target itself is returned.
  if (from != to) {
    const Vec2 gate = WorldLayout::route_gate(from, to);
    if (!WorldLayout::is_no_gate(gate)) return gate;
  }
  return target;
}

void Minimap::draw(Canvas& ci, const ui::Theme&) {
  if (!view_.own_figure()) return;
  using namespace GameData;
  const glm::vec2 c(R + 8.0f, R + 8.0f);
  const Vec2 me = view_.my_pos();
  const MapPen pen{ci, c, me, view_.camera_yaw()};
  const int slot = view_.dungeon_slot();
  const bool inside = slot >= 0;

  // 1. Ground.
  if (inside) {
    ci.fill_circle(c, R, Color(0.08f, 0.07f, 0.1f, 0.95f));
    const WorldLayout::DungeonRooms& rooms = WorldLayout::dungeon_rooms(slot);
    const Vec2 o = WorldLayout::dungeon_origin(slot);
    pen.room(o, rooms.hall, Color(0.35f, 0.32f, 0.4f, 0.95f));
    pen.room(o, rooms.boss_room, Color(0.35f, 0.32f, 0.4f, 0.95f));
  } else {
    const Color ground = WorldLayout::in_frost(me)  ? Color(0.45f, 0.5f, 0.58f, 0.92f)
                         : WorldLayout::in_dusk(me) ? Color(0.2f, 0.17f, 0.28f, 0.92f)
                                                    : Color(0.2f, 0.3f, 0.15f, 0.92f);
    ci.fill_circle(c, R, ground);
    // 2. Places of the open world.
    pen.area(WorldLayout::MOOR_CENTER, WorldLayout::MOOR_RADIUS, Color(0.22f, 0.24f, 0.16f, 0.95f));
    pen.area({0.0, 0.0}, WorldLayout::VILLAGE_RADIUS, Color(0.55f, 0.47f, 0.33f, 0.95f));
    pen.area(WorldLayout::LAKE_CENTER, WorldLayout::LAKE_RADIUS, Color(0.2f, 0.42f, 0.6f, 0.95f));
    for (const Camp& camp : CAMPS)
      pen.area(camp.center, camp.radius, Color(0.6f, 0.15f, 0.1f, 0.18f));
    pen.road({-60.0, 0.0}, {60.0, 0.0});
    pen.road({0.0, -60.0}, {0.0, 60.0});
    for (const Dungeon& d : DUNGEONS)
      if (!d.home) pen.dot(d.portal, 4.0f, portal_color(d.key));
    for (Vec2 g : {PASS_GATE, HIGH_GATE}) pen.dot(g, 4.0f, Color(0.75f, 0.85f, 1.0f));
    for (Vec2 g : {FROST_GATE_HIGH, FROST_GATE}) pen.dot(g, 4.0f, Color(0.75f, 0.9f, 1.0f));
    for (Vec2 g : {DUSK_GATE_FROST, DUSK_GATE}) pen.dot(g, 4.0f, Color(0.75f, 0.6f, 1.0f));
  }

  // 3.-4. Figures.
  auto ground_of = [](const Avatar* a) { return Vec2{a->position().x, a->position().z}; };
  for (const auto& [id, a] : view_.monster_figures()) {
    if (a->dead || !a->visible()) continue;
    if (id == view_.target_id())
      pen.dot(ground_of(a), 4.0f, Color(1.0f, 0.85f, 0.3f));
    else
      pen.dot(ground_of(a), 2.6f, Color(0.95f, 0.25f, 0.2f));
  }
  for (const auto& [id, a] : view_.hero_figures())
    pen.dot(ground_of(a), 3.0f, Color(0.45f, 0.8f, 1.0f));

  // 5. NPCs.
  for (Vec2 p : {NPC_CAPTAIN, NPC_SCOUT, NPC_WARDEN}) pen.dot(p, 4.0f, Color(1.0f, 0.85f, 0.2f));
  for (Vec2 p : {NPC_SMITH, NPC_CAMP_SMITH, NPC_FROST_SMITH, NPC_DUSK_SMITH})
    pen.dot(p, 3.5f, Color(1.0f, 0.6f, 0.25f));
  for (Vec2 p : {NPC_TRADER, NPC_QUARTERMASTER, NPC_FROST_TRADER, NPC_DUSK_TRADER})
    pen.dot(p, 3.5f, Color(0.4f, 1.0f, 0.6f));
  for (Vec2 p : {NPC_BOARD, NPC_CAMP_BOARD, NPC_FROST_BOARD})
    pen.dot(p, 3.5f, Color(0.95f, 0.9f, 0.75f));
  pen.dot(NPC_ARENA_BOARD, 3.5f, Color(1.0f, 0.55f, 0.35f));

  // 6.-7. Gather spots and shining loot.
  if (!inside)
    for (const GatherMarker* g : view_.gather_spots()) {
      if (!g->available) continue;
      const GameData::Material* m = GameData::material(g->kind);
      if (m) pen.dot(Vec2{g->position().x, g->position().z}, 2.2f, rules_color(m->color));
    }
  for (const auto& [gid, drop] : view_.loot()) {
    if (!drop->visible() || !LootMarker::beams(drop->item)) continue;
    const Vec2 p{drop->position().x, drop->position().z};
    const Color col = rules_color(Loot::color(drop->item));
    pen.dot(p, 3.4f, col);
    const glm::vec2 q = pen.at(p);
    // The same limit as in MapPen::dot, so the ring and its dot appear and vanish together.
    if (glm::distance(q, c) < R - 4.0f) ci.stroke_circle_quad(q, 5.5f, 1.5f, col);
  }

  // 8. Quest marker, on the rim when far.
  if (std::optional<Vec2> qp = quest_point(view_.own_record(), me, slot)) {
    glm::vec2 q = to_map(*qp, me, view_.camera_yaw());
    // q is still relative to the centre, so its length is the distance on the map. A target 100 m
    // away lies at 140 px and is pulled back to 75 px in the same direction; adding c before this
    // step would spoil the length.
    if (glm::length(q) > R - 9.0f) q = glm::normalize(q) * (R - 9.0f);
    q += c;
    // The game's clock, so a picture of the map is the same for the same frames.
    const auto ms = int64_t(view_.clock() * 1000.0);
    // The pulse moves on in steps of a fifteenth of a second: a map that stands still between
    // them is shown from its picture (Ui::set_pictures).
    const int64_t stepped = ms - ms % PULSE_STEP_MS;
    // The wrap at 1000000 keeps the number small enough for a float to hold whole milliseconds.
    // The pulse stays within 0 to 1, so the ring's radius moves between 5.5 and 6.5 px.
    const float pulse = 0.5f + 0.5f * std::sin(float(stepped % 1000000) / 250.0f);
    ci.fill_disc_quad(q, 6.5f, Color(0.0f, 0.0f, 0.0f, 0.6f));
    ci.stroke_circle_quad(q, 5.5f + pulse, 2.2f, Color(1.0f, 0.82f, 0.25f));
    ci.fill_disc_quad(q, 2.2f, Color(1.0f, 0.82f, 0.25f));
  }

  // 9. The own arrow.
  ci.fill_polygon(
      {c + glm::vec2(0, -9), c + glm::vec2(6, 6), c + glm::vec2(0, 3), c + glm::vec2(-6, 6)},
      colors::WHITE);

  // 10.-11. The rim, the north badge and the place plate are the children's.
}

void Minimap::draw_rim(Canvas& ci) const {
  const glm::vec2 c(R + 8.0f, R + 8.0f);
  ci.stroke_circle(c, R + 3.0f, 7.0f, HudWidgets::DARK);
  HudWidgets::gold_ring(ci, c, R + 5.0f);
}

void Minimap::draw_north(Canvas& ci) const {
  const glm::vec2 c(R + 8.0f, R + 8.0f);
  // North is -z. Taking the step from the origin gives a pure direction, and normalize removes the
  // map scale; at yaw 0 the badge sits at (92, 3).
  const glm::vec2 north = to_map(Vec2{0.0, -1.0}, Vec2{0.0, 0.0}, view_.camera_yaw());
  const glm::vec2 nb = c + glm::normalize(north) * (R + 5.0f);
  ci.fill_disc_quad(nb, 10.0f, HudWidgets::DARK);
  ci.stroke_circle_quad(nb, 9.5f, 1.5f, HudWidgets::GOLD);
  HudWidgets::text_centered(ci, nb, "N", 12.0f, HudWidgets::GOLD);
}

void Minimap::draw_place(Canvas& ci) const {
  const glm::vec2 c(R + 8.0f, R + 8.0f);
  // The plate starts at y = 92 + 84 + 10 = 186 and ends at 208, which is exactly HEIGHT, so a
  // taller plate needs a taller widget.
  const Rect plate(c.x - 70.0f, c.y + R + 10.0f, 140.0f, 22.0f);
  ci.fill_rect(plate, HudWidgets::DARK);
  ci.stroke_rounded_rect(plate, 0.0f, 1.0f, HudWidgets::GOLD.darkened(0.3f));
  TextStyle st;
  st.size = 13.0f;
  st.color = HudWidgets::GOLD;
  st.align = TextAlign::Center;
  st.max_width = 134.0f;
  ci.text({plate.x + 70.0f, plate.y + 16.0f}, zone_name(view_.my_pos()), st);
}

}  // namespace wz
