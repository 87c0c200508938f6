// Particle emission timing, fades, one-shot ends and self-removal (simulation only, no GL).
#include <gtest/gtest.h>

#include "engine/particles.h"
#include "engine/scene.h"

namespace wz {
namespace {

// Each fade is a straight ramp: at 0.15 of life with a fade-in of 0.3 the alpha is 0.15 / 0.3 =
// 0.5, and at 0.85 with the same fade-out it is (1 - 0.85) / 0.3 = 0.5. The case with both shares
// zero pins down full alpha instead of a division by zero.
TEST(Particles, AlphaFadesInAndOutOverTheShareOfLifeGiven) {
  struct Case {
    float t, in, out, expected;
  };
  for (const Case& c : std::vector<Case>{{0.0f, 0.3f, 0.3f, 0.0f},
                                         {0.15f, 0.3f, 0.3f, 0.5f},
                                         {0.5f, 0.3f, 0.3f, 1.0f},
                                         {0.85f, 0.3f, 0.3f, 0.5f},
                                         {1.0f, 0.3f, 0.3f, 0.0f},
                                         {0.25f, 0.0f, 1.0f, 0.75f},
                                         {0.5f, 0.0f, 0.0f, 1.0f},
                                         {0.1f, 0.2f, 0.8f, 0.5f}}) {
    EXPECT_NEAR(particle_alpha(c.t, c.in, c.out), c.expected, 1e-5f)
        << c.t << " in " << c.in << " out " << c.out;
  }
}

TEST(Particles, ExplosivenessDecidesHowFastTheBirthsCome) {
  ParticleSettings s;
  s.amount = 20;
  s.lifetime = 1.0f;
  s.explosiveness = 1.0f;
  ParticleEmitter burst("burst", s, nullptr, 1);
  burst.update(0.01);
  EXPECT_EQ(burst.alive(), 20u) << "all at once";

  s.explosiveness = 0.0f;
  ParticleEmitter stream("stream", s, nullptr, 2);
  stream.update(0.25);
  EXPECT_EQ(stream.alive(), 5u) << "a quarter of the cycle, a quarter of the births";

  s.explosiveness = 0.3f;  // births spread over the first 70 % of the cycle
  ParticleEmitter spread("spread", s, nullptr, 3);
  // 0.35 is half of the 0.7 s birth window, so 10 of 20 are out. The next step ends at 0.71 s,
  // just past the window but before the first particle reaches its 1 s lifetime.
  spread.update(0.35);
  EXPECT_EQ(spread.alive(), 10u);
  spread.update(0.36);
  EXPECT_EQ(spread.alive(), 20u);
}

TEST(Particles, ContinuousEmittersKeepTheirPoolFullOneShotsEndAndFreeThemselves) {
  Scene scene;
  ParticleSettings s;
  s.amount = 12;
  s.lifetime = 0.5f;
  auto* steady = scene.root().add<ParticleEmitter>("steady", s, nullptr, 4);
  // The settings change only after "steady" was built, and the last check expects it to go on as a
  // continuous emitter.
  s.one_shot = true;
  s.explosiveness = 0.9f;
  s.remove_when_done = true;
  auto* once = scene.root().add<ParticleEmitter>("once", s, nullptr, 5);
  for (int i = 0; i < 20; ++i) scene.update(0.05);  // two whole cycles
  EXPECT_GE(steady->alive(), 10u);
  // Looked up by name because the pointer would dangle once the node has freed itself.
  EXPECT_EQ(scene.find("once"), nullptr) << "a finished one-shot emitter removes itself";
  (void)once;
  EXPECT_FALSE(steady->finished());
}

TEST(Particles, PreprocessStartsAsIfAlreadyRunningAndGravityPulls) {
  ParticleSettings s;
  s.amount = 30;
  s.lifetime = 2.0f;
  s.preprocess = 1.0f;
  // With no starting speed and a box of no height, the vertical extent comes from the fall alone:
  // 0.5 * 10 * 1² = 5 m.
  s.speed_min = s.speed_max = 0.0f;
  s.gravity = {0.0f, -10.0f, 0.0f};
  s.shape = EmissionShape::kBox;
  s.box_extents = {1.0f, 0.0f, 1.0f};
  ParticleEmitter e("motes", s, nullptr, 6);
  // The bounds checked below are relative to the emitter, so this height must not show up in them.
  e.set_position({0.0f, 5.0f, 0.0f});
  e.update(0.01);
  EXPECT_GE(e.alive(), 14u) << "half the cycle already emitted";
  Aabb box = e.local_bounds();
  ASSERT_FALSE(box.empty());
  // The oldest particles have fallen for about a second (5 m), the newest not at all.
  EXPECT_LT(box.min.y, -3.5f);
  EXPECT_GT(box.max.y, -0.5f);
  EXPECT_LE(box.max.x, 1.0f + s.size);
  EXPECT_GE(box.min.x, -1.0f - s.size);
}

TEST(Particles, ConeSpreadKeepsVelocitiesNearTheDirection) {
  ParticleSettings s;
  s.amount = 200;
  s.lifetime = 10.0f;
  s.explosiveness = 1.0f;
  s.direction = {1.0f, 0.0f, 0.0f};
  s.spread_degrees = 10.0f;
  s.speed_min = s.speed_max = 1.0f;
  s.gravity = {0.0f, 0.0f, 0.0f};
  ParticleEmitter e("cone", s, nullptr, 7);
  // A tiny first step releases all 200, so the second moves every one for a full second.
  e.update(0.001);
  e.update(1.0);
  Aabb box = e.local_bounds();
  // After one second every particle lies within 10° of +x at about 1 m.
  EXPECT_GT(box.min.x, 0.98f - s.size);
  // sin 10° is about 0.174 and cos 10° about 0.985, hence the limits 0.18 and 0.98, widened by the
  // particle size.
  EXPECT_LT(std::max(std::abs(box.max.y), std::abs(box.min.y)), 0.18f + s.size);
}

}  // namespace
}  // namespace wz
