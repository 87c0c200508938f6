#pragma once
// The village's small built props, made from boxes and cylinders: the well, lanterns, notice
// boards, banners and the windmill's turning sails; and the textured kit material they, the
// house kit's stand-ins and the world builder share.
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string_view>

#include "client/house_kit.h"
#include "engine/color.h"

namespace wz {

class Node;
class Material;
class Spinner;
using MaterialPtr = std::shared_ptr<Material>;

class VillageProps {
 public:
  static constexpr const char* TEXTURES = "assets/village/%s.png";

  // A surface with the texture assets/village/<texture>.png (or its generated stand-in) times
  // the tint, mapped in world space from three directions at `scale` repeats per metre,
  // roughness 0.85. Cached by texture, tint and scale.
  static MaterialPtr kit_mat(std::string_view texture, const Color& tint = colors::WHITE,
                             float scale = 0.5f);
  // Plain dark metal.
  static MaterialPtr iron();
  // The material of a kit stand-in's surface.
  static MaterialPtr surface(KitSurface s);

  // Props at a ground point `p` (already on the terrain).
  static Node* well(Node& root, const glm::vec3& p);
  static Node* lantern(Node& root, const glm::vec3& p, float yaw);
  static Node* notice_board(Node& root, const glm::vec3& p, float yaw);
  // Always along world x.
  static Node* banner(Node& root, const glm::vec3& p);
  // The turning sails in a house frame, at (0, height, front + 1.3) of that frame.
  static Spinner* sails(Node& root, const glm::mat4& house, float front, float height);

  // How many kit materials are cached (tests of the cache).
  static size_t cached_materials();
  static void clear_cache();
};

}  // namespace wz
