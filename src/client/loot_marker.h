#pragma once
// Markers of things the hero can collect: a LootMarker shows one item of the own ground loot as
// a small turning, glowing miniature of the item in its colour (the sword, axe, staff, bow,
// chest piece, helm, ring ... of its base, the ornate weapon from rarity 3; a faceted ball for a
// rune) that drops in with a bounce, with a light beam and a ground ring from rarity 2 on and a
// green arrow when it would improve the hero. The meshes of all markers are built once per game
// view and shared.
#include <array>
#include <map>
#include <memory>
#include <string>

#include "core/record.h"
#include "engine/material.h"
#include "engine/scene.h"

namespace wz {

class Mesh;
class MeshNode;

// Shared shapes of the loot and gather markers; built once with a current GL context.
struct MarkerMeshes {
  std::shared_ptr<Mesh> rune, bar, box, ring;
  std::shared_ptr<Mesh> beam, ground_ring, arrow;
  // Gather spots: the unlit body and the glowing part per base kind (herb, ore, wood).
  std::array<std::shared_ptr<Mesh>, 3> body, glow;
  std::shared_ptr<Mesh> mote;
  static std::shared_ptr<MarkerMeshes> make();
  // The fitted miniature of a model key (LootModels::model_key), built on first use; null for
  // a key without a shape.
  std::shared_ptr<Mesh> item(const std::string& key) const;

 private:
  mutable std::map<std::string, std::shared_ptr<Mesh>, std::less<>> items_;
};

class LootMarker : public Node {
 public:
  static constexpr float BODY_SCALE = 1.4f;
  static constexpr float SPIN = 0.9f;  // radians per second
  static constexpr float DROP_FROM = 1.6f, REST = 0.25f, BOUNCE = 0.45f;
  static constexpr float FALL_TIME = 0.35f, BOUNCE_TIME = 0.12f;
  static constexpr std::array<float, 5> BEAM_HEIGHT = {0.0f, 0.0f, 6.0f, 8.0f, 12.0f};
  static constexpr float BEAM_DELAY = 0.35f, BEAM_GROW = 0.5f;
  static constexpr float ARROW_HEIGHT = 1.5f;

  explicit LootMarker(std::shared_ptr<const MarkerMeshes> meshes);

  // Builds the marker for an item; the caller places the node on the ground.
  void setup(const json& item_record);
  // The arrow of an item that would improve the hero (added once).
  void mark_upgrade();
  bool upgrade_marked() const { return arrow_ != nullptr; }

  // Runes always; gear when the filter is off or from rarity 2 on.
  static bool shown(const json& item, bool rare_only);
  // Gear of rarity 2 or more has a beam.
  static bool beams(const json& item);
  // The item's rarity, -1 for a rune.
  static int rarity_of(const json& item);
  // Height of the shape above the ground `age` seconds after it appeared: a fall, one bounce.
  static float body_height(float age);

  json item;
  Node* body() const { return body_; }
  MeshNode* beam() const { return beam_; }
  void update(double dt) override;

 private:
  std::shared_ptr<const MarkerMeshes> meshes_;
  Node* body_ = nullptr;
  MeshNode* beam_ = nullptr;
  MeshNode* arrow_ = nullptr;
  MaterialPtr beam_material_;
  float age_ = 0.0f;
  float spin_ = 0.0f;
};

}  // namespace wz
