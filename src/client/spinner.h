#pragma once
// A node that keeps turning about its own forward axis (local +z), as the windmill's sails do.
#include "engine/scene.h"

namespace wz {

class Spinner : public Node {
 public:
  static constexpr float SPEED = 0.6f;  // radians per second

  explicit Spinner(std::string name = "spinner", float speed = SPEED);
  float speed;
  // The turn so far, radians in 0 … 2π.
  float angle() const { return angle_; }
  void update(double dt) override;

 private:
  float angle_ = 0.0f;
};

}  // namespace wz
