#pragma once
// The miniatures of items lying on the ground. Weapons are the meshes the heroes hold (the figure
// models' and the weapon files', plain or ornate), so hand and ground show one weapon; without
// those models, and for everything else, they are built from primitives per item base: a sword
// with guard and pommel, an axe, a flanged mace, a staff with its crystal, a wand, an orb on its
// claw, a crossbow, a hunting bow and a longbow, chest pieces by class (plate torso, robe, vest),
// helm, hat and circlet, pauldrons, cuffs, belt, knee guards, boots, rings, amulet, talisman and
// the faceted rune. Weapons of rarity 3 and more get their ornate form (wider guard, gems,
// flared heads). Vertex colours are grey levels only (grip darker than blade), so the one
// rarity-coloured material of a drop still shows the parts apart.
#include <array>
#include <string_view>

#include "core/record.h"
#include "engine/mesh.h"

namespace wz {

class LootModels {
 public:
  // Longest extent of a fitted miniature per slot.
  struct DropSize {
    std::string_view slot;
    float size;
  };
  static constexpr std::array<DropSize, 9> DROP_SIZE = {{{"weapon", 1.0f},
                                                         {"armor", 0.7f},
                                                         {"head", 0.5f},
                                                         {"shoulders", 0.5f},
                                                         {"waist", 0.55f},
                                                         {"feet", 0.45f},
                                                         {"hands", 0.42f},
                                                         {"legs", 0.42f},
                                                         {"trinket", 0.42f}}};
  static constexpr int ORNATE_FROM = 3;
  static constexpr float CHEST_LEAN = 1.0f;       // radians back
  static constexpr float UPRIGHT_TILT = 1.2217f;  // 70 degrees about the forward axis
  static constexpr float FORWARD_TILT = 0.349f;   // 20 degrees

  static float drop_size(std::string_view slot);

  // The item's shape as built (not fitted); empty for a base it has no shape for.
  static MeshData shape(std::string_view base, bool ornate);
  // Which model a drop of this item shows: the base key, "+" for the ornate form, or "" for the
  // plain shapes (runes and unknown bases).
  static std::string model_key(const json& item);
  // The shape of a model key scaled so its longest side is the slot's drop size, centred on the
  // origin, chest pieces leaning back and long weapons tilted so they read from above.
  static MeshData fitted(std::string_view key);
};

}  // namespace wz
