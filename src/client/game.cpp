/*
 * Sets up the game view's standing scene, puts the own hero into it at each welcome and turns the
 * current state into name plates. The constructor makes the root node and connects the event
 * listeners; build must then run once before start, because heroes are added to the figures node
 * it creates. A start can come again after a stop, so it replaces the old hero figure and resets
 * what the last session left behind. The name plates are computed afresh from figures, records and
 * tables on every call, and before playing they cover the NPCs alone.
 */
#include "client/game.h"

#include <algorithm>
#include <cmath>

#include "client/avatar.h"
#include "client/loot_marker.h"
#include "client/loot_marker_gather.h"
#include "client/rules_color.h"
#include "engine/input.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "net/wire_schema.h"
#include "rules/game_data.h"
#include "rules/game_data_combat.h"
#include "rules/game_data_items.h"
#include "rules/game_data_services.h"
#include "rules/loot.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265358979f;
// Takes the height from the terrain, so everything placed through it stands on the ground.
glm::vec3 ground_point(double x, double z) {
  return {float(x), float(WorldLayout::height(x, z)), float(z)};
}

// The first text is the lookup key, the second the model, and the yaw is in radians. A new row
// also needs the array size in the header raised, and its key added to one of the two lists in
// overlay_entries, or it gets no name plate. The rows marked true are the ones in the GIVERS list
// there.
const std::array<Game::NpcDef, 15> NPCS = {{
    {"npc",
     "captain",
     GameData::CAPTAIN_NAME,
     GameData::NPC_CAPTAIN,
     0.4f,
     {0.2f, 0.3f, 0.65f},
     {0.85f, 0.7f, 0.3f},
     true},
    {"smith",
     "smith",
     GameData::SMITH_NAME,
     GameData::NPC_SMITH,
     -1.6f,
     {0.45f, 0.3f, 0.2f},
     {0.7f, 0.7f, 0.7f},
     false},
    {"stable",
     "stable",
     GameData::STABLE_NAME,
     GameData::NPC_STABLE,
     0.3f,
     {0.45f, 0.32f, 0.2f},
     {0.8f, 0.7f, 0.5f},
     false},
    {"tailor",
     "tailor",
     GameData::TAILOR_NAME,
     GameData::NPC_TAILOR,
     0.7f,
     {0.6f, 0.3f, 0.45f},
     {0.9f, 0.8f, 0.85f},
     false},
    {"trader",
     "trader",
     GameData::TRADER_NAME,
     GameData::NPC_TRADER,
     0.8f * PI,
     {0.5f, 0.35f, 0.25f},
     {0.8f, 0.7f, 0.4f},
     false},
    {"scout",
     "scout",
     GameData::SCOUT_NAME,
     GameData::NPC_SCOUT,
     0.9f * PI,
     {0.3f, 0.4f, 0.5f},
     {0.7f, 0.8f, 0.9f},
     true},
    {"quartermaster",
     "quartermaster",
     GameData::QUARTERMASTER_NAME,
     GameData::NPC_QUARTERMASTER,
     0.6f * PI,
     {0.4f, 0.4f, 0.45f},
     {0.7f, 0.7f, 0.8f},
     false},
    {"camp_smith",
     "smith",
     GameData::CAMP_SMITH_NAME,
     GameData::NPC_CAMP_SMITH,
     PI,
     {0.45f, 0.3f, 0.2f},
     {0.7f, 0.7f, 0.7f},
     false},
    {"",
     "trainer",
     GameData::TRAINER_NAME,
     GameData::NPC_TRAINER,
     0.15f * PI,
     {0.55f, 0.42f, 0.2f},
     {1.0f, 0.85f, 0.45f},
     false},
    {"seer",
     "seer",
     GameData::SEER_NAME,
     GameData::NPC_SEER,
     1.1f * PI,
     {0.42f, 0.36f, 0.62f},
     {0.85f, 0.8f, 1.0f},
     true},
    {"warden",
     "warden",
     GameData::WARDEN_NAME,
     GameData::NPC_WARDEN,
     0.9f * PI,
     {0.35f, 0.45f, 0.6f},
     {0.8f, 0.88f, 1.0f},
     true},
    {"frost_trader",
     "quartermaster",
     GameData::FROST_TRADER_NAME,
     GameData::NPC_FROST_TRADER,
     0.6f * PI,
     {0.5f, 0.42f, 0.35f},
     {0.85f, 0.85f, 0.9f},
     false},
    {"frost_smith",
     "smith",
     GameData::FROST_SMITH_NAME,
     GameData::NPC_FROST_SMITH,
     PI,
     {0.4f, 0.35f, 0.3f},
     {0.75f, 0.8f, 0.85f},
     false},
    {"dusk_trader",
     "quartermaster",
     GameData::DUSK_TRADER_NAME,
     GameData::NPC_DUSK_TRADER,
     0.6f * PI,
     {0.36f, 0.3f, 0.5f},
     {0.85f, 0.75f, 1.0f},
     false},
    {"dusk_smith",
     "smith",
     GameData::DUSK_SMITH_NAME,
     GameData::NPC_DUSK_SMITH,
     PI,
     {0.32f, 0.3f, 0.42f},
     {0.8f, 0.82f, 0.95f},
     false},
}};

}  // namespace

const std::array<Game::NpcDef, 15>& Game::npc_table() {
  return NPCS;
}

// An unknown class gets a neutral grey instead of failing.
Color Game::class_color(std::string_view cls) {
  const GameData::HeroClass* c = GameData::find_class(cls);
  return c ? rules_color(c->color) : Color(0.6f, 0.6f, 0.6f);
}

// No secondary class and an unknown one both give the fixed accent. A known one is lightened, so
// it stays distinct from a body in the same class colour.
Color Game::accent_color(std::string_view sec) {
  const GameData::HeroClass* c = sec.empty() ? nullptr : GameData::find_class(sec);
  return c ? rules_color(c->color).lightened(0.2f) : NO_SECONDARY_ACCENT;
}

// The effects were handed a function that reads root_ when called, not the pointer itself, which
// is still null while the members are constructed.
Game::Game() {
  root_ = scene_.root().add<Node>("game");
  camera_.fov_y_degrees = FOV_DEGREES;
  camera_.far_plane = FAR_PLANE;
  subscribe(events_);
  figure_reactions_.subscribe(events_);
  fx_reactions_.subscribe(events_);
  sound_reactions_.subscribe(events_);
}

Game::~Game() = default;

glm::vec3 Game::ground(double x, double z) {
  return ground_point(x, z);
}

// The angle grows by 0.05 rad per second, so one round at radius 30 takes about 126 s. The height
// sways between 12.5 and 17.5; at clock 0 the camera is at (0, 15, 30).
glm::vec3 Game::orbit_position(double clock) {
  const double a = 0.05 * clock;
  return {float(30.0 * std::sin(a)), float(15.0 + 2.5 * std::sin(0.11 * clock)),
          float(30.0 * std::cos(a))};
}

void Game::plain_world(Scene& scene, Node& root) {
  scene.environment = Environment();
  scene.sun = Sun();
  scene.sun.set_angles(-52.0f, 35.0f);
  constexpr int CELLS = 70;
  constexpr double HALF = 175.0;
  // 70 cells across 350 units make steps of 5, centred on the origin.
  const double step = 2.0 * HALF / CELLS;
  MeshData ground = primitives::grid(CELLS, CELLS, [&](int i, int j) {
    primitives::GridVertex v;
    const double x = -HALF + step * i, z = -HALF + step * j;
    v.position = ground_point(x, z);
    v.uv = {float(x), float(z)};
    // The product of sine and cosine lies within -1 and 1, so the shade stays between 0.7 and 1.0
    // and breaks up the flat green.
    const float shade = 0.85f + 0.15f * float(std::sin(x * 0.07) * std::cos(z * 0.05));
    v.color = {0.42f * shade, 0.6f * shade, 0.3f * shade, 1.0f};
    return v;
  });
  auto mat = Material::make_color({1.0f, 1.0f, 1.0f, 1.0f});
  // The material itself is white; the grass colours come only from the vertices.
  mat->vertex_color_albedo = true;
  auto* terrain = root.add<MeshNode>("terrain", Mesh::create(ground), mat);
  terrain->cast_shadows = false;
}

// An empty world function is allowed and leaves just the figures and markers. The two holder nodes
// and the marker meshes must exist before the NPCs and spots are built, as those are added to them
// or use them.
void Game::build(const WorldBuild& world, Font* font) {
  if (world) world(scene_, *root_);
  figures_ = root_->add<Node>("figures");
  markers_ = root_->add<Node>("markers");
  marker_meshes_ = MarkerMeshes::make();
  build_npcs(font);
  build_spots();
  camera_.set_position(orbit_position(0.0));
  camera_.look_at(ORBIT_TARGET);
}

void Game::build_npcs(Font* font) {
  font_ = font;
  for (const NpcDef& d : NPCS) {
    auto* a = figures_->add<Avatar>();
    a->set_name(std::string("npc_") + std::string(d.field.empty() ? "trainer" : d.field));
    a->setup("npc", d.model, d.body, d.trim);
    a->display_name = std::string(d.name);
    a->smooth = false;
    a->place(ground(d.pos), d.yaw);
    npc_list_.push_back(a);
    // The trainer has no key, so it is in the list of figures but can't be found by npc_figure.
    if (!d.field.empty()) npcs_[std::string(d.field)] = a;
  }
  const Vec2 at = GameData::NPC_STABLE + HORSE_OFFSET;
  horse_ = Avatar::add_mount_figure(*figures_, "horse");
  horse_->set_name("stable_horse");
  horse_->set_position(ground(at));
  horse_->set_rotation(glm::angleAxis(HORSE_YAW, glm::vec3(0.0f, 1.0f, 0.0f)));
}

// The spots vector is indexed by spot id, which holds only while gather_spots lists its entries in
// id order and this runs once.
void Game::build_spots() {
  for (const WorldLayout::GatherSpot& s : WorldLayout::gather_spots()) {
    auto* node = markers_->add<GatherMarker>(marker_meshes_);
    node->setup(s.kind, s.id);
    node->set_position(ground(s.pos));
    spots.push_back(node);
  }
}

// The map compares keys transparently, so the view is looked up without making a string. Unknown
// keys give null, which callers must check.
Avatar* Game::npc_figure(std::string_view field) const {
  auto it = npcs_.find(field);
  return it == npcs_.end() ? nullptr : it->second;
}

// The figures node owns the hero; whoever drops it removes it there and clears their own pointer.
Avatar* Game::make_hero(const std::string& cls, const std::string& sec) {
  auto* a = figures_->add<Avatar>();
  a->setup("player", cls, class_color(cls), accent_color(sec));
  return a;
}

void Game::start(int64_t id, const json& data) {
  my_id = id;
  my_name = get_text(data, "name");
  my_cls = get_text(data, "cls", "warrior");
  my_sec = get_text(data, "sec");
  const json& swaps = get_field(data, "swaps");
  // Anything but an object, a missing field included, becomes an empty object, so the skill bar
  // below gets a usable value.
  my_swaps = swaps.is_object() ? swaps : json::object();
  skill_bar = GameData::skill_bar(my_cls, my_sec, my_swaps);
  me_pos = {get_real(data, "x"), get_real(data, "z")};
  const json& look = get_field(data, "look");
  const int cape = int(get_int(look, "cape", 0));
  const bool helm = get_bool(look, "helm", true);

  // On a second start the old figure goes first, and the pointer is cleared with it so that it
  // never refers to a removed node.
  if (me) {
    figures_->remove_child(me);
    me = nullptr;
  }
  me = make_hero(my_cls, my_sec);
  me->set_name("me");
  me->set_look(cape, helm);
  me->smooth = false;
  me->display_name = my_name;
  // The yaw is not part of the welcome data, so the hero keeps the facing of the last session, or
  // 0 at first.
  me->place(ground(me_pos), me_yaw);

  if (hud_) {
    hud_->set_skills(skill_bar);
    hud_->set_joystick_shown(touch_wanted_ || (input_ && input_->has_touch_screen()) ||
                             Input::is_mobile_platform());
  }

  // The first snapshot after a welcome always places the hero (the server starts at 1).
  seq = 0;
  // Cleared so that overlay_entries can't put the last session's quest marks on the NPCs before a
  // new record arrives.
  last_me = json();
  move_dir = {};
  throttle = MoveThrottle{};
  step_distance = 0.0;
  fly_alt = GameData::DRAGON_FLY_HEIGHT;
  fly_lift = 0.0;
  asleep_until = 0.0;
  fly_label.clear();
  pad_state_ = -1;
  drag_pointer_ = NO_POINTER;
  // A hero coming back after a lost connection always stands in the open world: nothing of
  // an instance shown before may stay, neither its interior nor its mood or music.
  clear_dungeon();
  if (dungeon_mood_) dungeon_mood_(false);
  // Needs me_pos from above and must be set before the camera is placed at the end.
  cam_yaw = start_camera_yaw(me_pos);
  playing = true;
  ++starts;
  camera_.far_plane = FAR_PLANE;
  // The zone is set without an announcement, as the hero has not walked into it.
  set_zone(WorldLayout::zone_of(me_pos), false);
  // Comes last, with no time step and a jump, so the view does not glide over from the menu orbit.
  follow_camera(0.0, true);
}

// May be called with no dungeon shown. The chest pointer is cleared along with the interior, and
// slot -1 stands for the open world.
void Game::clear_dungeon() {
  if (dungeon) root_->remove_child(dungeon);
  dungeon = nullptr;
  chest = nullptr;
  chest_open = false;
  dungeon_slot = -1;
}

// The hero and the figure maps keep their pointers; overlay_entries goes by the playing flag to
// leave them out.
void Game::stop() {
  playing = false;
  drag_pointer_ = NO_POINTER;
}

float Game::start_camera_yaw(Vec2 pos) {
  static constexpr Vec2 GATES[] = {GameData::PASS_GATE,       GameData::HIGH_GATE,
                                   GameData::FROST_GATE_HIGH, GameData::FROST_GATE,
                                   GameData::DUSK_GATE_FROST, GameData::DUSK_GATE};
  // Stays null when no gate is closer than GATE_CLEAR. With gates at 12 and 8 the one at 8 wins;
  // on a tie the earlier entry stays.
  const Vec2* nearest = nullptr;
  for (const Vec2& g : GATES)
    if (pos.distance_to(g) < GATE_CLEAR &&
        (!nearest || pos.distance_to(g) < pos.distance_to(*nearest)))
      nearest = &g;
  // Gate walls are no obstacle the occlusion test knows: look toward the gate instead.
  if (!nearest || pos.distance_to(*nearest) < 1e-6) return 0.0f;
  // Measured from the gate to the hero. At the very same point there is no direction to take,
  // hence the tiny distance test above.
  return float(yaw_to(*nearest, pos));
}

std::vector<OverlayEntry> Game::overlay_entries() const {
  std::vector<OverlayEntry> out;
  const std::string giver = get_text(last_me, OwnKey::quest_giver);
  const bool ready = get_bool(last_me, OwnKey::quest_ready, false);
  const json& quest = get_field(last_me, OwnKey::quest);
  // The defaults of 0 and 1 keep a quest record without numbers from counting as reached.
  const bool count_reached =
      quest.is_object() && !quest.empty() &&
      get_int(quest, QuestKey::count, 0) >= get_int(quest, QuestKey::need, 1);
  // Quest givers first, then the other named NPCs; the trainer has no label.
  static constexpr std::string_view GIVERS[] = {"npc", "scout", "warden", "seer"};
  static constexpr std::string_view OTHERS[] = {
      "smith",      "trader",       "tailor",      "stable",      "quartermaster",
      "camp_smith", "frost_trader", "frost_smith", "dusk_trader", "dusk_smith"};
  // The giver is matched by display name, since that is what the own record is compared with.
  // Ready takes precedence: at 5 of 5 the giver shows a question mark, and an exclamation mark
  // once the record says ready.
  auto add = [&](std::string_view field, bool giver_mark) {
    Avatar* a = npc_figure(field);
    if (!a) return;
    OverlayEntry e;
    e.pos = a->position() + glm::vec3(0.0f, NPC_LABEL_HEIGHT, 0.0f);
    e.name = a->display_name;
    if (giver_mark && !giver.empty() && giver == a->display_name) {
      if (ready) {
        e.name += " !";
      } else if (count_reached) {
        e.name += " ?";
      }
    }
    e.color = NPC_LABEL_COLOR;
    out.push_back(std::move(e));
  };
  for (std::string_view f : GIVERS) add(f, true);
  for (std::string_view f : OTHERS) add(f, false);
  // From here on the entries need a running session.
  if (!playing) return out;

  for (const auto& [id, a] : players) {
    OverlayEntry e;
    e.pos = a->position() + glm::vec3(0.0f, 2.6f, 0.0f);
    e.name = a->display_name + "  " + std::to_string(a->level);
    // Party membership decides the name colour first, while the bar colour and the selection
    // follow only from being a foe.
    const bool foe = valid_foe(id);
    e.color = in_party(id) ? Color(0.55f, 1.0f, 0.55f)
                           : (foe ? Color(1.0f, 0.45f, 0.35f) : Color(0.6f, 0.85f, 1.0f));
    e.show_bar = true;
    // Guards against dividing by zero while the maximum is not known; the bar is then empty.
    e.frac = a->max_hp > 0 ? float(a->hp) / float(a->max_hp) : 0.0f;
    e.bar_color = foe ? Color(0.85f, 0.25f, 0.2f) : Color(0.3f, 0.85f, 0.3f);
    e.selected = id == target_id && foe;
    out.push_back(std::move(e));
  }
  auto plain = [&](Vec2 at, float up, std::string_view name, Color color) {
    OverlayEntry e;
    e.pos = ground(at) + glm::vec3(0.0f, up, 0.0f);
    e.name.assign(name);
    e.color = color;
    out.push_back(std::move(e));
  };
  plain(GameData::NPC_ARENA_BOARD, 3.1f, GameData::ARENA_BOARD_NAME, NPC_LABEL_COLOR);
  std::string sign(GameData::ARENA_NAME);
  sign.append(" (PvP)");
  // The sign stands on the arena's edge on the +z side, not in its centre.
  plain(GameData::ARENA_CENTER + Vec2{0.0, GameData::ARENA_RADIUS}, 3.4f, sign,
        Color(1.0f, 0.55f, 0.35f));
  for (Vec2 board : {GameData::NPC_BOARD, GameData::NPC_CAMP_BOARD, GameData::NPC_FROST_BOARD})
    plain(board, 3.1f, GameData::BOARD_NAME, NPC_LABEL_COLOR);

  const int gather_level = GameData::gather_level(get_int(inventory, "gskill", 0));
  // Without a figure the range is measured from the stored position at terrain height.
  const glm::vec3 own = me ? me->position() : ground(me_pos);
  for (const GatherMarker* g : spots) {
    if (!g->available || glm::distance(g->position(), own) > GATHER_LABEL_RANGE) continue;
    const GameData::Material* m = GameData::material(g->kind);
    // A spot whose material is not in the tables gets no plate.
    if (!m) continue;
    OverlayEntry e;
    e.pos = g->position() + glm::vec3(0.0f, 1.4f, 0.0f);
    e.name = std::string(m->name);
    e.color = rules_color(m->color);
    // A spot beyond the hero's skill is still labelled: with level 2 and a material needing 3, the
    // name gains the required level and the colour darkens.
    if (gather_level < m->skill) {
      e.name += " (Sammelstufe " + std::to_string(m->skill) + ")";
      e.color = e.color.darkened(0.4f);
    }
    out.push_back(std::move(e));
  }
  for (const auto& [gid, drop] : loot) {
    // Drops hidden by the loot filter must not leave a floating name.
    if (!drop->visible()) continue;
    OverlayEntry e;
    e.pos = drop->position() + glm::vec3(0.0f, 0.9f, 0.0f);
    e.name = Loot::item_name(drop->item);
    e.color = rules_color(Loot::color(drop->item));
    out.push_back(std::move(e));
  }
  for (const auto& [id, a] : mobs) {
    const GameData::MobType* t = GameData::find_mob(a->type_key);
    // Unknown monster types count as normal size. The plate rises with the body: 2.4 above the
    // feet at scale 1, 4.2 at scale 2.
    const float scale = t ? float(t->scale) : 1.0f;
    OverlayEntry e;
    e.pos = a->position() + glm::vec3(0.0f, 1.8f * scale + 0.6f, 0.0f);
    e.name = a->display_name + "  " + std::to_string(a->level);
    e.color = a->in_combat ? Color(1.0f, 0.55f, 0.4f) : Color(1.0f, 0.9f, 0.6f);
    // An unhurt monster shows its bar only while it is the target, which keeps a crowd readable. A
    // maximum of zero never counts as hurt.
    const bool hurt = a->max_hp > 0 && a->hp < a->max_hp;
    e.selected = id == target_id;
    e.show_bar = hurt || e.selected;
    e.frac = a->max_hp > 0 ? float(a->hp) / float(a->max_hp) : 0.0f;
    e.bar_color = Color(0.85f, 0.2f, 0.15f);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace wz
