#pragma once
// What the rendering benchmarks share: a hidden window with its GL context (headless runs draw
// with the offscreen driver), the default font, the processor time of a run of frames, per-pass
// times of a few profiled frames (the driver waited for after every pass, so these frames are not
// the timed ones) reported as counters next to the frame's draws and triangles, and pictures
// compared with those of an earlier run.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/font.h"
#include "engine/image.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/window.h"

namespace wz::bench {

// Without a display the offscreen video driver and no sound device (a setting made by the
// caller's environment wins).
inline void use_headless_drivers() {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
}

// Opens the window hidden and without vsync (frames are timed, not shown); false with the reason.
inline bool open_window(Window& window, std::string* error, int width = 1280, int height = 720) {
  use_headless_drivers();
  WindowConfig cfg;
  cfg.width = width;
  cfg.height = height;
  cfg.hidden = true;
  cfg.vsync = false;
  return window.open(cfg, error);
}

// The renderer with the shaders the game finds (needs the open window's context): for a build
// the source tree's, for a copy of the program beside a copy of its shaders those, so an older
// build can be measured against a newer one.
inline bool init_renderer(Renderer& renderer, std::string* error) {
  return renderer.init(error);
}

// A hidden window with the renderer, a font for 3D text, a scene and its camera: what a
// benchmark of the 3D frame builds its world in.
struct SceneBench {
  Window window;
  Renderer renderer;
  Font font;
  Scene scene;
  Camera camera;
  bool ok = false;
  std::string error;

  // The window, the renderer and the font (null when it cannot load); nullptr (error says why)
  // without GL.
  Font* open() {
    if (!open_window(window, &error) || !init_renderer(renderer, &error)) return nullptr;
    font.load_default();
    return font.loaded() ? &font : nullptr;
  }
};

// The default font, loaded on first use, for all benchmarks of the program.
inline Font& font() {
  static Font f;
  static const bool loaded = f.load_default();
  (void)loaded;
  return f;
}

// Counter "fps": the iterations as a rate.
inline void report_fps(benchmark::State& state) {
  state.counters["fps"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Processor time of all the program's threads so far.
inline double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Processor time of the calling thread so far: on the software renderer the thread that draws
// also transforms every vertex and sets up every triangle, so its share is the frame's floor.
inline double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Summed processor time of all threads and the calling thread's own over a run of frames.
class CpuMeter {
 public:
  CpuMeter() : all_(process_cpu_seconds()), own_(thread_cpu_seconds()) {}
  // Counters "cpu_ms_all_threads" and (with_main) "main_ms" per frame (iteration).
  void report(benchmark::State& state, bool with_main = true) const {
    const double n = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["cpu_ms_all_threads"] = (process_cpu_seconds() - all_) * 1000.0 / n;
    if (with_main) state.counters["main_ms"] = (thread_cpu_seconds() - own_) * 1000.0 / n;
  }

 private:
  double all_, own_;
};

struct PassProfile {
  double ms[RENDER_PASSES] = {};  // medians over the profiled frames
  RenderStats last;               // counts of the last profiled frame
};

// Runs `frame` (one whole frame; returns the 2D layer's milliseconds, or 0 when it draws none)
// `frames` times with the renderer's pass timing on.
template <class FrameFn>
PassProfile profile_passes(Renderer& renderer, FrameFn frame, int frames = 7) {
  std::vector<double> samples[RENDER_PASSES];
  PassProfile out;
  renderer.set_profiling(true);
  for (int i = 0; i < frames; ++i) {
    double ms_2d = frame();
    RenderStats st = renderer.stats();
    st.ms(RenderPass::k2d) = ms_2d;
    for (int p = 0; p < RENDER_PASSES; ++p) samples[p].push_back(st.pass_ms[p]);
    out.last = st;
  }
  renderer.set_profiling(false);
  for (int p = 0; p < RENDER_PASSES; ++p) {
    std::vector<double>& s = samples[p];
    std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
    out.ms[p] = s.empty() ? 0.0 : s[s.size() / 2];
  }
  return out;
}

// Counters: draws (main and shadow), triangles (main and shadow) and "<pass>_ms" per pass.
inline void report_passes(benchmark::State& state, const PassProfile& prof, bool with_2d) {
  const RenderStats& st = prof.last;
  state.counters["draws"] = double(st.draw_calls);
  state.counters["shadow_draws"] = double(st.shadow_draw_calls);
  state.counters["tris"] = double(st.triangles);
  state.counters["shadow_tris"] = double(st.shadow_triangles);
  state.counters["lights"] = double(st.lights);
  for (int p = 0; p < RENDER_PASSES; ++p) {
    if (RenderPass(p) == RenderPass::k2d && !with_2d) continue;
    state.counters[std::string(render_pass_name(RenderPass(p))) + "_ms"] = prof.ms[p];
  }
}

// A few more frames with the driver waited for after every pass, each pass's time reported (the
// 2D layer's not apart): where a frame's time goes.
template <class FrameFn>
void report_pass_times(benchmark::State& state, Renderer& renderer, FrameFn frame) {
  report_passes(state,
                profile_passes(renderer,
                               [&] {
                                 frame();
                                 return 0.0;
                               }),
                false);
}

// Saves a picture as DIR/name and, when `before` names a folder with a picture of that name and
// size, prints how far they differ: mean difference per channel in 1/255, share of pixels that
// differ by more than 8/255 in a channel, largest difference.
inline void save_compared(const std::string& dir, const char* before, const std::string& name,
                          const Image& img) {
  save_png(dir + "/" + name, img);
  Image old;
  if (!before || !load_image(std::string(before) + "/" + name, old) || old.width != img.width ||
      old.height != img.height)
    return;
  double sum = 0.0;
  long differing = 0;
  int largest = 0;
  for (size_t p = 0; p + 3 < img.pixels.size(); p += 4) {
    int most = 0;
    for (int c = 0; c < 3; ++c) {
      const int d = std::abs(int(img.pixels[p + c]) - int(old.pixels[p + c]));
      sum += d;
      most = std::max(most, d);
    }
    differing += most > 8 ? 1 : 0;
    largest = std::max(largest, most);
  }
  const double pixels = double(img.width) * img.height;
  std::printf("%-20s mean %.2f/255, %.2f %% of pixels over 8/255, largest %d\n", name.c_str(),
              sum / (pixels * 3.0), 100.0 * double(differing) / pixels, largest);
}

}  // namespace wz::bench
