/*
 * Turns a string into textured quads and queues one draw item per atlas page. The setters and
 * public fields only record what is wanted; collect compares them with the built_ copies and the
 * atlas generation, and calls rebuild when something differs. Meshes and local_bounds therefore
 * show the last build until the next collect.
 */
#include "engine/text3d.h"

#include <map>

#include "engine/font.h"
#include "engine/gl_util.h"
#include "engine/mesh.h"
#include "engine/render_queue.h"

namespace wz {

Text3d::Text3d(std::string name, Font* font, std::string text)
    : Node(std::move(name)), font_(font), text_(std::move(text)) {
  cast_shadows = false;
}

Text3d::~Text3d() = default;

void Text3d::set_text(std::string text) {
  text_ = std::move(text);
}

void Text3d::set_font(Font* font) {
  font_ = font;
  // No usual font size equals -1, so the next collect rebuilds although the text is unchanged.
  built_size_ = -1.0f;
}

void Text3d::rebuild() {
  pages_.clear();
  bounds_ = Aabb();
  built_text_ = text_;
  built_size_ = font_size;
  built_outline_ = outline_size;
  built_pixel_ = pixel_size;
  built_color_ = color;
  built_outline_color_ = outline_color;
  if (!font_ || !font_->loaded() || text_.empty()) return;
  TextLayoutOptions opt;
  opt.align = TextAlign::Center;
  // One mesh per atlas page; the outline quads go first so the fill lies on top.
  std::map<int, MeshData> meshes;
  auto add = [&](const TextLayout& layout, const glm::vec4& c, float z) {
    // Centred on the node: x around the middle, y around the block's middle, y up.
    float ox = layout.width * 0.5f, oy = layout.height * 0.5f;
    for (const GlyphQuad& q : layout.quads) {
      MeshData& m = meshes[q.page];
      uint32_t base = uint32_t(m.positions.size());
      float x0 = (q.x0 - ox) * pixel_size, x1 = (q.x1 - ox) * pixel_size;
      // Layout y grows downward, so subtracting from the middle turns it upward: with a block 40
      // high and a pixel_size of 0.005, y0 = 0 lands at +0.1 and y = 40 at -0.1.
      float y0 = (oy - q.y0) * pixel_size, y1 = (oy - q.y1) * pixel_size;
      m.positions.insert(m.positions.end(), {{x0, y1, z}, {x1, y1, z}, {x1, y0, z}, {x0, y0, z}});
      m.normals.insert(m.normals.end(), 4, glm::vec3(0, 0, 1));
      m.uvs.insert(m.uvs.end(), {{q.u0, q.v1}, {q.u1, q.v1}, {q.u1, q.v0}, {q.u0, q.v0}});
      m.colors.insert(m.colors.end(), 4, c);
      m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
      // The bounds stay flat at z 0; the fill's tiny offset is left out.
      bounds_.expand(glm::vec3(x0, y1, 0));
      bounds_.expand(glm::vec3(x1, y0, 0));
    }
  };
  if (outline_size > 0) {
    opt.outline = outline_size;
    add(font_->layout(text_, font_size, opt), outline_color, 0.0f);
    opt.outline = 0;
  }
  add(font_->layout(text_, font_size, opt), color, 0.0005f);
  for (auto& [page, data] : meshes) {
    Page p;
    p.page = page;
    p.mesh = Mesh::create(data);
    if (!p.mesh) continue;
    // Each page has its own texture and material, because collect writes this node's billboard and
    // depth settings into them.
    p.texture = std::make_shared<gl::Texture>();
    p.material = std::make_shared<Material>();
    p.material->shader = "text3d";
    p.material->unshaded = true;
    p.material->blend = BlendMode::kAlpha;
    p.material->vertex_color_albedo = true;
    p.material->two_sided = true;
    // Quads are mostly transparent around the glyph; writing depth there would hide what is drawn
    // later behind them.
    p.material->depth_write = false;
    p.material->fog = false;
    pages_.push_back(std::move(p));
  }
  // Read after the layouts, so that a change they make to the atlas does not count as stale at the
  // next collect.
  built_generation_ = font_->atlas().generation();
}

Aabb Text3d::local_bounds() const {
  return bounds_;
}

void Text3d::collect(RenderQueue& queue) {
  if (!font_) return;
  if (text_ != built_text_ || font_size != built_size_ || outline_size != built_outline_ ||
      pixel_size != built_pixel_ || color != built_color_ ||
      outline_color != built_outline_color_ || font_->atlas().generation() != built_generation_) {
    rebuild();
  }
  for (Page& p : pages_) {
    unsigned id = font_->page_texture(p.page);
    if (p.texture->id() != id) {
      p.texture->adopt(id, GlyphAtlas::PAGE_SIZE, GlyphAtlas::PAGE_SIZE, gl::TextureFormat::kR8,
                       false);
    }
    p.material->albedo_texture = p.texture;
    p.material->billboard = billboard;
    p.material->depth_test = depth_test;
    DrawItem item;
    item.mesh = p.mesh.get();
    item.material = p.material.get();
    item.model = world_matrix();
    item.world_bounds = bounds_.transformed(item.model);
    if (billboard) {
      // Turned toward the camera the box may face any way: use a cube around it.
      glm::vec3 c = glm::vec3(item.model * glm::vec4(bounds_.center(), 1.0f));
      // Half the transformed diagonal is a radius that covers the box however it turns: a box of 2
      // by 1 gives about 1.12. The w of 0 keeps the node's position out of the length.
      float r = glm::length(glm::vec3(item.model * glm::vec4(bounds_.size(), 0.0f))) * 0.5f;
      item.world_bounds = Aabb(c - glm::vec3(r), c + glm::vec3(r));
    }
    item.cast_shadows = false;
    queue.push(item);
  }
}

}  // namespace wz
