#pragma once
// The primitive marker of a gather spot: a herb tuft, an ore rock or a felled log by the
// material's base kind, with glowing buds, crystals or cut in the material's colour that pulse,
// and four small motes circling it. Hidden while the spot regrows; it grows back when ready.
#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/material.h"
#include "engine/scene.h"

namespace wz {

struct MarkerMeshes;
class MeshNode;

class GatherMarker : public Node {
 public:
  static constexpr float SIZE = 1.5f;
  static constexpr float YAW_PER_ID = 2.3f;
  static constexpr float REGROW_TIME = 0.6f;
  static constexpr float VIEW = 70.0f;  // hidden beyond this distance from the camera

  explicit GatherMarker(std::shared_ptr<const MarkerMeshes> meshes);

  // Builds the marker for a material at a spot; the caller places it on the ground.
  void setup(std::string_view material_key, int spot);
  // Only a change acts: hidden while not ready, growing back once ready again.
  void set_ready(bool ready);

  std::string kind;
  int spot_id = -1;
  bool available = true;

  void update(double dt) override;

 private:
  std::shared_ptr<const MarkerMeshes> meshes_;
  MaterialPtr glow_;
  std::array<MeshNode*, 4> motes_{};
  float regrow_ = -1.0f;  // seconds since it became ready again, -1 when not growing
};

}  // namespace wz
