#pragma once
// The character panel's figure: an off-screen 3D view with its own light and a fixed camera on
// the figure's chest, the hero standing on a dark floor disc. The panel decides the turn and
// what the figure wears; this only draws it.
#include <memory>
#include <string>

#include "core/record.h"

namespace wz {

class Avatar;
class MeshNode;
class Node;
class Renderer;
class View3d;

class CharacterPreview {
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
  ~CharacterPreview();
  CharacterPreview(const CharacterPreview&) = delete;
  CharacterPreview& operator=(const CharacterPreview&) = delete;

  void show(const Figure& figure);
  void update(double dt);
  bool render(Renderer& renderer);
  unsigned texture() const;
  Avatar* figure() const { return avatar_; }

 private:
  std::unique_ptr<View3d> view_;
  Node* holder_ = nullptr;
  Avatar* avatar_ = nullptr;
  std::string cls_, sec_;
  int cape_ = -1;
  bool helm_ = true;
  json gear_;
};

}  // namespace wz
