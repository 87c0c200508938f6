/*
 * Renders a small scene of its own into a texture on demand. resize() only notes the size; the
 * next render() rebuilds the framebuffer if it differs, so texture() should be asked again after
 * rendering.
 */
#include "engine/view3d.h"

#include <algorithm>

#include "engine/gl_util.h"
#include "engine/renderer.h"

namespace wz {

View3d::View3d(int width, int height)
    : target_(std::make_unique<gl::Framebuffer>()),
      width_(std::max(1, width)),
      height_(std::max(1, height)) {
  // A preview has no sky and no fog: only the figure on a clear ground.
  scene_.environment.sky = false;
  scene_.environment.fog = false;
  scene_.environment.background = glm::vec4(0.0f, 0.0f, 0.0f, 0.0f);
  scene_.environment.bloom = false;
  scene_.sun.shadow_distance = 20.0f;
  scene_.sun.shadow_cascades = 1;
  camera_.fov_y_degrees = 30.0f;
  camera_.far_plane = 100.0f;
}

// Defined here because destroying the unique_ptr needs the full gl::Framebuffer type, which the
// header only declares.
View3d::~View3d() = default;

void View3d::resize(int width, int height) {
  // At least one pixel, so a collapsed panel never asks for an empty framebuffer.
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

bool View3d::render(Renderer& renderer) {
  if (!target_->valid() || target_->width() != width_ || target_->height() != height_) {
    if (!target_->create(width_, height_, {gl::TextureFormat::kRgba8}, false)) return false;
  }
  renderer.render_to(scene_, camera_, *target_);
  return true;
}

unsigned View3d::texture() const {
  return target_->valid() ? target_->color().id() : 0;
}

}  // namespace wz
