#pragma once
// Sends a finished Canvas to the current framebuffer: one vertex upload per frame and one draw
// call per canvas command. The 2D layer runs after the 3D frame has been tonemapped into the
// default framebuffer, at full window resolution.
#include <cstddef>
#include <memory>
#include <string>

#include <vector>

#include <glm/vec2.hpp>

namespace wz {

class Canvas;
class Font;
struct CanvasVertex;

class CanvasRenderer {
 public:
  CanvasRenderer();
  ~CanvasRenderer();
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  // Builds the shader and buffers; needs a current GL 3.3 context. False with the reason.
  bool init(std::string* error = nullptr);
  // Draws the canvas over whatever the bound framebuffer holds (its size: target_w x target_h).
  // Its layers are first drawn into their pictures where those are missing or out of date.
  // Leaves blending on, depth test and face culling off, scissor off.
  void render(const Canvas& canvas, Font& font, int target_w, int target_h);
  // Draw calls of the last render() (for the frame-time numbers), pictures taken in it, and
  // pictures kept.
  int last_draw_calls() const { return draw_calls_; }
  int last_layers_drawn() const { return layers_drawn_; }
  size_t layers_kept() const;
  // Frees the GL objects; needs the context to be current.
  void release();

 private:
  struct Gl;
  // The canvas's commands into the viewport at `at` (GL pixels) of the target's size, its
  // pixel `origin` at the viewport's top left; `vertices` replaces the canvas's own.
  void draw_commands(const Canvas& canvas, Font& font, glm::vec2 origin, glm::ivec2 at,
                     int target_w, int target_h, glm::vec2 scale,
                     const std::vector<CanvasVertex>* vertices = nullptr);
  // Takes the pictures the canvas's layers need that are missing or out of date; false when
  // pictures cannot be kept (no framebuffer), so the layers show nothing.
  bool draw_layers(const Canvas& canvas, Font& font);

  std::unique_ptr<Gl> gl_;
  int draw_calls_ = 0, layers_drawn_ = 0;
};

}  // namespace wz
