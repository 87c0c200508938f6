#pragma once
// CPU particles drawn as glowing camera-facing quads in one instanced draw. A fixed pool of
// `amount` particles; in each cycle of `lifetime` seconds particle i is born at
// i / amount · lifetime · (1 − explosiveness), so explosiveness 1 emits all at once and 0.3
// spreads the births over the first 70 % of the cycle.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <vector>

#include "core/rng.h"
#include "engine/material.h"
#include "engine/scene.h"

namespace wz {

class Mesh;

enum class EmissionShape { kPoint, kSphere, kBox, kRing, kSubtreeBox };

struct ParticleSettings {
  int amount = 16;
  float lifetime = 1.0f;
  bool one_shot = false;
  float explosiveness = 0.0f;
  float preprocess = 0.0f;        // seconds simulated before the first frame ("already running")
  bool local_coords = false;      // true: particles move with the emitter
  bool remove_when_done = false;  // one-shot emitters free themselves after the last particle

  EmissionShape shape = EmissionShape::kPoint;
  float sphere_radius = 1.0f;
  glm::vec3 box_extents{1.0f};  // half sizes
  float ring_inner = 0.0f;
  float ring_outer = 1.0f;
  float ring_height = 0.0f;
  const Node* subtree = nullptr;  // kSubtreeBox: emit from this node's world bounds

  glm::vec3 direction{0.0f, 1.0f, 0.0f};
  float spread_degrees = 45.0f;  // half angle of the cone around the direction
  float speed_min = 1.0f;
  float speed_max = 1.0f;
  glm::vec3 gravity{0.0f, -9.8f, 0.0f};

  float size = 0.2f;  // quad side in metres
  float scale_min = 1.0f;
  float scale_max = 1.0f;
  float scale_end = 1.0f;  // size factor reached at the end of life (linear from 1)
  float fade_in = 0.0f;    // share of the life spent fading in
  float fade_out = 1.0f;   // share of the life spent fading out (1: from birth on)
  glm::vec4 color{1.0f};
};

// Opacity of a particle at a share t of its life under the fade settings.
float particle_alpha(float t, float fade_in, float fade_out);

class ParticleEmitter : public Node {
 public:
  explicit ParticleEmitter(std::string name = {}, const ParticleSettings& settings = {},
                           MaterialPtr material = nullptr, uint64_t seed = 0);
  ~ParticleEmitter() override;

  ParticleSettings settings;
  MaterialPtr material;  // null: additive glow with the soft dot texture
  bool emitting = true;

  // Starts a new run from no particles (one-shot emitters can be fired again).
  void restart();
  size_t alive() const;
  // A one-shot emitter whose particles are all gone.
  bool finished() const;

  void update(double dt) override;
  void collect(RenderQueue& queue) override;
  Aabb local_bounds() const override;

 private:
  struct Particle {
    bool alive = false;
    float age = 0.0f;
    float life = 1.0f;
    float scale = 1.0f;
    glm::vec3 position{0.0f};
    glm::vec3 velocity{0.0f};
  };
  void simulate(float dt);
  void spawn(Particle& p);
  glm::vec3 emission_point();
  glm::vec3 emission_velocity();

  std::vector<Particle> pool_;
  float cycle_time_ = 0.0f;
  int cycles_ = 0;
  std::vector<char> born_this_cycle_;
  bool started_ = false;
  bool done_ = false;
  SeededRng rng_;
  std::shared_ptr<Mesh> quad_;
  unsigned vao_ = 0;
  unsigned buffer_ = 0;
  std::vector<float> instance_data_;
};

}  // namespace wz
