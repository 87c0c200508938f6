#include "client/frame_rate_guard.h"

namespace wz {

int FrameRateGuard::frame(double dt, int level) {
  if (!armed_ || dt <= 0.0) return -1;
  time_ += dt;
  ++frames_;
  if (time_ < WINDOW) return -1;
  last_fps_ = double(frames_) / time_;
  time_ = 0.0;
  frames_ = 0;
  if (last_fps_ >= MIN_FPS || level <= 0) {
    // Fast enough, or nothing lower: this level stays, and the guard's work is done.
    armed_ = false;
    return -1;
  }
  return level - 1;
}

void FrameRateGuard::pause() {
  time_ = 0.0;
  frames_ = 0;
}

}  // namespace wz
