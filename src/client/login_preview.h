#pragma once
// The turning hero preview of the selection screen: a figure stage (an off-screen 3D view with
// a transparent background, a fixed camera in front of the figure, one sun and a warm ambient
// light) where the figure stands on a glowing rune circle of its class colour and turns once
// every 9 seconds.
#include "client/figure_stage.h"
#include "client/login_flow.h"

namespace wz {

class MeshNode;

class LoginPreview : public FigureStage {
 public:
  static constexpr int WIDTH = 340;
  static constexpr int HEIGHT = 420;
  static constexpr float TURN_SECONDS = 9.0f;
  static constexpr float CIRCLE_RADIUS = 1.7f;
  static constexpr float CAMERA_HEIGHT = 1.25f;
  static constexpr float CAMERA_DISTANCE = 7.0f;
  static constexpr float FOV_DEGREES = 30.0f;

  LoginPreview();

  // Shows what the request asks for (once per request serial): a figure of the class with its
  // accent, cape and helm, on its circle; nothing for an unknown class.
  void show(const PreviewRequest& request);
  // Turns the figure on, then moves the stage on.
  void update(double dt);

  MeshNode* circle() const { return circle_; }
  float turn() const { return turn_angle_; }

 private:
  MeshNode* circle_ = nullptr;
  int serial_ = -1;
  float turn_angle_ = 0.0f;
};

}  // namespace wz
