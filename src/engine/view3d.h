#pragma once
// An off-screen 3D view: its own scene (with its own sun and ambient light), camera and picture.
// render() draws it into a texture with a transparent background, which the 2D layer shows in a
// panel (colours premultiplied by alpha).
#include <memory>

#include "engine/camera.h"
#include "engine/scene.h"

namespace wz {

class Renderer;
namespace gl {
class Framebuffer;
}

class View3d {
 public:
  View3d(int width, int height);
  ~View3d();

  Scene& scene() { return scene_; }
  Camera& camera() { return camera_; }
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Runs the scene's update hooks (animation, turning figures).
  void update(double dt) { scene_.update(dt); }
  // Draws the scene into the view's texture; false when GL objects cannot be made.
  bool render(Renderer& renderer);
  // GL name of the picture (RGBA8, premultiplied alpha), 0 before the first render.
  unsigned texture() const;

 private:
  Scene scene_;
  Camera camera_;
  std::unique_ptr<gl::Framebuffer> target_;
  int width_;
  int height_;
};

}  // namespace wz
