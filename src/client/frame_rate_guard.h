#pragma once
// Steps the graphics level down on a machine too slow for it, as long as the level is still the
// client's own pick (the first start, or an earlier step of this guard): over each stretch of
// WINDOW seconds in the world it averages the frame rate, and below MIN_FPS it asks for the next
// lower level and measures that one anew. It stops at the lowest level, at the first stretch
// fast enough, and for good as soon as the player picks a level.
namespace wz {

class FrameRateGuard {
 public:
  static constexpr double WINDOW = 10.0;
  static constexpr double MIN_FPS = 25.0;

  // `armed`: the level in force is the client's own pick.
  explicit FrameRateGuard(bool armed) : armed_(armed) {}

  // One frame of `dt` seconds while a hero is in the world at `level`; the level to step down
  // to when one stretch ends too slow, else -1.
  int frame(double dt, int level);
  // The world was left (login screen): a stretch begun is thrown away.
  void pause();
  // The player chose a level: never step again.
  void disarm() { armed_ = false; }
  bool armed() const { return armed_; }
  // The average of the last finished stretch (0 before the first).
  double last_fps() const { return last_fps_; }

 private:
  bool armed_;
  double time_ = 0.0;
  int frames_ = 0;
  double last_fps_ = 0.0;
};

}  // namespace wz
