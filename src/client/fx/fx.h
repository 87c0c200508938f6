#pragma once
// The client's fire-and-forget visual effects: particle bursts, ground circles, light columns,
// rings and projectiles. Each function builds its nodes under `parent`, animates them from their
// own node updates and removes them when they are done, so the caller never cleans up. Glows
// share one material per colour and one soft dot texture for the program's life.
#include <glm/vec3.hpp>
#include <string_view>

#include "engine/color.h"
#include "engine/material.h"

namespace wz {

class Node;
class MeshNode;
class ParticleEmitter;

class Fx {
 public:
  // Warning colours carry meaning and are fixed: red ring and orange disc for incoming damage.
  static constexpr Color WARN_RING{1.0f, 0.15f, 0.1f};
  static constexpr Color WARN_DISC{1.0f, 0.4f, 0.15f};
  static constexpr Color BURN_CIRCLE{1.0f, 0.45f, 0.05f};
  static constexpr Color BURN_FLAME{1.0f, 0.5f, 0.1f};
  static constexpr float WARN_RING_FADE = 0.75f;
  static constexpr float WARN_RING_LIFT = 0.10f;
  static constexpr float WARN_DISC_LIFT = 0.14f;
  static constexpr float WARN_DISC_START = 0.3f;  // radius of the inner disc at the start
  static constexpr float COLUMN_HEIGHT = 9.0f;
  // "Deutlichere Warnzonen": a striped edge of light and dark that reads without telling red
  // from orange.
  static constexpr Color WARN_STRIPE_LIGHT{1.0f, 0.92f, 0.2f};
  static constexpr Color WARN_STRIPE_DARK{0.06f, 0.05f, 0.05f};
  static constexpr int WARN_STRIPES = 28;  // light and dark together
  static constexpr float WARN_STRIPE_LIFT = 0.17f;
  static void set_clear_warnings(bool on);
  static bool clear_warnings();

  static ParticleEmitter* sparks(Node& parent, const glm::vec3& point, const Color& color,
                                 int amount = 14);
  static ParticleEmitter* rising(Node& parent, const glm::vec3& point, const Color& color,
                                 float radius, int amount = 24, float life = 1.2f);
  static MeshNode* rune_circle(Node& parent, const glm::vec3& point, const Color& color,
                               float radius, float duration);
  // Answers the holder of both planes (outer ring first, inner disc second; with clearer
  // warnings a third child, the striped edge "fx_warn_stripes").
  static Node* warn_zone(Node& parent, const glm::vec3& point, float radius, float duration);
  static Node* burn_zone(Node& parent, const glm::vec3& point, float radius, float duration);
  static MeshNode* light_column(Node& parent, const glm::vec3& point, const Color& color,
                                float duration = 1.6f);
  // A flat glowing ring growing from 0.3 of `radius` to `radius` while it fades out.
  static MeshNode* ring(Node& parent, const glm::vec3& point, const Color& color, float radius,
                        float duration);
  // An orb flying from start to end with a glowing trail; sparks where it arrives.
  static Node* bolt(Node& parent, const glm::vec3& start, const glm::vec3& end, const Color& color,
                    float duration = 0.25f);

  // A glowing crescent swung across `sweep_degrees` around the horizontal part of `direction`.
  static Node* slash(Node& parent, const glm::vec3& point, const glm::vec3& direction,
                     const Color& color, float sweep_degrees = 150.0f, float radius = 1.15f,
                     float tilt = 0.35f);
  // Three short slashes one above the other, as claws tear.
  static Node* claw(Node& parent, const glm::vec3& point, const glm::vec3& direction,
                    const Color& color);
  // The yaw a slash faces: 0 for a direction with no horizontal part.
  static float facing_yaw(const glm::vec3& direction);

  // A marker over a figure: "root" (ice shards at the feet), "poison" (a green cloud) or
  // "stun" (circling stars), named "status_" plus the kind; a marker of the same kind is
  // replaced. It lives max(0.1, duration - 0.25) s, then shrinks away in 0.25 s.
  static Node* status(Node& figure, std::string_view kind, float duration, float height = 1.8f);

  // The veil mark under a hero, attached to the figure so it moves along: a violet ring of
  // outer radius `radius` at the feet and an equal one growing from 0.1 of its size to full
  // over `duration`, when both go. A later mark replaces the earlier one.
  static constexpr Color VEIL_RING{0.78f, 0.55f, 1.0f, 0.85f};
  static constexpr float VEIL_RING_WIDTH = 0.25f;
  static constexpr float VEIL_RING_LIFT = 0.08f;
  static constexpr float VEIL_GROW_START = 0.1f;
  static Node* veil_mark(Node& figure, float radius, float duration);

  // The cached glow material of a colour: the same material for the same colour.
  static MaterialPtr glow(const Color& color);
  static TexturePtr dot_texture();

  // The timing of the effects, `t` seconds after they began.
  static float warn_disc_radius(float t, float radius, float duration);
  static float column_width(float t);
  static float column_fade(float t, float duration);
  static float burn_fade(float t, float duration);
};

}  // namespace wz
