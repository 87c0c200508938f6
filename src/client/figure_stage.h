#pragma once
// An off-screen 3D view of one hero figure for the interface (the selection screen's turning
// preview, the character panel's figure): a transparent ground without sky or fog, a warm
// ambient light and one sun without shadows, a fixed camera in front of the figure, which stands
// on a holder that turns it.
#include <memory>
#include <string_view>

#include <glm/vec3.hpp>

namespace wz {

class Avatar;
class Node;
class Renderer;
class Scene;
class View3d;

class FigureStage {
 public:
  // How the stage is lit and seen.
  struct Setup {
    int width = 0, height = 0;  // the picture's pixels
    glm::vec3 ambient{1.0f};    // the ambient light's colour
    float ambient_energy = 0.0f;
    float sun_pitch = 0.0f, sun_yaw = 0.0f;  // degrees
    bool bloom = false;
    float fov_degrees = 30.0f, far_plane = 30.0f;
    glm::vec3 camera{0.0f};   // where the camera stands; the figure's feet are at the origin
    float aim_height = 0.0f;  // the height above them it looks at
  };

  explicit FigureStage(const Setup& setup);
  ~FigureStage();
  FigureStage(const FigureStage&) = delete;
  FigureStage& operator=(const FigureStage&) = delete;

  // A new figure of the class (in its colour, the accent that of the secondary class or a warm
  // gold without one) in place of the last; none for an unknown class.
  Avatar* place(std::string_view cls, std::string_view sec);
  void clear();
  Avatar* figure() const { return figure_; }
  // The figure's turn about the vertical, radians.
  void set_turn(float yaw);
  Scene& scene();
  View3d& view() { return *view_; }
  void update(double dt);
  bool render(Renderer& renderer);
  unsigned texture() const;

 private:
  std::unique_ptr<View3d> view_;
  Node* holder_ = nullptr;
  Avatar* figure_ = nullptr;
};

}  // namespace wz
