#pragma once
// The HUD's self-drawn pieces: the gold ring, centred outlined text, the vector icons of the
// classes and monster kinds, the rule that picks a monster's icon, and the framed bar the unit
// frames use. The widgets that draw with them (UnitFrame, PartyFrames, Minimap) take no input.
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/color.h"
#include "engine/rect.h"

namespace wz {

class Canvas;

struct HudWidgets {
  static constexpr Color GOLD{0.9f, 0.74f, 0.42f};
  static constexpr Color DARK{0.08f, 0.06f, 0.04f, 0.9f};

  // Black at r + 3 (2 px), gold at r (3 px), dark gold at r - 3.5 (1.5 px).
  static void gold_ring(Canvas& ci, glm::vec2 c, float r);
  // Centred on pos.x, baseline at pos.y + 0.35 * size, over a 4 px black outline.
  static void text_centered(Canvas& ci, glm::vec2 pos, std::string_view text, float size,
                            Color color);
  // The icon of a class or monster kind scaled by r / 34; false (nothing drawn) for an unknown
  // key, so the caller draws its emblem letter.
  static bool icon(Canvas& ci, glm::vec2 c, float r, std::string_view key);
  // "boss", else by body: "beast", "crystal", anything else "undead".
  static std::string mob_icon(std::string_view type);
  // A framed bar filled to frac, its label centred when the bar is at least 14 px high.
  static void bar(Canvas& ci, const Rect& r, float frac, Color color, std::string_view label);
  // The colour of a hero class (the warrior's for an unknown key).
  static Color class_color(std::string_view cls);
};

}  // namespace wz
