#pragma once
// The character panel's figure: a figure stage (an off-screen 3D view with its own light and a
// fixed camera on the figure's chest) where the hero stands on a dark floor disc. The panel
// decides the turn and what the figure wears; this only draws it.
#include <string>

#include "client/figure_stage.h"
#include "core/record.h"

namespace wz {

class CharacterPreview : public FigureStage {
 public:
  static constexpr int WIDTH = 240;
  static constexpr int HEIGHT = 340;
  static constexpr float CAMERA_HEIGHT = 1.2f;
  static constexpr float CAMERA_DISTANCE = 4.8f;
  static constexpr float FOV_DEGREES = 30.0f;
  static constexpr float DISC_RADIUS = 1.1f;

  struct Figure {
    std::string cls, sec;  // rebuilt only when these change
    int cape = 0;
    bool helm = true;
    json gear;  // the last gear look (null: none yet)
    float yaw = 0.0f;
  };

  CharacterPreview();

  void show(const Figure& figure);

 private:
  std::string cls_, sec_;
  int cape_ = -1;
  bool helm_ = true;
  json gear_;
};

}  // namespace wz
