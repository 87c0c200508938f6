#pragma once
// Sends a finished Canvas to the current framebuffer: one vertex upload per frame and one draw
// call per canvas command. The 2D layer runs after the 3D frame has been tonemapped into the
// default framebuffer, at full window resolution.
#include <memory>
#include <string>

namespace wz {

class Canvas;
class Font;

class CanvasRenderer {
 public:
  CanvasRenderer();
  ~CanvasRenderer();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  // Builds the shader and buffers; needs a current GL 3.3 context. False with the reason.
  bool init(std::string* error = nullptr);
  // Draws the canvas over whatever the bound framebuffer holds (its size: target_w x target_h).
  // Leaves blending on, depth test and face culling off, scissor off.
  void render(const Canvas& canvas, Font& font, int target_w, int target_h);
  // Draw calls of the last render() (for the frame-time numbers).
  int last_draw_calls() const { return draw_calls_; }
  // Frees the GL objects; needs the context to be current.
  void release();

 private:
  struct Gl;
  std::unique_ptr<Gl> gl_;
  int draw_calls_ = 0;
};

}  // namespace wz
