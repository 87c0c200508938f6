/*
 * Builds materials with matching blend and depth settings, and creates textures from images, files
 * or a computed gradient. File textures and the gradient dot sit in one process-wide cache and are
 * handed out as shared pointers, so callers asking for the same one get the same object. Clearing
 * the cache drops only its own references.
 */
#include "engine/material.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/log.h"
#include "engine/gl_util.h"
#include "engine/image.h"

namespace wz {

// The pointer leads into the map: set_param on the same name changes the value behind it, and
// erasing the entry invalidates it.
const MaterialParam* Material::param(const std::string& name) const {
  auto it = params.find(name);
  return it == params.end() ? nullptr : &it->second;
}

float Material::param_float(const std::string& name, float fallback) const {
  const MaterialParam* p = param(name);
  // Nothing is converted: a parameter stored as a vector or texture yields the fallback, just like
  // a missing one.
  if (p && std::holds_alternative<float>(*p)) return std::get<float>(*p);
  return fallback;
}

std::shared_ptr<Material> Material::make_color(const glm::vec4& color, float emission_energy,
                                               float roughness) {
  auto m = std::make_shared<Material>();
  m->albedo = color;
  m->roughness = roughness;
  if (emission_energy > 0.0f) {
    m->emission = glm::vec3(color);
    m->emission_energy = emission_energy;
  }
  // Alpha 0.5 selects blending, while 1.0 stays opaque. The small margin keeps rounding error from
  // making a solid colour transparent.
  if (color.a < 0.999f) m->blend = BlendMode::kAlpha;
  return m;
}

std::shared_ptr<Material> Material::make_unshaded(const glm::vec4& color, bool additive) {
  auto m = std::make_shared<Material>();
  m->albedo = color;
  m->unshaded = true;
  // Additive wins over the alpha test, so a translucent additive colour is still added.
  if (additive) {
    m->blend = BlendMode::kAdditive;
  } else if (color.a < 0.999f) {
    m->blend = BlendMode::kAlpha;
  }
  return m;
}

std::shared_ptr<Material> Material::make_shader(const std::string& shader_name) {
  auto m = std::make_shared<Material>();
  m->shader = shader_name;
  // The glowing effect shaders add light and never hide what lies behind them.
  if (shader_name == "rune_circle" || shader_name == "light_column" || shader_name == "armor_rim") {
    m->blend = BlendMode::kAdditive;
    m->unshaded = true;
    m->depth_write = false;
    m->two_sided = shader_name != "armor_rim";
  } else if (shader_name == "water" || shader_name == "text3d") {
    m->blend = BlendMode::kAlpha;
    m->depth_write = false;
  }
  return m;
}

namespace {
struct TextureCache {
  std::unordered_map<std::string, TexturePtr> by_path;
  TexturePtr dot;
};
TextureCache& cache() {
  // Created on first use and kept until program exit, so GL textures left in it would outlive the
  // context unless clear_texture_cache() runs first.
  static TextureCache c;
  return c;
}
}  // namespace

TexturePtr make_texture(const Image& image, bool srgb, bool repeat) {
  if (image.empty()) return nullptr;
  auto tex = std::make_shared<gl::Texture>();
  gl::TextureOptions opts;
  opts.repeat = repeat;
  tex->create(image.width, image.height,
              srgb ? gl::TextureFormat::kSrgba8 : gl::TextureFormat::kRgba8, image.pixels.data(),
              opts);
  return tex;
}

TexturePtr load_texture(const std::string& path, bool srgb) {
  // The prefix keeps colour spaces apart: one file asked for both ways is stored as "s:a.png" and
  // "l:a.png", two separate textures.
  std::string key = (srgb ? "s:" : "l:") + path;
  auto& c = cache();
  auto it = c.by_path.find(key);
  if (it != c.by_path.end()) return it->second;
  Image image;
  std::string error;
  TexturePtr tex;
  if (load_image(path, image, &error)) {
    tex = make_texture(image, srgb);
  } else {
    log_warning("texture skipped: %s", error.c_str());
  }
  // A failed load is stored as null as well, which is what stops the next call from reading the
  // file again.
  c.by_path[key] = tex;
  return tex;
}

TexturePtr soft_dot_texture() {
  auto& c = cache();
  if (c.dot) return c.dot;
  Image img;
  img.width = img.height = 64;
  img.pixels.resize(64 * 64 * 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Texel centres map to -0.984 at x = 0 and +0.984 at x = 63, so the dot is symmetric about
      // the middle.
      float dx = (x + 0.5f) / 32.0f - 1.0f, dy = (y + 0.5f) / 32.0f - 1.0f;
      float r = std::sqrt(dx * dx + dy * dy);
      // Both pieces give 0.8 at r = 0.35, so no ring shows at the join. At r = 0.675 the outer
      // piece gives 0.4, stored as 102. Corners reach r = 1.39, where max() holds alpha at 0.
      float a =
          r < 0.35f ? 1.0f - (0.2f * r / 0.35f) : 0.8f * std::max(0.0f, 1.0f - (r - 0.35f) / 0.65f);
      uint8_t* p = img.at(x, y);
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  c.dot = make_texture(img, true, false);
  return c.dot;
}

void clear_texture_cache() {
  cache().by_path.clear();
  cache().dot.reset();
}

}  // namespace wz
