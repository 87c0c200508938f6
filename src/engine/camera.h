#pragma once
// A perspective camera: placement, projection, and the mapping of world points to the screen.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace wz {

class Camera {
 public:
  float fov_y_degrees = 55.0f;
  float near_plane = 0.1f;
  float far_plane = 260.0f;

  const glm::vec3& position() const { return position_; }
  const glm::quat& rotation() const { return rotation_; }
  void set_position(const glm::vec3& p) { position_ = p; }
  void set_rotation(const glm::quat& q) { rotation_ = glm::normalize(q); }
  // Turns the camera to look at a point; a target straight above or below uses +z as up hint.
  void look_at(const glm::vec3& target, const glm::vec3& up = {0.0f, 1.0f, 0.0f});
  // Unit vector the camera looks along (its local -z).
  glm::vec3 forward() const;
  glm::vec3 right() const;
  glm::vec3 up() const;

  glm::mat4 view_matrix() const;
  glm::mat4 projection_matrix(float aspect) const;

  // True for points behind the camera's near plane; those have no meaningful screen position.
  bool is_position_behind(const glm::vec3& world) const;
  // Pixel position (origin top left, y down) of a world point in a viewport of that size.
  glm::vec2 world_to_screen(const glm::vec3& world, const glm::vec2& viewport) const;
  // The world ray through a pixel: origin on the near plane and unit direction.
  void screen_to_ray(const glm::vec2& pixel, const glm::vec2& viewport, glm::vec3& origin,
                     glm::vec3& direction) const;
  // Whether any part of a sphere lies inside the view frustum for that aspect ratio.
  bool sees(const glm::vec3& center, float radius, float aspect) const;
  // The six planes (normal, offset; normals pointing inward, unit length) bounding what a
  // view-projection matrix shows: left, right, bottom, top, near, far.
  static void frustum_planes(const glm::mat4& view_proj, glm::vec4* planes);

 private:
  glm::vec3 position_{0.0f, 0.0f, 0.0f};
  glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace wz
