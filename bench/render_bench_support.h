#pragma once
// What the rendering benchmarks share: per-pass times of a few profiled frames (the driver
// waited for after every pass, so these frames are not the timed ones) reported as counters
// next to the frame's draws and triangles.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/renderer.h"

namespace wz::bench {

// Processor time of all the program's threads so far.
inline double process_cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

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

}  // namespace wz::bench
