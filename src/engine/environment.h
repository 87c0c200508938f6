#pragma once
// The look of a scene as a whole: sky, ambient light, fog, tone mapping, bloom, grading, and the
// one directional sun with its shadow.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>

namespace wz {

class Material;

struct Environment {
  // Sky: drawn by the material's shader (normally "sky") behind everything; without a sky the
  // background colour fills the picture (alpha 0 gives a transparent picture, see View3d).
  bool sky = true;
  std::shared_ptr<Material> sky_material;  // null: the "sky" shader with its defaults
  glm::vec4 background{0.45f, 0.55f, 0.7f, 1.0f};

  glm::vec3 ambient_color{0.62f, 0.68f, 0.8f};
  float ambient_energy = 0.55f;

  bool fog = true;
  glm::vec3 fog_color{0.78f, 0.76f, 0.66f};
  float fog_density = 0.005f;  // fraction of light lost per metre (exponential)

  bool filmic = true;
  float exposure = 0.95f;
  bool bloom = true;
  float bloom_intensity = 0.4f;
  float bloom_threshold = 1.2f;
  float saturation = 1.05f;
  float contrast = 1.05f;
};

struct Sun {
  bool enabled = true;
  glm::vec3 color{1.0f, 0.88f, 0.68f};
  float energy = 0.95f;
  // Unit direction the light travels (from the sun toward the ground).
  glm::vec3 direction{0.0f, -1.0f, 0.0f};
  bool shadows = true;
  float shadow_distance = 60.0f;
  // Two cascades share the shadow map; one gives a single, simpler map (weak devices).
  int shadow_cascades = 2;

  // Pitch below the horizon (negative = downward, as "pitched -52°") and turn about the
  // vertical, both in degrees; a turn of 0 shines toward -z.
  void set_angles(float pitch_degrees, float yaw_degrees);
};

}  // namespace wz
