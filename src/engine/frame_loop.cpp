/*
 * Drives the client one frame at a time: step() takes the clock, drains the SDL queue through the
 * event hooks, runs the four stage lists in enum order, swaps, and waits out the frame cap. Hooks
 * sit in sorted lists, and the loops over them tolerate hooks being added or removed by the hook
 * that is running. info_ is the shared state handed to the stage hooks, with its clock fields
 * filled before the events and its size after them.
 */
#include "engine/frame_loop.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/window.h"

namespace wz {

FrameLoop::FrameLoop(Window& window) : window_(window) {
  start_ticks_ = SDL_GetPerformanceCounter();
  last_ticks_ = start_ticks_;
}

FrameLoop::~FrameLoop() = default;

void FrameLoop::insert_sorted(std::vector<Hook>& list, Hook hook) {
  // seq breaks ties, so a hook added later with an equal order lands behind the earlier one.
  auto at = std::upper_bound(list.begin(), list.end(), hook, [](const Hook& a, const Hook& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  list.insert(at, std::move(hook));
}

FrameLoop::HookId FrameLoop::add_event_hook(EventHook hook, int order) {
  Hook h{next_id_++, order, next_seq_++, std::move(hook), nullptr};
  HookId id = h.id;
  insert_sorted(event_hooks_, std::move(h));
  return id;
}

FrameLoop::HookId FrameLoop::add_hook(FrameStage stage, FrameHook hook, int order) {
  Hook h{next_id_++, order, next_seq_++, nullptr, std::move(hook)};
  HookId id = h.id;
  insert_sorted(stage_hooks_[static_cast<int>(stage)], std::move(h));
  return id;
}

void FrameLoop::remove_hook(HookId id) {
  // Marked only: the list may be iterated right now; dead hooks are swept after each stage.
  auto mark = [id](std::vector<Hook>& list) {
    for (Hook& h : list) {
      if (h.id == id) h.dead = true;
    }
  };
  mark(event_hooks_);
  for (auto& list : stage_hooks_) mark(list);
}

void FrameLoop::run_stage(std::vector<Hook>& hooks) {
  // Index loop: a hook may add hooks, which may reallocate the vector.
  for (size_t i = 0; i < hooks.size(); ++i) {
    if (hooks[i].dead) continue;
    // Called through a copy, because adding a hook inside the call may reallocate the vector and
    // destroy the function while it runs.
    FrameHook fn = hooks[i].on_frame;
    fn(info_);
  }
  std::erase_if(hooks, [](const Hook& h) { return h.dead; });
}

bool FrameLoop::step() {
  if (quit_) return false;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  uint64_t now = SDL_GetPerformanceCounter();
  double measured = static_cast<double>(now - last_ticks_) / freq;
  last_ticks_ = now;
  // A stall of 2 s gives dt = 0.25, while time below still moves by the full 2 s; only with a
  // fixed step do the two advance together.
  info_.dt = fixed_dt_ > 0.0 ? fixed_dt_ : std::min(measured, MAX_FRAME_DT);
  info_.time =
      fixed_dt_ > 0.0 ? info_.time + info_.dt : static_cast<double>(now - start_ticks_) / freq;
  info_.frame += 1;

  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    // Quitting does not cut the frame short: the stages and the swap still run, and step() answers
    // false at the end.
    if (event.type == SDL_QUIT) quit_ = true;
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                          event.window.event == SDL_WINDOWEVENT_RESIZED)) {
      window_.refresh_size();
    }
    for (size_t i = 0; i < event_hooks_.size(); ++i) {
      if (event_hooks_[i].dead) continue;
      EventHook fn = event_hooks_[i].on_event;
      fn(event);
    }
    std::erase_if(event_hooks_, [](const Hook& h) { return h.dead; });
  }
  // Read after the events, so a resize handled above already counts for this frame's hooks.
  info_.width = window_.width();
  info_.height = window_.height();
  for (auto& list : stage_hooks_) run_stage(list);
  window_.swap();

  if (fps_cap_ > 0) {
    double budget = 1.0 / fps_cap_;
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
    // Sleep most of the rest, then spin the last millisecond for an even pace.
    while (spent < budget) {
      double left = budget - spent;
      // At a cap of 60 with 6.7 ms spent, about 10 ms are left and the delay is 8 or 9 ms. With 2
      // ms or less left the loop only spins.
      if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
      spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / freq;
    }
  }
  uint64_t end = SDL_GetPerformanceCounter();
  last_frame_time_ = static_cast<double>(end - now) / freq;
  double wall = static_cast<double>(end - start_ticks_) / freq;
  fps_frames_ += 1;
  // 30 frames over a 0.5 s window give 60; fps_ keeps its old value until the next window closes.
  if (wall - fps_window_start_ >= 0.5) {
    fps_ = fps_frames_ / (wall - fps_window_start_);
    fps_window_start_ = wall;
    fps_frames_ = 0;
  }
  return !quit_;
}

void FrameLoop::run(uint64_t max_frames) {
  uint64_t done = 0;
  while (step()) {
    if (max_frames > 0 && ++done >= max_frames) break;
  }
}

}  // namespace wz
