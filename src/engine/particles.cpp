/*
 * Simulates a pool of particles on the CPU and draws the living ones as instances of one quad.
 * update() steps simulate(), which ages and moves particles and then fills slots through spawn();
 * collect() packs the survivors into a GL buffer and queues a single draw. settings.local_coords
 * decides whether stored positions are in emitter or world space, and emission, bounds and drawing
 * must all agree on it. GL objects are made on the first draw that has particles, so collect() and
 * the destructor need a current GL context.
 */
#include "engine/particles.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/mesh.h"
#include "engine/primitives.h"
#include "engine/render_queue.h"

namespace wz {

namespace {
// Advanced once for each emitter built with seed 0, so such emitters differ from each other, yet
// the same order of construction gives the same seeds in every run.
uint64_t g_emitter_seed = 0x9e3779b97f4a7c15ull;

MaterialPtr default_glow() {
  // A weak pointer lets emitters share one material without keeping it alive after the last of
  // them is gone. Changing the shared material changes every emitter that uses it.
  static std::weak_ptr<Material> cached;
  MaterialPtr m = cached.lock();
  if (m) return m;
  m = Material::make_unshaded(glm::vec4(1.0f), true);
  m->billboard = true;
  m->vertex_color_albedo = true;
  m->albedo_texture = soft_dot_texture();
  // A quad that wrote depth would hide particles behind it even where its texture is transparent.
  m->depth_write = false;
  cached = m;
  return m;
}
}  // namespace

float particle_alpha(float t, float fade_in, float fade_out) {
  t = std::clamp(t, 0.0f, 1.0f);
  float a = 1.0f;
  if (fade_in > 0.0f && t < fade_in) a = t / fade_in;
  if (fade_out > 0.0f && t > 1.0f - fade_out) a = std::min(a, (1.0f - t) / fade_out);
  return std::clamp(a, 0.0f, 1.0f);
}

ParticleEmitter::ParticleEmitter(std::string name, const ParticleSettings& s, MaterialPtr mat,
                                 uint64_t seed)
    : Node(std::move(name)),
      settings(s),
      material(std::move(mat)),
      rng_(seed ? seed : (g_emitter_seed += 0x632be59bd9b4e019ull)) {
  cast_shadows = false;
}

ParticleEmitter::~ParticleEmitter() {
  if (buffer_) glDeleteBuffers(1, &buffer_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void ParticleEmitter::restart() {
  // An empty pool no longer matches the amount, so the next simulate() rebuilds it together with
  // the birth flags, which are not reset here.
  pool_.clear();
  cycle_time_ = 0.0f;
  cycles_ = 0;
  started_ = false;
  done_ = false;
  emitting = true;
}

size_t ParticleEmitter::alive() const {
  return size_t(
      std::count_if(pool_.begin(), pool_.end(), [](const Particle& p) { return p.alive; }));
}

bool ParticleEmitter::finished() const {
  return done_;
}

glm::vec3 ParticleEmitter::emission_point() {
  const ParticleSettings& s = settings;
  auto r = [&](float a, float b) { return float(rng_.range(a, b)); };
  glm::vec3 local(0.0f);
  switch (s.shape) {
    case EmissionShape::kPoint:
      break;
    case EmissionShape::kSphere: {
      // Rejection sampling gives an even fill of the ball.
      for (int i = 0; i < 16; ++i) {
        local = glm::vec3(r(-1, 1), r(-1, 1), r(-1, 1));
        if (glm::dot(local, local) <= 1.0f) break;
      }
      local *= s.sphere_radius;
      break;
    }
    case EmissionShape::kBox:
      local = glm::vec3(r(-1, 1), r(-1, 1), r(-1, 1)) * s.box_extents;
      break;
    case EmissionShape::kRing: {
      float a = r(0.0f, glm::two_pi<float>());
      float inner2 = s.ring_inner * s.ring_inner, outer2 = s.ring_outer * s.ring_outer;
      // Drawing the squared radius spreads points evenly over the area. For radii 0 and 2 the
      // middle draw is 2, giving radius 1.41, which has half the area inside it.
      float rad = std::sqrt(r(std::min(inner2, outer2), std::max(inner2, outer2)));
      local = glm::vec3(std::sin(a) * rad, r(-0.5f, 0.5f) * s.ring_height, std::cos(a) * rad);
      break;
    }
    case EmissionShape::kSubtreeBox: {
      Aabb box = s.subtree ? s.subtree->subtree_bounds() : Aabb();
      // Without a subtree or any bounds, particles start at the emitter's origin.
      if (box.empty()) break;
      glm::vec3 world(r(box.min.x, box.max.x), r(box.min.y, box.max.y), r(box.min.z, box.max.z));
      // The box is in world space already, so this case returns early and skips the conversion at
      // the end.
      if (s.local_coords) return glm::vec3(glm::inverse(world_matrix()) * glm::vec4(world, 1.0f));
      return world;
    }
  }
  if (s.local_coords) return local;
  return glm::vec3(world_matrix() * glm::vec4(local, 1.0f));
}

glm::vec3 ParticleEmitter::emission_velocity() {
  const ParticleSettings& s = settings;
  glm::vec3 dir =
      glm::length(s.direction) > 1e-6f ? glm::normalize(s.direction) : glm::vec3(0, 1, 0);
  // A random direction inside the cone: uniform over the cap's area.
  float spread = glm::radians(std::clamp(s.spread_degrees, 0.0f, 180.0f));
  float cos_max = std::cos(spread);
  // Equal steps in z cover equal areas of a sphere. A spread of 45 degrees draws z from 0.707 to
  // 1, 0 always gives the direction itself, and 180 covers the full sphere.
  float z = float(rng_.range(cos_max, 1.0));
  float phi = float(rng_.range(0.0, glm::two_pi<double>()));
  float sr = std::sqrt(std::max(0.0f, 1.0f - z * z));
  // The helper must not be parallel to dir, or the cross product would vanish and could not be
  // normalized.
  glm::vec3 helper = std::abs(dir.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  glm::vec3 t1 = glm::normalize(glm::cross(helper, dir));
  glm::vec3 t2 = glm::cross(dir, t1);
  glm::vec3 v = dir * z + (t1 * std::cos(phi) + t2 * std::sin(phi)) * sr;
  float speed =
      float(rng_.range(std::min(s.speed_min, s.speed_max), std::max(s.speed_min, s.speed_max)));
  // The 3x3 part drops the translation but keeps the scale, so an emitter scaled by 2 throws
  // particles twice as fast.
  if (!s.local_coords) v = glm::mat3(world_matrix()) * v;
  return v * speed;
}

void ParticleEmitter::spawn(Particle& p) {
  p.alive = true;
  p.age = 0.0f;
  // The lower limit keeps age / life in collect() from dividing by zero. Life is fixed at birth,
  // so later changes of the setting reach new particles only.
  p.life = std::max(settings.lifetime, 0.01f);
  p.scale = float(rng_.range(std::min(settings.scale_min, settings.scale_max),
                             std::max(settings.scale_min, settings.scale_max)));
  p.position = emission_point();
  p.velocity = emission_velocity();
}

void ParticleEmitter::simulate(float dt) {
  const ParticleSettings& s = settings;
  int amount = std::clamp(s.amount, 0, 100000);
  // Changing the amount at run time drops all living particles, and both arrays must keep the same
  // length because they share an index.
  if (int(pool_.size()) != amount) {
    pool_.assign(size_t(amount), Particle());
    born_this_cycle_.assign(size_t(amount), 0);
  }
  float life = std::max(s.lifetime, 0.01f);
  // Ageing comes before births, so a slot can expire and be refilled in one step, and a newborn is
  // first seen at age 0 on its emission point.
  for (Particle& p : pool_) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= p.life) {
      p.alive = false;
      continue;
    }
    p.velocity += s.gravity * dt;
    p.position += p.velocity * dt;
  }
  if (emitting && !done_) {
    cycle_time_ += dt;
    float span = life * (1.0f - std::clamp(s.explosiveness, 0.0f, 1.0f));
    for (int i = 0; i < amount; ++i) {
      // With lifetime 2, amount 4 and explosiveness 0.5 the span is 1, so births fall due at 0,
      // 0.25, 0.5 and 0.75. A long step catches up on all that are due.
      float at = amount > 0 ? span * float(i) / float(amount) : 0.0f;
      if (!born_this_cycle_[size_t(i)] && at < cycle_time_) {
        born_this_cycle_[size_t(i)] = 1;
        spawn(pool_[size_t(i)]);
      }
    }
    if (cycle_time_ >= life) {
      cycles_ += 1;
      if (s.one_shot) {
        emitting = false;
      } else {
        // Keeps the remainder so the rhythm does not drift: with a life of 1, a time of 1.02
        // starts the next cycle at 0.02.
        cycle_time_ -= life;
        std::fill(born_this_cycle_.begin(), born_this_cycle_.end(), 0);
      }
    }
  }
  // Late births outlive the cycle, so the end waits for the last of them. Switching emitting off
  // by hand also leads here for a one-shot emitter.
  if (s.one_shot && !emitting && alive() == 0) done_ = true;
}

void ParticleEmitter::update(double dt) {
  Node::update(dt);
  if (!started_) {
    started_ = true;
    // Run the preprocess time in small steps, so the picture looks as if it had always run.
    float left = std::max(settings.preprocess, 0.0f);
    while (left > 0.0f) {
      // A preprocess time of 0.05 runs as one step of 0.033 and one of 0.017.
      float step = std::min(left, 1.0f / 30.0f);
      simulate(step);
      left -= step;
    }
  }
  simulate(float(dt));
  if (done_ && settings.remove_when_done) queue_free();
}

Aabb ParticleEmitter::local_bounds() const {
  Aabb box;
  glm::mat4 to_local = settings.local_coords ? glm::mat4(1.0f) : glm::inverse(world_matrix());
  for (const Particle& p : pool_) {
    if (!p.alive) continue;
    box.expand(glm::vec3(to_local * glm::vec4(p.position, 1.0f)));
  }
  if (!box.empty()) {
    // Half a quad side at the largest birth scale, since the loop above covers only the centres.
    float h = settings.size * std::max(settings.scale_max, settings.scale_min) * 0.5f;
    box = Aabb(box.min - glm::vec3(h), box.max + glm::vec3(h));
  }
  return box;
}

void ParticleEmitter::collect(RenderQueue& queue) {
  size_t n = alive();
  if (n == 0) return;
  if (!quad_) quad_ = Mesh::create(primitives::quad(1.0f, 1.0f));
  if (!quad_) return;
  const ParticleSettings& s = settings;
  instance_data_.clear();
  // Each instance takes 20 floats, 16 for the matrix and 4 for the colour; this has to match the
  // layout set by Mesh::bind_instance_layout().
  instance_data_.reserve(n * 20);
  Aabb box;
  // World-space particles need the identity here, or the emitter's transform would be applied
  // twice.
  glm::mat4 model = s.local_coords ? world_matrix() : glm::mat4(1.0f);
  for (const Particle& p : pool_) {
    if (!p.alive) continue;
    float t = p.age / p.life;
    // With size 0.2, scale 1 and scale_end 3, half-way through life gives 0.2 * (1 + 2 * 0.5) =
    // 0.4.
    float size = s.size * p.scale * (1.0f + (s.scale_end - 1.0f) * t);
    float a = particle_alpha(t, s.fade_in, s.fade_out);
    float m[16] = {size,         0, 0, 0, 0, size, 0, 0, 0, 0, size, 0, p.position.x, p.position.y,
                   p.position.z, 1};
    instance_data_.insert(instance_data_.end(), m, m + 16);
    instance_data_.insert(instance_data_.end(), {s.color.r, s.color.g, s.color.b, s.color.a * a});
    box.expand(glm::vec3(model * glm::vec4(p.position, 1.0f)));
  }
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    // The vertex array records the attribute setup made while it is bound, so both bind calls must
    // come between these two binds.
    glBindVertexArray(vao_);
    quad_->bind_attributes();
    Mesh::bind_instance_layout(buffer_);
    glBindVertexArray(0);
  }
  glBindBuffer(GL_ARRAY_BUFFER, buffer_);
  // Replaces the whole store on each draw; the vertex array refers to the buffer by name and stays
  // valid.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instance_data_.size() * sizeof(float)),
               instance_data_.data(), GL_STREAM_DRAW);
  if (!material) material = default_glow();
  DrawItem item;
  item.mesh = quad_.get();
  item.material = material.get();
  item.model = model;
  item.instance_vao = vao_;
  item.instance_count = int(n);
  // A full side as margin, more than the 0.71 of a side that a quad's corner reaches from its
  // centre, whichever way it turns.
  float h = s.size * std::max(s.scale_max, s.scale_min);
  item.world_bounds = Aabb(box.min - glm::vec3(h), box.max + glm::vec3(h));
  item.cast_shadows = false;
  queue.push(item);
}

}  // namespace wz
