#pragma once
// The figures built from primitive shapes that stand in for every missing model: the hero (by
// look: warrior, mage, ranger, or the axe-bearing villager), the four-legged beast, the goblin,
// the ice crystal, and the two mounts. Meshes and plain materials are shared through caches, so
// a hundred equal figures cost one mesh per part.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/color.h"
#include "engine/material.h"

namespace wz {

class Node;
class Mesh;
class MeshNode;
struct MeshData;

// What a primitive figure shows besides its body (taken from the model table's list).
struct FigureLook {
  enum class Style { warrior, mage, ranger, villager };
  Style style = Style::warrior;
  bool weapon = true;
  bool big_weapon = false;  // the villager's two-handed axe
  bool shield = false;
  bool hat = false;   // the mage's cone hat or the villager's cap
  bool helm = false;  // the warrior's helmet
  bool hood = false;
  bool cape = false;
};

// The nodes a primitive figure animates.
struct FigureRig {
  std::vector<Node*> legs;   // hip pivots; of four, the first two are the front pair
  Node* weapon = nullptr;    // pivot tilted by a swing
  Node* headgear = nullptr;  // helmet or hat that follows the helm switch
  MeshNode* cape = nullptr;
  Node* bubble = nullptr;  // the shield bubble (heroes only)
  std::vector<Node*> wings;
  float hip_height = 0.85f;
  // Every piece the figure was built of, with its colour (pieces are merged into few meshes).
  std::map<std::string, Color> parts;
  bool has(const std::string& part) const { return parts.count(part) > 0; }
};

namespace figures {

// A mesh from the shared cache, made by `make` on first use of the key.
std::shared_ptr<Mesh> shared_mesh(const std::string& key, const std::function<MeshData()>& make);
// A plain lit material, cached per colour, glow and roughness.
MaterialPtr plain(const Color& c, float emission = 0.0f, float roughness = 0.9f);
// A see-through material (cached), lit or self-lit.
MaterialPtr clear(const Color& c, float emission = 0.0f);
// The flat dark disc under a figure.
MaterialPtr shadow_material();
// Drops every cached mesh and material (before the GL context goes away).
void release();

FigureRig build_hero(Node& body, const FigureLook& look, const Color& color, const Color& accent);
FigureRig build_beast(Node& body, std::string_view type, const Color& color);
FigureRig build_goblin(Node& body, const Color& color, bool boss);
FigureRig build_crystal(Node& body, const Color& color);
// A saddled horse or a dragon, its back at the height that mount's primitive seat expects.
FigureRig build_mount(Node& parent, std::string_view kind);
// The cape colour of a look index: the figure's own colour for 0, else the tailor's colour.
Color cape_color(int index, const Color& own);

}  // namespace figures
}  // namespace wz
