#pragma once
// Surface description of a mesh: the built-in lit surface ("standard") or a named shader from
// shaders/ with parameters set by name. Materials are shared between nodes through shared_ptr;
// changing one changes every node that uses it.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <variant>

namespace wz {

namespace gl {
class Texture;
}
struct Image;

using TexturePtr = std::shared_ptr<gl::Texture>;

enum class BlendMode { kOpaque, kAlpha, kAdditive };

using MaterialParam = std::variant<float, glm::vec2, glm::vec3, glm::vec4, TexturePtr>;

class Material {
 public:
  std::string shader = "standard";

  glm::vec4 albedo{1.0f};  // colour as written in the design (sRGB), alpha = opacity
  TexturePtr albedo_texture;
  glm::vec3 emission{0.0f};
  float emission_energy = 0.0f;
  float metallic = 0.0f;
  float roughness = 0.9f;

  BlendMode blend = BlendMode::kOpaque;
  bool unshaded = false;
  bool two_sided = false;
  bool vertex_color_albedo = false;  // multiply albedo by the mesh's vertex colours
  float alpha_cutout = -1.0f;        // >= 0: fragments with alpha below are discarded
  float triplanar_scale = 0.0f;      // > 0: texture mapped in world space from three axes
  bool billboard = false;            // quads turned to face the camera (particles, glows)
  bool fog = true;
  bool depth_test = true;
  bool depth_write = true;  // transparent materials never write depth
  // Higher draws later among transparent surfaces at equal distance.
  int render_priority = 0;

  std::map<std::string, MaterialParam> params;

  void set_param(const std::string& name, const MaterialParam& value) { params[name] = value; }
  const MaterialParam* param(const std::string& name) const;
  float param_float(const std::string& name, float fallback = 0.0f) const;

  bool transparent() const { return blend != BlendMode::kOpaque; }
  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

  // Common kinds.
  static std::shared_ptr<Material> make_color(const glm::vec4& color, float emission_energy = 0.0f,
                                              float roughness = 0.9f);
  static std::shared_ptr<Material> make_unshaded(const glm::vec4& color, bool additive = false);
  // A named shader with the blending it is made for ("rune_circle", "light_column" and
  // "armor_rim" add light; "water" and "text3d" blend by alpha; the rest are opaque).
  static std::shared_ptr<Material> make_shader(const std::string& shader_name);
};

using MaterialPtr = std::shared_ptr<Material>;

// Textures loaded from files are cached by path (and colour space); a missing or broken file
// gives nullptr once and is not looked up again.
TexturePtr load_texture(const std::string& path, bool srgb = true);
TexturePtr make_texture(const Image& image, bool srgb = true, bool repeat = true);
// A 64x64 radial gradient: opaque white centre, 0.8 at 35 % of the radius, clear at the edge.
TexturePtr soft_dot_texture();
// Forgets cached textures (call before the GL context goes away).
void clear_texture_cache();

}  // namespace wz
