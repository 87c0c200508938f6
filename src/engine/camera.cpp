/*
 * Turns a position and rotation into view and projection matrices, and uses them to map between
 * world points, pixels and rays and to cull spheres. The camera looks along its local -Z axis.
 * Pixel coordinates start at the top left with y pointing down, so both screen conversions flip y.
 */
#include "engine/camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace wz {

void Camera::look_at(const glm::vec3& target, const glm::vec3& up) {
  glm::vec3 dir = target - position_;
  float len = glm::length(dir);
  // A target at the camera's own position gives no direction, so the rotation stays as it is.
  if (len < 1e-6f) return;
  dir /= len;
  glm::vec3 hint = up;
  // Looking almost straight along up leaves the sideways axis undefined, so Z replaces it as the
  // hint.
  if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.999f) hint = glm::vec3(0.0f, 0.0f, 1.0f);
  rotation_ = glm::quatLookAtRH(dir, hint);
}

glm::vec3 Camera::forward() const {
  return rotation_ * glm::vec3(0.0f, 0.0f, -1.0f);
}
glm::vec3 Camera::right() const {
  return rotation_ * glm::vec3(1.0f, 0.0f, 0.0f);
}
glm::vec3 Camera::up() const {
  return rotation_ * glm::vec3(0.0f, 1.0f, 0.0f);
}

glm::mat4 Camera::view_matrix() const {
  glm::mat4 world = glm::translate(glm::mat4(1.0f), position_) * glm::mat4_cast(rotation_);
  return glm::inverse(world);
}

glm::mat4 Camera::projection_matrix(float aspect) const {
  if (!(aspect > 0.0f)) aspect = 1.0f;
  return glm::perspective(glm::radians(fov_y_degrees), aspect, near_plane, far_plane);
}

bool Camera::is_position_behind(const glm::vec3& world) const {
  // Points in front but closer than the near plane count as behind too.
  return glm::dot(forward(), world - position_) < near_plane;
}

glm::vec2 Camera::world_to_screen(const glm::vec3& world, const glm::vec2& viewport) const {
  glm::vec4 clip =
      projection_matrix(viewport.x / viewport.y) * view_matrix() * glm::vec4(world, 1.0f);
  // Behind the camera w turns negative and the point would mirror through the centre; callers
  // check is_position_behind first, this keeps the result finite.
  float w = std::abs(clip.w) < 1e-6f ? 1e-6f : clip.w;
  glm::vec2 ndc(clip.x / w, clip.y / w);
  // In an 800 by 600 viewport, ndc (0, 0) lands on (400, 300) and ndc y = 1 on row 0.
  return {(ndc.x * 0.5f + 0.5f) * viewport.x, (0.5f - ndc.y * 0.5f) * viewport.y};
}

void Camera::screen_to_ray(const glm::vec2& pixel, const glm::vec2& viewport, glm::vec3& origin,
                           glm::vec3& direction) const {
  glm::vec2 ndc(pixel.x / viewport.x * 2.0f - 1.0f, 1.0f - pixel.y / viewport.y * 2.0f);
  glm::mat4 inv = glm::inverse(projection_matrix(viewport.x / viewport.y) * view_matrix());
  // Unprojects the pixel at both ends of the depth range; the ray starts on the near plane, not at
  // the camera position.
  glm::vec4 n = inv * glm::vec4(ndc, -1.0f, 1.0f);
  glm::vec4 f = inv * glm::vec4(ndc, 1.0f, 1.0f);
  origin = glm::vec3(n) / n.w;
  direction = glm::normalize(glm::vec3(f) / f.w - origin);
}

// glm stores columns first, so r0 to r3 gather the rows. Their sums and differences give planes
// whose normals point inward; normalizing them makes plane distances true lengths, which sees()
// needs to compare with a radius. planes must hold six entries.
void Camera::frustum_planes(const glm::mat4& m, glm::vec4* planes) {
  glm::vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
  glm::vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
  glm::vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
  glm::vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
  planes[0] = r3 + r0;
  planes[1] = r3 - r0;
  planes[2] = r3 + r1;
  planes[3] = r3 - r1;
  planes[4] = r3 + r2;
  planes[5] = r3 - r2;
  for (int i = 0; i < 6; ++i) planes[i] /= glm::length(glm::vec3(planes[i]));
}

bool Camera::sees(const glm::vec3& center, float radius, float aspect) const {
  glm::vec4 planes[6];
  frustum_planes(projection_matrix(aspect) * view_matrix(), planes);
  for (const glm::vec4& p : planes)
    if (glm::dot(glm::vec3(p), center) + p.w < -radius) return false;
  return true;
}

}  // namespace wz
