#include "client/game.h"

#include <algorithm>
#include <cmath>

#include "client/avatar.h"
#include "engine/material.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265358979f;
// The camera glides while the wanted point is this close and jumps beyond (teleports).
constexpr float CAMERA_JUMP = 15.0f;
constexpr float CAMERA_GLIDE = 0.35f;

glm::vec3 ground_point(double x, double z) {
  return {float(x), float(WorldLayout::height(x, z)), float(z)};
}

Color rgb(const GameData::Rgb& c) {
  return Color(float(c[0]), float(c[1]), float(c[2]));
}

Color class_color(std::string_view cls) {
  const GameData::HeroClass* c = GameData::find_class(cls);
  return c ? rgb(c->color) : Color(0.6f, 0.6f, 0.6f);
}

// The accent of a hero figure: the secondary class's colour lightened, or a light gold.
Color accent_color(std::string_view sec) {
  const GameData::HeroClass* c = sec.empty() ? nullptr : GameData::find_class(sec);
  return c ? rgb(c->color).lightened(0.2f) : Game::NO_SECONDARY_ACCENT;
}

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

Game::Game() {
  root_ = scene_.root().add<Node>("game");
  camera_.fov_y_degrees = FOV_DEGREES;
  camera_.far_plane = FAR_PLANE;
}

Game::~Game() = default;

glm::vec3 Game::ground(double x, double z) {
  return ground_point(x, z);
}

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
  const double step = 2.0 * HALF / CELLS;
  MeshData ground = primitives::grid(CELLS, CELLS, [&](int i, int j) {
    primitives::GridVertex v;
    const double x = -HALF + step * i, z = -HALF + step * j;
    v.position = ground_point(x, z);
    v.uv = {float(x), float(z)};
    const float shade = 0.85f + 0.15f * float(std::sin(x * 0.07) * std::cos(z * 0.05));
    v.color = {0.42f * shade, 0.6f * shade, 0.3f * shade, 1.0f};
    return v;
  });
  auto mat = Material::make_color({1.0f, 1.0f, 1.0f, 1.0f});
  mat->vertex_color_albedo = true;
  auto* terrain = root.add<MeshNode>("terrain", Mesh::create(ground), mat);
  terrain->cast_shadows = false;
}

void Game::build(const WorldBuild& world, Font* font) {
  if (world) world(scene_, *root_);
  figures_ = root_->add<Node>("figures");
  build_npcs(font);
  camera_.set_position(orbit_position(0.0));
  camera_.look_at(ORBIT_TARGET);
}

void Game::build_npcs(Font* font) {
  (void)font;
  for (const NpcDef& d : NPCS) {
    auto* a = figures_->add<Avatar>();
    a->set_name(std::string("npc_") + std::string(d.field.empty() ? "trainer" : d.field));
    a->setup("npc", d.model, d.body, d.trim);
    a->display_name = std::string(d.name);
    a->smooth = false;
    a->place(ground(d.pos), d.yaw);
    npc_list_.push_back(a);
    if (!d.field.empty()) npcs_[std::string(d.field)] = a;
  }
  const Vec2 at = GameData::NPC_STABLE + HORSE_OFFSET;
  horse_ = Avatar::add_mount_figure(*figures_, "horse");
  horse_->set_name("stable_horse");
  horse_->set_position(ground(at));
  horse_->set_rotation(glm::angleAxis(HORSE_YAW, glm::vec3(0.0f, 1.0f, 0.0f)));
}

Avatar* Game::npc_figure(std::string_view field) const {
  auto it = npcs_.find(field);
  return it == npcs_.end() ? nullptr : it->second;
}

void Game::start(int64_t id, const json& data) {
  my_id = id;
  my_name = get_text(data, "name");
  my_cls = get_text(data, "cls", "warrior");
  my_sec = get_text(data, "sec");
  const json& swaps = get_field(data, "swaps");
  skill_bar = GameData::skill_bar(my_cls, my_sec, swaps.is_object() ? swaps : json::object());
  me_pos = {get_real(data, "x"), get_real(data, "z")};
  const json& look = get_field(data, "look");
  const int cape = int(get_int(look, "cape", 0));
  const bool helm = get_bool(look, "helm", true);

  if (me) {
    figures_->remove_child(me);
    me = nullptr;
  }
  me = figures_->add<Avatar>();
  me->set_name("me");
  me->setup("player", my_cls, class_color(my_cls), accent_color(my_sec));
  me->set_look(cape, helm);
  me->smooth = false;
  me->display_name = my_name;
  me->place(ground(me_pos), me_yaw);

  // The first snapshot after a welcome always places the hero (the server starts at 1).
  seq = 0;
  last_me = json();
  cam_yaw = start_camera_yaw(me_pos);
  playing = true;
  ++starts;
  camera_.far_plane = FAR_PLANE;
  zone = WorldLayout::zone_of(me_pos);
  target_id = 0;
  if (zone_mood_) zone_mood_(zone);
  follow_camera(0.0, true);
}

void Game::stop() {
  playing = false;
}

void Game::on_snapshot(const json& snapshot) {
  if (!playing) return;
  const json& own = get_field(snapshot, "me");
  if (!own.is_object()) return;
  last_me = own;
  const int64_t server_seq = get_int(own, "seq", seq);
  if (server_seq != seq) {
    seq = server_seq;
    me_pos = {get_real(own, "x", me_pos.x), get_real(own, "z", me_pos.z)};
  }
}

void Game::update(double dt) {
  if (!playing) {
    menu_clock += dt;
    camera_.set_position(orbit_position(menu_clock));
    camera_.look_at(ORBIT_TARGET);
    camera_placed_ = false;
  } else if (me) {
    me->place(ground(me_pos), me_yaw);
    me->animate_speed(dt, 0.0f);
    follow_camera(dt, !camera_placed_);
  }
  scene_.update(dt);
}

float Game::start_camera_yaw(Vec2 pos) {
  static constexpr Vec2 GATES[] = {GameData::PASS_GATE,       GameData::HIGH_GATE,
                                   GameData::FROST_GATE_HIGH, GameData::FROST_GATE,
                                   GameData::DUSK_GATE_FROST, GameData::DUSK_GATE};
  const Vec2* nearest = nullptr;
  for (const Vec2& g : GATES)
    if (pos.distance_to(g) < GATE_CLEAR &&
        (!nearest || pos.distance_to(g) < pos.distance_to(*nearest)))
      nearest = &g;
  // Gate walls are no obstacle the occlusion test knows: look toward the gate instead.
  if (!nearest || pos.distance_to(*nearest) < 1e-6) return 0.0f;
  return float(yaw_to(*nearest, pos));
}

float Game::unblocked_distance(const glm::vec3& focus, float yaw, float pitch, float wanted) {
  const glm::vec3 dir(std::sin(yaw) * std::cos(pitch), std::sin(pitch),
                      std::cos(yaw) * std::cos(pitch));
  for (float d = 1.5f; d < wanted; d += 0.75f) {
    const glm::vec3 p = focus + dir * d;
    const double g = WorldLayout::height(p.x, p.z);
    const double above = double(p.y) - g;
    if (above < 1.2 || above < WorldLayout::blocker_height(Vec2{p.x, p.z}))
      return std::max(2.0f, d - 1.0f);
  }
  return wanted;
}

void Game::follow_camera(double dt, bool jump) {
  (void)dt;
  if (!me) return;
  cam_pitch = std::clamp(cam_pitch, CAM_PITCH_MIN, CAM_PITCH_MAX);
  cam_dist = std::clamp(cam_dist, CAM_MIN_DIST, CAM_MAX_DIST);
  const glm::vec3 focus = me->position() + glm::vec3(0.0f, 1.6f, 0.0f);
  const float dist = unblocked_distance(focus, cam_yaw, cam_pitch, cam_dist);
  const float h = std::cos(cam_pitch) * dist;
  const glm::vec3 wanted =
      focus + glm::vec3(std::sin(cam_yaw) * h, std::sin(cam_pitch) * dist, std::cos(cam_yaw) * h);
  const glm::vec3 now = camera_.position();
  if (jump || glm::length(wanted - now) >= CAMERA_JUMP) {
    camera_.set_position(wanted);
  } else {
    camera_.set_position(now + (wanted - now) * CAMERA_GLIDE);
  }
  camera_.look_at(focus + glm::vec3(0.0f, 1.0f, 0.0f));
  camera_placed_ = true;
}

std::vector<OverlayEntry> Game::overlay_entries() const {
  std::vector<OverlayEntry> out;
  const std::string giver = get_text(last_me, "qgiver");
  const bool ready = get_bool(last_me, "qready", false);
  const json& quest = get_field(last_me, "quest");
  const bool count_reached = quest.is_object() && !quest.empty() &&
                             get_int(quest, "count", 0) >= get_int(quest, "need", 1);
  // Quest givers first, then the other named NPCs; the trainer has no label.
  static constexpr std::string_view GIVERS[] = {"npc", "scout", "warden", "seer"};
  static constexpr std::string_view OTHERS[] = {
      "smith",      "trader",       "tailor",      "stable",      "quartermaster",
      "camp_smith", "frost_trader", "frost_smith", "dusk_trader", "dusk_smith"};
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
  return out;
}

}  // namespace wz
