#pragma once
// How a hero's equipment looks on its figure, as pure rules: the gear look array the server sends
// (weapon base and rarity, chest rarity, rune bond, the six look slots, a complete set) decoded,
// and turned into a plan of what the figure shows: which weapon mesh (plain or ornate), which
// shield, the armour paint and rim, the slot pieces (cuffs, belt, knee guards, boots) and class
// pieces (pauldrons, crest, halo, circlet) with their sizes and repaints, and the colours of the
// bond ring, set motes and weapon glow. The Avatar builds the scene from the plan.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "core/record.h"
#include "engine/color.h"

namespace wz {

// The gear look array (weapon base, weapon rarity, chest rarity, bond kind, six slot rarities,
// set key); shorter arrays leave the rest empty, and without the slot array every look slot takes
// the chest rarity.
struct GearLook {
  static constexpr int LOOK_SLOTS = 6;  // head, shoulders, hands, waist, legs, feet
  std::string weapon;
  int weapon_rarity = -1;
  int chest = -1;
  std::string bond;
  std::array<int, LOOK_SLOTS> slots{-1, -1, -1, -1, -1, -1};
  bool has_slots = false;
  std::string set;

  static GearLook parse(const json& look);
  // The rarity a look slot shows (by index into the slot order above).
  int slot(int index) const;
  bool operator==(const GearLook&) const = default;
};

class GearStyle {
 public:
  static constexpr int EPIC_WEAPON_FROM = 3;
  static constexpr int SLOT_MODEL_FROM = 3;
  static constexpr int SET_FX_MOTES = 20;
  static constexpr int ARMOR_FROM = 2;
  static constexpr float BOND_SECONDS = 12.0f;  // one turn of the bond ring
  // Camera distances beyond which the worn pieces and the glow and set particles are not drawn.
  static constexpr float PIECES_VIEW = 28.0f;
  static constexpr float EFFECTS_VIEW = 36.0f;
  static constexpr Color FORGE_GLOW{1.0f, 0.72f, 0.28f};
  static constexpr std::array<std::string_view, 5> SHIELDS = {
      "Round_Shield", "Round_Shield", "Badge_Shield", "Rectangle_Shield", "Spike_Shield"};
  static constexpr std::array<std::string_view, 5> ARMOR_PARTS = {"_Body", "_ArmLeft", "_ArmRight",
                                                                  "_LegLeft", "_LegRight"};

  struct ArmorPaint {
    Color tint;
    float metallic, roughness;
    Color rim;  // the rarity colour, the rim strength as alpha
    bool pulse;
  };
  struct Tier {
    float scale;
    bool on_head;
    Color metal, glow;
  };
  // A class piece of shoulders or head, placed in the model's rest space.
  struct Part {
    std::string_view cls, file, bone;
    glm::vec3 pos;
    float scale;
    bool follows_helm;
    bool head;  // follows the head slot (else the shoulders)
  };
  // A slot piece on one bone (two rows for the paired pieces).
  struct SlotPart {
    int slot;  // look slot index
    std::string_view piece, bone;
    glm::vec3 pos;
    bool along_arm;
  };
  struct SlotPaint {
    Color metal, trim;
    float metallic, roughness, trim_glow;
  };

  // What one figure should show for a look.
  struct PlannedSlot {
    const SlotPart* part;
    int rarity;         // 1..4
    bool modelled;      // the piece model (else the primitive piece)
    std::string model;  // the model file's candidates, class file first
    std::string common_model;
  };
  struct PlannedPart {
    const Part* part;
    float scale;
    int tier;  // repaint tier, 0 for the piece's own materials
  };
  struct Plan {
    std::string weapon;  // mesh name; empty: the model's default weapon
    int weapon_tier = 0;
    std::string shield;  // warriors only
    std::optional<ArmorPaint> armor;
    std::vector<PlannedSlot> slots;
    std::vector<PlannedPart> parts;
    std::optional<Color> bond;
    std::optional<Color> set;
  };

  // Weapon mesh of a base, its ornate mesh, and the file of a mesh the models do not carry.
  static std::string_view weapon_mesh(std::string_view base);
  static std::string_view epic_weapon(std::string_view base);
  static std::string_view own_weapon_file(std::string_view mesh);
  // Every weapon mesh name a figure may carry (plain, extra and ornate).
  static std::span<const std::string_view> weapon_meshes();
  static std::string_view shield(int chest_rarity);
  static std::optional<ArmorPaint> armor(int rarity);
  // The repaint of tier 2 or 3; null for others.
  static const Tier* tier(int t);
  static std::span<const Part> parts();
  static std::span<const SlotPart> slot_parts();
  static SlotPaint slot_paint(int rarity);
  static Color rarity_color(int rarity);
  // Rune colour of a bond or glow kind; the set colour of a set key.
  static std::optional<Color> rune_color(std::string_view kind);
  static std::optional<Color> set_color(std::string_view key);
  // Colour of a weapon glow; none for strength 0 or a kind without a colour.
  static std::optional<Color> glow_color(int strength, std::string_view kind);

  static Plan plan(std::string_view cls, const GearLook& look);
};

}  // namespace wz
