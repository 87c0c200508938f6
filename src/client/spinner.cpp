/*
 * Each update adds speed times dt to an angle, wraps it to one turn and sets it as the node's
 * rotation.
 */
#include "client/spinner.h"

#include <cmath>

namespace wz {

Spinner::Spinner(std::string name, float speed_) : Node(std::move(name)), speed(speed_) {}

void Spinner::update(double dt) {
  constexpr float TAU = 6.2831853f;
  angle_ = std::fmod(angle_ + speed * float(dt), TAU);
  // fmod keeps the sign, so turning backwards can give -0.1, which becomes about 6.18.
  if (angle_ < 0.0f) angle_ += TAU;
  set_rotation(glm::angleAxis(angle_, glm::vec3(0.0f, 0.0f, 1.0f)));
  Node::update(dt);
}

}  // namespace wz
