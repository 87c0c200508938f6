/*
 * Builds the short-lived scene nodes of combat effects: particle bursts, ground zones, a light
 * column, rings, bolts, slashes and status markers. An effect is added under the node the caller
 * passes, and the timed ones built here carry a private clock in their on_update, which animates
 * them and queues them for freeing when time is up; a returned pointer is therefore good only
 * until then. Small pure functions give size or fade for a moment in time. Shared between effects
 * are the glow materials, cached by colour, a few meshes held through weak pointers, and the flag
 * for clear warnings.
 */
#include "client/fx/fx.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/trigonometric.hpp>
#include <map>
#include <memory>
#include <string>

#include "client/fx_rune_circle.h"
#include "engine/easing.h"
#include "engine/mesh.h"
#include "engine/mesh_node.h"
#include "engine/particles.h"
#include "engine/primitives.h"

namespace wz {

namespace {

// Radii at the foot and the head of the column, which make it taper slightly upward. They are
// baked into the shared mesh; the widening over time is done by scaling x and z.
constexpr float COLUMN_BOTTOM = 1.1f;
constexpr float COLUMN_TOP = 0.9f;
constexpr float COLUMN_START_WIDTH = 0.2f;
constexpr float COLUMN_WIDEN = 0.25f;
// Seconds at full strength before the fade starts. It comes on top of the duration a caller
// passes, so a column with duration 1 lives 1.4 seconds.
constexpr float COLUMN_HOLD = 0.4f;
// A share of the outer radius, because the ring mesh has radius 1 and is scaled: the band always
// stays 15 % of the current radius wide.
constexpr float RING_INNER = 0.85f;
constexpr float RING_START = 0.3f;
constexpr float RING_LIFT = 0.15f;
constexpr float RING_GLOW = 3.0f;
constexpr float BOLT_ORB = 0.18f;
constexpr int BOLT_TRAIL = 24;
constexpr int BOLT_SPARKS = 12;
constexpr float BURN_FADE_END = 0.6f;
constexpr int SLASH_SEGMENTS = 18;
constexpr float SLASH_FROM = -0.5f;  // rad of swing before the facing
constexpr float SLASH_TO = 0.25f;    // rad past it
constexpr float SLASH_SWING = 0.22f;
// The fade begins while the blade is still swinging: the swing runs until 0.22 s, the fade from
// 0.06 s to 0.32 s.
constexpr float SLASH_FADE_AFTER = 0.06f;
constexpr float SLASH_FADE = 0.26f;
constexpr float CLAW_GAP = 0.26f;

// The crescent on the x/z plane, centred on +z; the leading end (higher angle) is opaque and
// widest, the trailing end transparent and narrow.
MeshData crescent(float sweep, float radius, const Color& color) {
  MeshData m;
  for (int i = 0; i <= SLASH_SEGMENTS; ++i) {
    const float u = float(i) / SLASH_SEGMENTS;
    // Half the sweep lies on each side of +z, so 60 degrees runs from -30 to +30. This is what
    // lets facing_yaw turn the ribbon straight onto a direction.
    const float a = sweep * (u - 0.5f);
    const float w = 0.45f + 0.55f * u;
    const glm::vec3 dir(std::sin(a), 0.0f, std::cos(a));
    const glm::vec4 c(color.r, color.g, color.b, u);
    m.positions.push_back(dir * radius);
    // The inner edge moves in as u grows, from about 0.87 of the radius at the trailing end to
    // 0.72 at the leading end, while the outer edge stays a true arc.
    m.positions.push_back(dir * radius * (1.0f - 0.28f * w));
    m.normals.insert(m.normals.end(), 2, glm::vec3(0.0f, 1.0f, 0.0f));
    m.uvs.push_back({u, 0.0f});
    m.uvs.push_back({u, 1.0f});
    m.colors.insert(m.colors.end(), 2, c);
    // The first pair of vertices has nothing before it to join. From then on each pair closes a
    // quad with the previous one: for i = 1, b is 2 and the triangles are 0 1 2 and 1 3 2.
    if (i == 0) continue;
    const uint32_t b = uint32_t(2 * i);
    m.indices.insert(m.indices.end(), {b - 2, b - 1, b, b - 1, b + 1, b});
  }
  return m;
}

std::string hex_of(const Color& c) {
  // Rounding to whole bytes makes nearly equal colours share a key, and components outside 0 to 1
  // are clamped, so colours that differ only above 1 share one too. A component of 0.5 becomes
  // 128, written as 80.
  auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  char text[12];
  std::snprintf(text, sizeof text, "%02x%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
  return text;
}

// One mesh per shape while any effect shows it, made again once all are gone (so none outlives
// the renderer): a busy fight uploads no geometry per effect.
template <class Make>
std::shared_ptr<Mesh> shared_mesh(std::weak_ptr<Mesh>& slot, Make make) {
  // The slot does not keep the mesh alive; the nodes showing it do. While it lives, make is not
  // called, so each slot must belong to one fixed shape without parameters.
  std::shared_ptr<Mesh> m = slot.lock();
  if (!m) slot = m = Mesh::create(make());
  return m;
}

// A clock that belongs to one effect's node update.
using Clock = std::shared_ptr<float>;
// Held by pointer so that a lambda that is not mutable can still advance it, and so that copies of
// the lambda count on the same time.
Clock new_clock() {
  return std::make_shared<float>(0.0f);
}

// The shared recipe of every burst: glow quads in world space, emitted within the first tenth
// of their life, fading out and shrinking to 0.2 of their size; the emitter frees itself.
ParticleSettings burst(int amount, float size, float life) {
  ParticleSettings s;
  // A request for zero or fewer particles still gives one.
  s.amount = std::max(amount, 1);
  s.lifetime = life;
  s.one_shot = true;
  s.explosiveness = 0.9f;
  s.remove_when_done = true;
  s.size = size;
  s.scale_end = 0.2f;
  s.fade_out = 1.0f;
  s.color = glm::vec4(1.0f);  // the glow material carries the colour
  return s;
}

ParticleEmitter* emit(Node& parent, const glm::vec3& point, const Color& color,
                      const ParticleSettings& s, const char* name) {
  auto* e = parent.add<ParticleEmitter>(name, s, Fx::glow(color));
  e->set_position(point);
  return e;
}

MeshNode* circle_plane(Node& parent, const glm::vec3& point, const Color& color, float fade,
                       float radius) {
  // A new material for each circle, since its tint and fade are set per circle: burn_zone dims its
  // own without touching any other.
  auto mat = Material::make_shader("rune_circle");
  mat->set_param("tint", glm::vec4(color.r, color.g, color.b, color.a));
  mat->set_param("fade", fade);
  auto* node = parent.add<MeshNode>("rune_circle", FxRuneCircle::plane(), mat);
  node->cast_shadows = false;
  node->set_position(point);
  // The scale carries the radius, which is why warn_zone can grow its disc by setting the scale
  // alone.
  node->set_scale(radius);
  return node;
}

bool& clear_warnings_flag() {
  // One flag for the whole process. warn_zone reads it when a zone is made, so switching it leaves
  // zones already on the ground as they are.
  static bool on = false;
  return on;
}

// A flat ring of alternating light and dark stripes, each stripe its own quad.
MeshData striped_ring(float inner, float outer, int stripes) {
  MeshData m;
  constexpr float TAU = 6.28318530718f;
  for (int s = 0; s < stripes; ++s) {
    // Colours alternate by index, so the count has to be even: with an odd count the last stripe
    // and the first would both be light and merge at the seam.
    const Color& c = s % 2 == 0 ? Fx::WARN_STRIPE_LIGHT : Fx::WARN_STRIPE_DARK;
    const float a0 = TAU * float(s) / float(stripes), a1 = TAU * float(s + 1) / float(stripes);
    const glm::vec3 d0(std::sin(a0), 0.0f, std::cos(a0)), d1(std::sin(a1), 0.0f, std::cos(a1));
    // Neighbouring stripes repeat the vertices on their common edge instead of sharing them;
    // shared ones would blend light into dark across the stripe.
    const uint32_t base = uint32_t(m.positions.size());
    for (const glm::vec3& p : {d0 * outer, d0 * inner, d1 * outer, d1 * inner}) {
      m.positions.push_back(p);
      m.normals.push_back({0.0f, 1.0f, 0.0f});
      m.uvs.push_back({0.0f, 0.0f});
      m.colors.push_back({c.r, c.g, c.b, 1.0f});
    }
    // The four corners are outer and inner at the start angle, then outer and inner at the end
    // angle; both triangles share the diagonal from the first inner to the second outer corner.
    m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
  }
  return m;
}

}  // namespace

void Fx::set_clear_warnings(bool on) {
  clear_warnings_flag() = on;
}

bool Fx::clear_warnings() {
  return clear_warnings_flag();
}

TexturePtr Fx::dot_texture() {
  return soft_dot_texture();
}

MaterialPtr Fx::glow(const Color& color) {
  // Effects of the same colour get the same material object, so changing a returned material would
  // change all of them. Anything that must fade or be tinted on its own needs its own material, as
  // the ring and the slash have.
  static std::map<std::string, MaterialPtr, std::less<>> cache;
  std::string key = hex_of(color);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MaterialPtr m = Material::make_unshaded(glm::vec4(color.r, color.g, color.b, color.a), true);
  m->billboard = true;
  m->vertex_color_albedo = true;
  m->albedo_texture = dot_texture();
  m->depth_write = false;
  cache.emplace(std::move(key), m);
  return m;
}

ParticleEmitter* Fx::sparks(Node& parent, const glm::vec3& point, const Color& color, int amount) {
  ParticleSettings s = burst(amount, 0.16f, 0.45f);
  s.spread_degrees = 80.0f;
  s.speed_min = 3.0f;
  s.speed_max = 6.5f;
  // Over the 0.45 s life this adds 5.4 of downward speed, close to the top launch speed of 6.5,
  // which bends the sparks into short arcs.
  s.gravity = glm::vec3(0.0f, -12.0f, 0.0f);
  return emit(parent, point, color, s, "fx_sparks");
}

ParticleEmitter* Fx::rising(Node& parent, const glm::vec3& point, const Color& color, float radius,
                            int amount, float life) {
  ParticleSettings s = burst(amount, 0.2f, life);
  s.explosiveness = 0.3f;  // births spread over the first 70 % of the life
  s.shape = EmissionShape::kRing;
  // Births keep out of the middle: with radius 2 the particles start between 0.8 and 2 from the
  // point.
  s.ring_inner = 0.4f * radius;
  s.ring_outer = radius;
  s.ring_height = 0.1f;
  s.spread_degrees = 10.0f;
  s.speed_min = 1.5f;
  s.speed_max = 3.0f;
  s.gravity = glm::vec3(0.0f);
  return emit(parent, point, color, s, "fx_rising");
}

MeshNode* Fx::rune_circle(Node& parent, const glm::vec3& point, const Color& color, float radius,
                          float duration) {
  return FxRuneCircle::spawn(parent, point, color, radius, duration);
}

float Fx::warn_disc_radius(float t, float radius, float duration) {
  // Without a duration the disc has its full size at once, which also keeps the division below
  // away from zero.
  if (duration <= 0.0f) return radius;
  const float k = std::clamp(t / duration, 0.0f, 1.0f);
  // Grows linearly so that the disc meets the outer ring exactly when the duration ends; halfway
  // through, its radius is midway between WARN_DISC_START and the full radius.
  return WARN_DISC_START + (radius - WARN_DISC_START) * k;
}

Node* Fx::warn_zone(Node& parent, const glm::vec3& point, float radius, float duration) {
  // The holder stays at the point; the planes sit at their lifts inside it.
  auto* holder = parent.add<Node>("fx_warn");
  holder->set_position(point);
  // This circle keeps the full radius from the start and marks the area; the disc made next is the
  // part that moves.
  circle_plane(*holder, glm::vec3(0.0f, WARN_RING_LIFT, 0.0f), WARN_RING, WARN_RING_FADE, radius);
  MeshNode* disc = circle_plane(*holder, glm::vec3(0.0f, WARN_DISC_LIFT, 0.0f), WARN_DISC, 1.0f,
                                warn_disc_radius(0.0f, radius, duration));
  if (clear_warnings()) {
    // The stripes are coloured by their vertices, so one plain white material serves every zone.
    // The mesh is built per zone with the radius baked in, its band reaching from 0.93 to 1.05 of
    // the radius and so straddling the edge.
    static const MaterialPtr stripes = [] {
      MaterialPtr m = Material::make_unshaded(glm::vec4(1.0f), false);
      m->vertex_color_albedo = true;
      return m;
    }();
    auto* edge = holder->add<MeshNode>(
        "fx_warn_stripes", Mesh::create(striped_ring(0.93f * radius, 1.05f * radius, WARN_STRIPES)),
        stripes);
    edge->cast_shadows = false;
    edge->set_position(glm::vec3(0.0f, WARN_STRIPE_LIFT, 0.0f));
  }
  holder->on_update = [clock = new_clock(), disc, radius, duration](Node& self, double dt) {
    *clock += float(dt);
    // The disc pointer is used without a check because the disc is a child of the very holder this
    // update belongs to.
    disc->set_scale(warn_disc_radius(*clock, radius, duration));
    if (*clock >= duration) self.queue_free();
  };
  return holder;
}

float Fx::burn_fade(float t, float duration) {
  if (duration <= 0.0f) return BURN_FADE_END;
  const float k = std::clamp(t / duration, 0.0f, 1.0f);
  // Falls linearly from 1 to BURN_FADE_END, 0.8 at half time, so the circle is still clearly
  // visible when the zone is removed.
  return 1.0f + (BURN_FADE_END - 1.0f) * k;
}

Node* Fx::burn_zone(Node& parent, const glm::vec3& point, float radius, float duration) {
  auto* holder = parent.add<Node>("fx_burn");
  holder->set_position(point);
  MeshNode* circle =
      circle_plane(*holder, glm::vec3(0.0f, FxRuneCircle::LIFT, 0.0f), BURN_CIRCLE, 1.0f, radius);
  ParticleSettings s = burst(24, 0.22f, 0.9f);
  s.one_shot = false;  // the flames burn for the whole duration
  s.explosiveness = 0.0f;
  // The flames do not free themselves; they go with the holder, which ends the zone as a whole.
  s.remove_when_done = false;
  s.shape = EmissionShape::kSphere;
  s.sphere_radius = 0.8f * radius;
  s.spread_degrees = 15.0f;
  s.speed_min = 0.4f;
  s.speed_max = 1.2f;
  s.gravity = glm::vec3(0.0f, 2.0f, 0.0f);
  emit(*holder, glm::vec3(0.0f, 0.2f, 0.0f), BURN_FLAME, s, "fx_flames");
  MaterialPtr mat = circle->material();
  holder->on_update = [clock = new_clock(), mat, duration](Node& self, double dt) {
    *clock += float(dt);
    mat->set_param("fade", burn_fade(*clock, duration));
    if (*clock >= duration) self.queue_free();
  };
  return holder;
}

float Fx::column_width(float t) {
  const float k = std::clamp(t / COLUMN_WIDEN, 0.0f, 1.0f);
  // Opens fast and settles: after half of COLUMN_WIDEN the eased value is 0.75, which gives a
  // width of 0.2 + 0.8 * 0.75 = 0.8.
  return COLUMN_START_WIDTH + (1.0f - COLUMN_START_WIDTH) * ease(Trans::Quad, Ease::Out, k);
}

float Fx::column_fade(float t, float duration) {
  // Tested before the duration, so a column with no fade time still stands for the hold. With
  // duration 1, t = 0.9 is half the fade, and easing in leaves the strength at 0.75.
  if (t <= COLUMN_HOLD) return 1.0f;
  if (duration <= 0.0f) return 0.0f;
  const float k = std::clamp((t - COLUMN_HOLD) / duration, 0.0f, 1.0f);
  return 1.0f - ease(Trans::Quad, Ease::In, k);
}

MeshNode* Fx::light_column(Node& parent, const glm::vec3& point, const Color& color,
                           float duration) {
  auto mat = Material::make_shader("light_column");
  mat->set_param("tint", glm::vec4(color.r, color.g, color.b, color.a));
  mat->set_param("fade", 1.0f);
  static std::weak_ptr<Mesh> column;
  auto mesh = shared_mesh(column, [] {
    return primitives::cylinder(COLUMN_TOP, COLUMN_BOTTOM, COLUMN_HEIGHT, 24, 1, false, false);
  });
  auto* node = parent.add<MeshNode>("fx_light_column", mesh, mat);
  node->cast_shadows = false;
  // The cylinder is centred on its origin; the column stands on the point.
  node->set_position(point + glm::vec3(0.0f, 0.5f * COLUMN_HEIGHT, 0.0f));
  const float w0 = column_width(0.0f);
  // Set here as well as in the update, so that the column does not appear at full width before its
  // first update.
  node->set_scale(glm::vec3(w0, 1.0f, w0));
  // A negative duration counts as zero; without that the column could end before its hold is over.
  const float end = COLUMN_HOLD + std::max(duration, 0.0f);
  node->on_update = [clock = new_clock(), mat, duration, end](Node& self, double dt) {
    *clock += float(dt);
    const float w = column_width(*clock);
    self.set_scale(glm::vec3(w, 1.0f, w));
    mat->set_param("fade", column_fade(*clock, duration));
    if (*clock >= end) self.queue_free();
  };
  return node;
}

MeshNode* Fx::ring(Node& parent, const glm::vec3& point, const Color& color, float radius,
                   float duration) {
  auto mat = Material::make_color(glm::vec4(color.r, color.g, color.b, 1.0f), RING_GLOW);
  mat->emission = glm::vec3(color.r, color.g, color.b);
  mat->unshaded = true;
  mat->blend = BlendMode::kAlpha;
  mat->depth_write = false;
  mat->two_sided = true;
  static std::weak_ptr<Mesh> shape;
  auto* node = parent.add<MeshNode>(
      "fx_ring", shared_mesh(shape, [] { return primitives::ring(RING_INNER, 1.0f, 48); }), mat);
  node->cast_shadows = false;
  node->set_position(point + glm::vec3(0.0f, RING_LIFT, 0.0f));
  node->set_scale(RING_START * radius);
  // Taken once, before the animation. The update overwrites the albedo, and multiplying the
  // current value by RING_GLOW each frame would make the glow run away.
  const glm::vec4 base = mat->albedo;
  node->on_update = [clock = new_clock(), mat, base, radius, duration](Node& self, double dt) {
    *clock += float(dt);
    const float k = duration > 0.0f ? std::clamp(*clock / duration, 0.0f, 1.0f) : 1.0f;
    // The ring spreads quickly and slows down while its opacity falls evenly: at half time it has
    // 0.3 + 0.7 * 0.75 = 0.825 of its radius and an alpha of 0.5.
    self.set_scale(radius * (RING_START + (1.0f - RING_START) * ease(Trans::Quad, Ease::Out, k)));
    mat->albedo = glm::vec4(glm::vec3(base) * RING_GLOW, 1.0f - k);
    if (k >= 1.0f) self.queue_free();
  };
  return node;
}

Node* Fx::bolt(Node& parent, const glm::vec3& start, const glm::vec3& end, const Color& color,
               float duration) {
  auto* holder = parent.add<Node>("fx_bolt");
  const Color orb_color = color.lightened(0.5f);
  static std::weak_ptr<Mesh> sphere;
  auto* orb = holder->add<MeshNode>(
      "fx_bolt_orb", shared_mesh(sphere, [] { return primitives::sphere(BOLT_ORB, -1.0f, 12, 8); }),
      Material::make_unshaded(glm::vec4(orb_color.r, orb_color.g, orb_color.b, 1.0f)));
  orb->cast_shadows = false;
  orb->set_position(start);
  // The trail is left behind in the world: particles keep where they were born.
  ParticleSettings s = burst(BOLT_TRAIL, 0.3f, 0.3f);
  s.one_shot = false;
  s.explosiveness = 0.0f;
  s.remove_when_done = false;
  // Trail particles have no speed and no gravity, so they hang where the orb passed and draw its
  // path.
  s.speed_min = s.speed_max = 0.0f;
  s.gravity = glm::vec3(0.0f);
  ParticleEmitter* trail = emit(*holder, start, color, s, "fx_bolt_trail");
  // The impact sparks go under the bolt's own parent, not the holder, so that they do not vanish
  // when the holder is freed.
  Node* scene_parent = &parent;
  holder->on_update = [clock = new_clock(), orb, trail, scene_parent, start, end, color, duration](
                          Node& self, double dt) mutable {
    // A null orb marks the second stage: the bolt has landed, and the holder waits only for the
    // trail to finish before it goes.
    if (!orb) {
      if (trail->finished()) self.queue_free();
      return;
    }
    *clock += float(dt);
    const float k = duration > 0.0f ? std::clamp(*clock / duration, 0.0f, 1.0f) : 1.0f;
    const glm::vec3 at = start + (end - start) * k;
    orb->set_position(at);
    trail->set_position(at);
    if (k < 1.0f) return;
    orb->queue_free();
    // Cleared together with the freeing, so no later update touches the orb and the sparks below
    // are thrown once. The lambda is mutable for this assignment.
    orb = nullptr;
    trail->settings.one_shot = true;
    trail->emitting = false;
    sparks(*scene_parent, end, color, BOLT_SPARKS);
  };
  return holder;
}

float Fx::facing_yaw(const glm::vec3& direction) {
  // A zero or purely vertical direction has no heading, so it counts as facing +z.
  if (std::abs(direction.x) < 1e-6f && std::abs(direction.z) < 1e-6f) return 0.0f;
  // With x first, yaw 0 is +z and a quarter turn is +x, matching the +z centre of the crescent.
  return std::atan2(direction.x, direction.z);
}

Node* Fx::slash(Node& parent, const glm::vec3& point, const glm::vec3& direction,
                const Color& color, float sweep_degrees, float radius, float tilt) {
  // The holder swings around the vertical; the ribbon inside it leans by the tilt.
  auto* holder = parent.add<Node>("fx_slash");
  holder->set_position(point);
  const float yaw = facing_yaw(direction);
  holder->set_rotation_euler(glm::vec3(0.0f, yaw + SLASH_FROM, 0.0f));
  auto mat = Material::make_unshaded(glm::vec4(0.95f, 0.95f, 0.95f, 0.85f), true);
  mat->two_sided = true;
  mat->vertex_color_albedo = true;
  mat->depth_write = false;
  // The mesh is made per slash and not shared, because sweep, radius and colour are all baked into
  // its vertices.
  auto* ribbon = holder->add<MeshNode>(
      "fx_slash_ribbon", Mesh::create(crescent(glm::radians(sweep_degrees), radius, color)), mat);
  ribbon->cast_shadows = false;
  ribbon->set_rotation_euler(glm::vec3(tilt, 0.0f, 0.5f * tilt));
  const float end = SLASH_FADE_AFTER + SLASH_FADE;
  holder->on_update = [clock = new_clock(), mat, yaw, end](Node& self, double dt) {
    *clock += float(dt);
    const float k = std::clamp(*clock / SLASH_SWING, 0.0f, 1.0f);
    // Eases from SLASH_FROM to SLASH_TO around the facing. At 0.11 s the eased value is 0.75 and
    // the swing -0.5 + 0.75 * 0.75 = 0.0625 rad, already just past the facing.
    const float swing = SLASH_FROM + (SLASH_TO - SLASH_FROM) * ease(Trans::Quad, Ease::Out, k);
    self.set_rotation_euler(glm::vec3(0.0f, yaw + swing, 0.0f));
    const float f = std::clamp((*clock - SLASH_FADE_AFTER) / SLASH_FADE, 0.0f, 1.0f);
    // The 0.85 repeats the alpha the material starts with, so there is no jump in the first
    // update.
    mat->albedo.a = 0.85f * (1.0f - f);
    if (*clock >= end) self.queue_free();
  };
  return holder;
}

Node* Fx::claw(Node& parent, const glm::vec3& point, const glm::vec3& direction,
               const Color& color) {
  auto* holder = parent.add<Node>("fx_claw");
  holder->set_position(point);
  for (int i = -1; i <= 1; ++i)
    slash(*holder, glm::vec3(0.0f, CLAW_GAP * float(i), 0.0f), direction, color, 60.0f, 0.85f,
          1.0f);
  // The three slashes free themselves; the holder follows once they are gone.
  holder->on_update = [](Node& self, double) {
    // The slashes are added before this update can first run, so an empty list can only mean that
    // they have ended.
    if (self.children().empty()) self.queue_free();
  };
  return holder;
}

namespace {

constexpr float STATUS_SHRINK = 0.25f;
constexpr float ROOT_POP = 0.18f;

void add_root_shards(Node& marker) {
  auto mat = Material::make_unshaded(glm::vec4(0.7f, 0.88f, 1.0f, 0.7f));
  for (int i = 0; i < 6; ++i) {
    // Tall and short shards alternate around the ring. With a top radius of 0 and four sides the
    // cylinder is a pointed spike, and lifting it by half its height puts its foot at the marker's
    // level.
    const float h = i % 2 == 0 ? 0.55f : 0.8f;
    const float a = glm::two_pi<float>() * float(i) / 6.0f;
    auto* shard = marker.add<MeshNode>(
        "ice_shard", Mesh::create(primitives::cylinder(0.0f, 0.13f, h, 4, 1, false, true)), mat);
    shard->cast_shadows = false;
    shard->set_position(glm::vec3(std::sin(a) * 0.5f, 0.5f * h, std::cos(a) * 0.5f));
    // Leaning outward: turned about the tangent of the ring.
    shard->set_rotation(glm::angleAxis(0.35f, glm::vec3(std::cos(a), 0.0f, -std::sin(a))));
  }
}

void add_poison_cloud(Node& marker, float height) {
  ParticleSettings s;
  s.amount = 14;
  s.lifetime = 1.1f;
  s.preprocess = 0.8f;
  s.shape = EmissionShape::kSphere;
  s.sphere_radius = 0.6f;
  s.spread_degrees = 20.0f;
  s.speed_min = 0.15f;
  s.speed_max = 0.4f;
  s.gravity = glm::vec3(0.0f);
  s.size = 0.22f;
  s.scale_end = 0.6f;
  s.color = glm::vec4(1.0f);
  auto* e = marker.add<ParticleEmitter>("poison_cloud", s, Fx::glow({0.45f, 1.0f, 0.3f}));
  // Centred at half the figure's height. The cloud gets no duration of its own; it ends when the
  // marker that holds it is freed.
  e->set_position(glm::vec3(0.0f, 0.5f * height, 0.0f));
}

void add_stun_stars(Node& marker, float height) {
  auto* ring = marker.add<Node>("stun_stars");
  ring->set_position(glm::vec3(0.0f, height + 0.5f, 0.0f));
  // One quad serves all three stars, which sit 120 degrees apart and stay still within the ring;
  // only the ring turns, once every 0.9 seconds.
  auto quad = Mesh::create(primitives::quad(0.22f, 0.22f));
  for (int i = 0; i < 3; ++i) {
    const float a = glm::two_pi<float>() * float(i) / 3.0f;
    auto* star = ring->add<MeshNode>("stun_star", quad, Fx::glow({1.0f, 0.9f, 0.35f}));
    star->cast_shadows = false;
    star->set_position(glm::vec3(std::sin(a) * 0.38f, 0.0f, std::cos(a) * 0.38f));
  }
  ring->on_update = [turn = new_clock()](Node& self, double dt) {
    *turn += float(dt);
    self.set_rotation(glm::angleAxis(glm::two_pi<float>() * *turn / 0.9f, glm::vec3(0, 1, 0)));
  };
}

}  // namespace

Node* Fx::veil_mark(Node& figure, float radius, float duration) {
  for (const auto& c : figure.children())
    if (c->name() == "fx_veilmark") {
      // The old mark gives up its name before the new holder is added, so a search by name finds
      // the newest mark even while the old one still waits to be freed.
      c->set_name("fx_veilmark_gone");
      c->queue_free();
    }
  auto* holder = figure.add<Node>("fx_veilmark");
  holder->set_position(glm::vec3(0.0f, VEIL_RING_LIFT, 0.0f));
  auto mat = Material::make_color(glm::vec4(VEIL_RING.r, VEIL_RING.g, VEIL_RING.b, VEIL_RING.a));
  mat->emission = glm::vec3(VEIL_RING.r, VEIL_RING.g, VEIL_RING.b);
  mat->unshaded = true;
  mat->blend = BlendMode::kAlpha;
  mat->depth_write = false;
  mat->two_sided = true;
  // Keeps the inner radius of the ring above zero when the requested radius is smaller than the
  // band.
  const float r = std::max(radius, VEIL_RING_WIDTH + 0.01f);
  auto mesh = Mesh::create(primitives::ring(r - VEIL_RING_WIDTH, r, 64));
  auto* outer = holder->add<MeshNode>("fx_veil_ring", mesh, mat);
  // Both rings use the same mesh and material. The first stays at full size as the goal, and this
  // one grows evenly until it covers the first at the end of the duration.
  auto* growing = holder->add<MeshNode>("fx_veil_ring", mesh, mat);
  outer->cast_shadows = growing->cast_shadows = false;
  growing->set_scale(VEIL_GROW_START);
  holder->on_update = [clock = new_clock(), growing, duration](Node& self, double dt) {
    *clock += float(dt);
    const float k = duration > 0.0f ? std::clamp(*clock / duration, 0.0f, 1.0f) : 1.0f;
    growing->set_scale(VEIL_GROW_START + (1.0f - VEIL_GROW_START) * k);
    if (k >= 1.0f) self.queue_free();
  };
  return holder;
}

Node* Fx::status(Node& figure, std::string_view kind, float duration, float height) {
  // The name carries the kind, so a new marker replaces only one of its own kind, and a figure can
  // show poison and root together.
  const std::string name = "status_" + std::string(kind);
  for (const auto& c : figure.children())
    if (c->name() == name) {
      c->set_name(name + "_gone");  // a later marker of the kind takes its place
      c->queue_free();
    }
  auto* marker = figure.add<Node>(name);
  const bool root = kind == "root";
  if (root)
    add_root_shards(*marker);
  else if (kind == "poison")
    add_poison_cloud(*marker, height);
  else
    add_stun_stars(*marker, height);
  // The shrink is taken out of the duration: for 2 seconds the marker holds until 1.75 and is gone
  // at 2. The lower bound makes even a very short status visible for 0.35 seconds.
  const float hold = std::max(0.1f, duration - STATUS_SHRINK);
  if (root) marker->set_scale(0.2f);
  marker->on_update = [clock = new_clock(), hold, root](Node& self, double dt) {
    *clock += float(dt);
    float size = 1.0f;
    if (root && *clock < ROOT_POP)
      size = 0.2f + 0.8f * ease(Trans::Back, Ease::Out, *clock / ROOT_POP);
    // Comes after the pop and overrides it, so a root too short for both still shrinks away. The
    // floor of 0.01 keeps the scale from reaching zero.
    if (*clock > hold) size = std::max(0.01f, 1.0f - (*clock - hold) / STATUS_SHRINK);
    self.set_scale(size);
    if (*clock >= hold + STATUS_SHRINK) self.queue_free();
  };
  return marker;
}

}  // namespace wz
