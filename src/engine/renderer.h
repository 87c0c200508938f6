#pragma once
// Draws a scene: shadow map of the sun, opaque surfaces, sky, transparent surfaces sorted back to
// front, all into an HDR target at a render scale of the output; then bloom and tone mapping into
// the output (the window's framebuffer, or an off-screen picture). The 2D layer is drawn after
// this at full resolution.
#include <memory>
#include <string>
#include <vector>

#include "engine/render_queue.h"

namespace wz {

class Scene;
class Camera;
class ShaderLibrary;
struct DrawRun;
namespace gl {
class Framebuffer;
class Program;
class Buffer;
}  // namespace gl

// The passes of a frame, in the order they run; the 2D layer is drawn by its own owner after the
// renderer and timed there (see PassTimer).
enum class RenderPass { kShadow, kOpaque, kTransparent, kBloom, kTonemap, k2d };
constexpr int RENDER_PASSES = 6;
const char* render_pass_name(RenderPass pass);

struct RenderStats {
  int draw_calls = 0;  // opaque and transparent passes, the sky included
  int transparent_draw_calls = 0;
  int shadow_draw_calls = 0;
  int kept_shadow_casters = 0;  // still casters whose depth came from the kept shadow map
  long triangles = 0;           // main passes, instances included
  long shadow_triangles = 0;
  int lights = 0;
  int culled = 0;
  // Milliseconds per pass up to the driver's end of it, filled only while profiling is on.
  double pass_ms[RENDER_PASSES] = {};
  double& ms(RenderPass pass) { return pass_ms[int(pass)]; }
  double ms(RenderPass pass) const { return pass_ms[int(pass)]; }
};

// Wall time of passes on the driver: each lap waits for the driver to finish what was sent so
// far. Only for measurements, since waiting stalls the pipeline.
class PassTimer {
 public:
  void start();
  double lap_ms();

 private:
  double last_ = 0.0;
};

class Renderer {
 public:
  static constexpr int MAX_POINT_LIGHTS = 8;

  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Needs a current GL context. `shader_dir` defaults to resource_path("shaders").
  bool init(std::string* error = nullptr, const std::string& shader_dir = "");
  bool ready() const { return ready_; }

  // Share of the output resolution the 3D picture is drawn at (0.25-1).
  void set_render_scale(float scale);
  float render_scale() const { return render_scale_; }
  // Side of the square shadow map texture per cascade.
  void set_shadow_map_size(int size);

  // Renders into the bound window framebuffer of that size (0 = default framebuffer).
  void render(Scene& scene, const Camera& camera, int width, int height);
  // Renders into a target of its own size (RGBA8 colour); its alpha is the scene's coverage
  // when the environment's background is transparent.
  void render_to(Scene& scene, const Camera& camera, gl::Framebuffer& target);

  const RenderStats& stats() const { return stats_; }
  // Still shadow casters are drawn into a kept map only when it changes (on by default; off for
  // comparisons).
  void set_keep_still_shadows(bool on) { keep_still_shadows_ = on; }
  // Times each pass (waits for the driver at the end of every pass, so frames get slower).
  void set_profiling(bool on) { profiling_ = on; }
  ShaderLibrary& shaders() { return *shaders_; }
  // Messages of shaders that failed to build (tests show them).
  std::vector<std::string> shader_errors() const;

 private:
  struct Impl;
  struct Frame;
  void render_internal(Scene& scene, const Camera& camera, unsigned out_fbo, int width, int height);
  void prepare_frame(Frame& f);
  void shadow_pass(Frame& f);
  void opaque_pass(Frame& f);
  void transparent_pass(Frame& f);
  void bloom_pass(Frame& f);
  void tonemap_pass(Frame& f);
  // Equal neighbours of `items` as runs, what they read uploaded into the pass's buffers.
  std::vector<DrawRun> make_batch(const std::vector<const DrawItem*>& items,
                                  bool (*same)(const DrawItem&, const DrawItem&), int buffers);
  void draw_casters(Frame& f, const std::vector<const DrawItem*>& items, int buffers);
  void draw_caster(Frame& f, const DrawRun& run, unsigned batch_buffer);
  void draw_surface(Frame& f, const DrawRun& run, unsigned batch_buffer);
  int draw_mesh(const DrawRun& run, unsigned batch_buffer);
  std::unique_ptr<Impl> impl_;
  std::unique_ptr<ShaderLibrary> shaders_;
  bool ready_ = false;
  bool profiling_ = false;
  bool keep_still_shadows_ = true;
  float render_scale_ = 1.0f;
  RenderStats stats_;
};

}  // namespace wz
