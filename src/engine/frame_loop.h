#pragma once
// The client's frame loop. Each frame, in this order: poll SDL events and hand each to the event
// hooks (input, UI), run the update hooks (scene nodes), the animate hooks (tweens, timers), the
// 3D render hooks, the 2D draw hooks, then swap and wait for the frame cap. Hooks of one stage run
// in ascending order, equal orders in the order they were added.
#include <cstdint>
#include <functional>
#include <vector>

union SDL_Event;

namespace wz {

class Window;

enum class FrameStage { kUpdate, kAnimate, kRender3d, kDraw2d };

struct FrameInfo {
  double dt = 0.0;     // seconds since the previous frame, at most MAX_FRAME_DT
  double time = 0.0;   // seconds since the loop started
  uint64_t frame = 0;  // frames started so far, the current one included
  int width = 0;       // window drawable size in pixels
  int height = 0;
};

class FrameLoop {
 public:
  // A long stall (a debugger, a loading hitch) counts as this many seconds at most.
  static constexpr double MAX_FRAME_DT = 0.25;

  using EventHook = std::function<void(const SDL_Event&)>;
  using FrameHook = std::function<void(const FrameInfo&)>;
  using HookId = int;

  explicit FrameLoop(Window& window);
  ~FrameLoop();

  HookId add_event_hook(EventHook hook, int order = 0);
  HookId add_hook(FrameStage stage, FrameHook hook, int order = 0);
  // Safe to call from inside a hook; a removed hook does not run again, not even this frame.
  void remove_hook(HookId id);

  // 0 = uncapped. With vsync on, the cap still applies when it is below the display rate.
  void set_fps_cap(int fps) { fps_cap_ = fps < 0 ? 0 : fps; }
  int fps_cap() const { return fps_cap_; }

  // One whole frame. False once a quit was requested (window closed or quit()).
  bool step();
  // Frames until quit; max_frames > 0 stops after that many.
  void run(uint64_t max_frames = 0);
  void quit() { quit_ = true; }
  bool quitting() const { return quit_; }

  // When set, dt is this fixed step instead of the measured time (deterministic tests).
  void set_fixed_dt(double dt) { fixed_dt_ = dt; }

  const FrameInfo& info() const { return info_; }
  // Measured duration of the last frame's work and wait, in seconds.
  double frame_time() const { return last_frame_time_; }
  // Frames per second averaged over the last half second or so.
  double fps() const { return fps_; }
  Window& window() { return window_; }

 private:
  struct Hook {
    HookId id;
    int order;
    uint64_t seq;
    EventHook on_event;
    FrameHook on_frame;
    bool dead = false;
  };
  void run_stage(std::vector<Hook>& hooks);
  static void insert_sorted(std::vector<Hook>& list, Hook hook);

  Window& window_;
  std::vector<Hook> event_hooks_;
  std::vector<Hook> stage_hooks_[4];
  HookId next_id_ = 1;
  uint64_t next_seq_ = 0;
  int fps_cap_ = 0;
  bool quit_ = false;
  double fixed_dt_ = 0.0;
  FrameInfo info_;
  uint64_t start_ticks_ = 0;
  uint64_t last_ticks_ = 0;
  double last_frame_time_ = 0.0;
  double fps_ = 0.0;
  double fps_window_start_ = 0.0;
  int fps_frames_ = 0;
};

}  // namespace wz
