#pragma once
// Text standing in the 3D world: facing the camera (name plates, floating words) or fixed in the
// node's x/y plane. Glyphs come from the shared font atlas; an outline is drawn under the fill.
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/material.h"
#include "engine/scene.h"

namespace wz {

class Font;
class Mesh;

class Text3d : public Node {
 public:
  Text3d(std::string name, Font* font, std::string text = {});
  ~Text3d() override;

  void set_text(std::string text);
  const std::string& text() const { return text_; }
  void set_font(Font* font);

  // Sizes in font pixels; pixel_size turns them into metres (48 px at 0.005 m = 0.24 m).
  float font_size = 32.0f;
  int outline_size = 0;
  float pixel_size = 0.005f;
  glm::vec4 color{1.0f};
  glm::vec4 outline_color{0.0f, 0.0f, 0.0f, 1.0f};
  bool billboard = true;
  // False: drawn over everything (markers that must stay readable).
  bool depth_test = true;

  Aabb local_bounds() const override;
  void collect(RenderQueue& queue) override;

 private:
  void rebuild();
  struct Page {
    int page = 0;
    std::shared_ptr<Mesh> mesh;
    TexturePtr texture;
    MaterialPtr material;
  };
  Font* font_ = nullptr;
  std::string text_;
  std::vector<Page> pages_;
  Aabb bounds_;
  // What the current meshes were built from.
  std::string built_text_;
  float built_size_ = -1.0f;
  int built_outline_ = -1;
  float built_pixel_ = -1.0f;
  glm::vec4 built_color_{-1.0f};
  glm::vec4 built_outline_color_{-1.0f};
  uint32_t built_generation_ = 0;
};

}  // namespace wz
