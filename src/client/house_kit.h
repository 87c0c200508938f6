#pragma once
// The village's houses, assembled from the modular pieces of a building kit (walls with doors
// and windows, corners, roofs, chimneys, balconies, crates) after a small plan per building, and
// the market from a wagon, crates and fences. Pieces are only collected here, as world
// transforms per piece name; the world builder draws each piece name instanced in one go. A
// piece file under assets/village/ is used when it exists; otherwise the piece's stand-in below
// (boxes and prisms in the kit's own units) takes its place.
#include <array>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/mesh.h"

namespace wz {

class Node;

// World transforms per kit piece name.
using PieceMap = std::map<std::string, std::vector<glm::mat4>>;

struct HousePlan {
  std::string_view model;
  int w, d;  // kit units, multiples of SEG
  int floors;
  std::string_view ground_style, upper_style;
  bool chimney = false;
  bool balcony = false;
  bool tower_roof = false;
  bool sails = false;
};

struct WallStyle {
  std::string_view key, plain, door, window, corner;
};

// What a stand-in piece is made of; the village props turn each into its kit material.
enum class KitSurface : uint8_t { brick, plaster, wood, dark_wood, roof, glass, stone, iron };

struct KitPart {
  KitSurface surface;
  MeshData mesh;
};

class HouseKit {
 public:
  static constexpr const char* PATH = "assets/village/%s.gltf";
  static constexpr double SEG = 2.0;
  static constexpr double FLOOR_H = 3.12;
  static constexpr double SCALE = 1.15;
  static constexpr float RIDGE = 0.42f;  // ridge height per kit unit of width
  static constexpr float EAVES = 0.45f;  // roof overhang past the walls
  static constexpr float TOWER_ROOF_R = 3.0f, TOWER_ROOF_H = 3.8f;

  static const std::array<HousePlan, 7> PLANS;
  static const std::array<WallStyle, 3> WALLS;

  static const HousePlan* plan(std::string_view model);
  // Whether a point in a house's kit frame (frame() without the ground point) lies within
  // `margin` kit units of its walls' block or under its roof.
  static bool solid_at(const HousePlan& plan, const glm::vec3& local, float margin);
  static bool has_plan(std::string_view model) { return plan(model) != nullptr; }
  static const WallStyle& wall_style(std::string_view key);

  // The house frame: a turn by `rot` about the vertical, the kit scale, the ground point `p`.
  static glm::mat4 frame(const glm::vec3& p, double rot);
  // Collects the pieces of a planned building; with a root, also builds its turning sails.
  static void add_house(Node* root, PieceMap& pieces, std::string_view model, const glm::vec3& p,
                        double rot);
  static void add_market(PieceMap& pieces, const glm::vec3& p, double rot);
  // The file of a kit piece.
  static std::string path(std::string_view module);

  // The stand-in of a piece, in kit units with the piece's origin where the kit has it (walls
  // and fences centred on their width, standing on y = 0). Empty for an unknown name.
  static std::vector<KitPart> stand_in(std::string_view piece);
};

}  // namespace wz
