#include "engine/environment.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

namespace wz {

void Sun::set_angles(float pitch_degrees, float yaw_degrees) {
  float p = glm::radians(pitch_degrees), y = glm::radians(yaw_degrees);
  // The light's -z axis turned by pitch about x, then by yaw about y.
  direction = glm::normalize(
      glm::vec3(-std::cos(p) * std::sin(y), std::sin(p), -std::cos(p) * std::cos(y)));
}

}  // namespace wz
