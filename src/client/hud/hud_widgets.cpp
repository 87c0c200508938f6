/*
 * Paints the HUD's small ornaments from plain canvas shapes and keeps no state between calls. For
 * a monster, mob_icon turns the type into a key and icon turns that key into shapes; the class
 * icons go through the same key lookup. Icon shapes are laid out in units around a centre and
 * scaled as a whole, while the ring, the bar's frame and the text outlines have fixed pixel
 * widths. Later shapes cover earlier ones, so the order of the drawing calls is part of each
 * picture.
 */
#include "client/hud/hud_widgets.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "client/rules_color.h"
#include "engine/canvas.h"
#include "rules/game_data.h"

namespace wz {

namespace {

constexpr Color BLACK_60{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color STEEL{0.82f, 0.85f, 0.9f};
constexpr Color BONE{0.92f, 0.89f, 0.8f};
constexpr Color HOLLOW{0.1f, 0.08f, 0.07f};

// Points of an icon outline in units of 34 px around the centre.
std::vector<glm::vec2> shape(glm::vec2 c, float s, std::initializer_list<glm::vec2> pts) {
  std::vector<glm::vec2> out;
  out.reserve(pts.size());
  for (glm::vec2 p : pts) out.push_back(c + p * s);
  return out;
}

// With y growing downwards a positive angle turns clockwise on the screen: the sword's tip (0,
// -26) turned by 0.7 lands at about (16.7, -19.9), up and to the right.
glm::vec2 rotate(glm::vec2 p, float a) {
  const float cs = std::cos(a), sn = std::sin(a);
  return {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
}

void sword(Canvas& ci, glm::vec2 c, float s, float angle) {
  // A point is turned around the icon's centre before it is scaled and moved, so two swords with
  // opposite angles cross there.
  auto at = [&](float x, float y) { return c + rotate({x, y}, angle) * s; };
  ci.fill_polygon({at(-3, 8), at(-3, -20), at(0, -26), at(3, -20), at(3, 8)}, STEEL);
  ci.line(at(-9, 8), at(9, 8), 4.0f * s, HudWidgets::GOLD);
  ci.line(at(0, 8), at(0, 18), 3.5f * s, Color(0.45f, 0.3f, 0.18f));
  ci.fill_circle(at(0, 20), 3.2f * s, HudWidgets::GOLD);
}

void skull(Canvas& ci, glm::vec2 c, float s) {
  ci.fill_circle(c + glm::vec2(0, -4) * s, 16.0f * s, BONE);
  ci.fill_rounded_rect(Rect(c.x - 9 * s, c.y + 4 * s, 18 * s, 12 * s), 3 * s, BONE);
  // The eyes, nose and tooth gaps are dark shapes laid over the bone, so they have to follow the
  // two bone shapes above.
  ci.fill_circle(c + glm::vec2(-6.5f, -3) * s, 4.8f * s, HOLLOW);
  ci.fill_circle(c + glm::vec2(6.5f, -3) * s, 4.8f * s, HOLLOW);
  ci.fill_polygon(shape(c, s, {{0, 3}, {-3, 8}, {3, 8}}), HOLLOW);
  for (float x : {-4.5f, 0.0f, 4.5f})
    ci.line(c + glm::vec2(x, 11) * s, c + glm::vec2(x, 16) * s, 1.6f * s, HOLLOW);
}

}  // namespace

void HudWidgets::gold_ring(Canvas& ci, glm::vec2 c, float r) {
  ci.stroke_circle(c, r + 3.0f, 2.0f, BLACK_60);
  ci.stroke_circle(c, r, 3.0f, GOLD);
  // The inner radius is r - 3.5 in pixels, so r has to be larger than 3.5 for this ring to exist.
  ci.stroke_circle(c, r - 3.5f, 1.5f, GOLD.darkened(0.45f));
}

void HudWidgets::text_centered(Canvas& ci, glm::vec2 pos, std::string_view text, float size,
                               Color color) {
  TextStyle st;
  st.size = size;
  st.color = color;
  st.outline = 4.0f;
  st.outline_color = Color(0.0f, 0.0f, 0.0f, 0.85f);
  st.align = TextAlign::Center;
  // Text is placed by its baseline, so it is lowered to bring the letters' middle near pos.y: at
  // size 20 the baseline lies 7 px below.
  ci.text({pos.x, pos.y + 0.35f * size}, text, st);
}

bool HudWidgets::icon(Canvas& ci, glm::vec2 c, float r, std::string_view key) {
  // At r = 34 one unit is one pixel; at r = 17 the scale is 0.5, and the crystal's tip at -26 lies
  // 13 px above the centre.
  const float s = r / 34.0f;
  if (key == "warrior") {
    sword(ci, c, s, 0.7f);
    sword(ci, c, s, -0.7f);
  } else if (key == "mage") {
    ci.line(c + glm::vec2(-10, 24) * s, c + glm::vec2(6, -8) * s, 4.0f * s,
            Color(0.5f, 0.34f, 0.2f));
    ci.stroke_circle(c + glm::vec2(8, -12) * s, 8.5f * s, 2.5f * s, GOLD);
    ci.fill_circle(c + glm::vec2(8, -12) * s, 6.5f * s, Color(0.35f, 0.6f, 1.0f));
    ci.fill_circle(c + glm::vec2(6, -14) * s, 2.2f * s, Color(0.8f, 0.9f, 1.0f));
    // Each sparkle is a star around its own centre q, with points 5 units out and notches at 1.3
    // between them.
    for (glm::vec2 p : {glm::vec2(-12, -14), glm::vec2(20, 6)}) {
      const glm::vec2 q = c + p * s;
      ci.fill_polygon(shape(q, s,
                            {{0, -5},
                             {1.3f, -1.3f},
                             {5, 0},
                             {1.3f, 1.3f},
                             {0, 5},
                             {-1.3f, 1.3f},
                             {-5, 0},
                             {-1.3f, -1.3f}}),
                      Color(0.85f, 0.92f, 1.0f));
    }
  } else if (key == "ranger") {
    std::vector<glm::vec2> limb;
    for (int i = 0; i <= 12; ++i) {
      const float a = -1.1f + 2.2f * float(i) / 12.0f;
      // The arc runs from -1.1 to 1.1 radians. Its middle lies at x = -4 and its ends at about
      // (-16, ±19.6), which is why both halves of the string below meet at x = -16 and form a
      // nearly straight line.
      limb.push_back(c + glm::vec2(-12.0f + 22.0f * std::cos(a) - 14.0f, 22.0f * std::sin(a)) * s);
    }
    ci.polyline(limb, 4.0f * s, Color(0.55f, 0.37f, 0.2f));
    ci.line(limb.front(), c + glm::vec2(-16, 0) * s, 1.2f * s, BONE);
    ci.line(limb.back(), c + glm::vec2(-16, 0) * s, 1.2f * s, BONE);
    ci.line(c + glm::vec2(-16, 0) * s, c + glm::vec2(18, 0) * s, 2.4f * s, STEEL);
    ci.fill_polygon(shape(c, s, {{24, 0}, {16, -5}, {16, 5}}), GOLD);
    ci.fill_polygon(shape(c, s, {{-16, 0}, {-22, -6}, {-18, 0}, {-22, 6}}),
                    Color(0.85f, 0.2f, 0.15f));
  } else if (key == "beast") {
    const Color paw(0.85f, 0.7f, 0.5f);
    ci.fill_circle(c + glm::vec2(0, 8) * s, 11.0f * s, paw);
    for (glm::vec2 p :
         {glm::vec2(-14, -6), glm::vec2(-5, -15), glm::vec2(5, -15), glm::vec2(14, -6)})
      ci.fill_circle(c + p * s, 5.5f * s, paw);
  } else if (key == "undead") {
    skull(ci, c, s);
  } else if (key == "boss") {
    // Moved down by 4 and shrunk to 0.9, the skull has its top at 4 - 20 * 0.9 = -14, just where
    // the crown's base lies. Changing either number calls for moving the crown too.
    skull(ci, c + glm::vec2(0, 4) * s, s * 0.9f);
    const Color horn(0.75f, 0.68f, 0.55f);
    ci.fill_polygon(shape(c, s, {{-12, -6}, {-26, -20}, {-16, -2}}), horn);
    ci.fill_polygon(shape(c, s, {{12, -6}, {26, -20}, {16, -2}}), horn);
    ci.fill_polygon(
        shape(c, s, {{-11, -14}, {-11, -26}, {-5, -19}, {0, -28}, {5, -19}, {11, -26}, {11, -14}}),
        GOLD);
  } else if (key == "crystal") {
    ci.fill_polygon(shape(c, s, {{0, -26}, {12, -8}, {7, 22}, {-7, 22}, {-12, -8}}),
                    Color(0.65f, 0.85f, 1.0f));
    // The lighter facet shares the left outline but turns inward at (4, -8), leaving a darker
    // strip along the right side.
    ci.fill_polygon(shape(c, s, {{0, -26}, {4, -8}, {0, 22}, {-7, 22}, {-12, -8}}),
                    Color(0.8f, 0.93f, 1.0f));
  } else {
    return false;
  }
  return true;
}

std::string HudWidgets::mob_icon(std::string_view type) {
  const GameData::MobType* m = GameData::find_mob(type);
  // The boss flag is tested before the body, so a boss with a beast's body still gets the crowned
  // skull. The four possible results are all keys that icon knows.
  if (m && m->boss) return "boss";
  if (m && m->body == GameData::MobBody::beast) return "beast";
  if (m && m->body == GameData::MobBody::crystal) return "crystal";
  return "undead";
}

void HudWidgets::bar(Canvas& ci, const Rect& r, float frac, Color color, std::string_view label) {
  ci.fill_rect(r.grown(2.0f), Color(0.0f, 0.0f, 0.0f, 0.75f));
  ci.fill_rect(r, Color(0.04f, 0.03f, 0.02f, 0.95f));
  // Out-of-range values are clamped before they become a width: 1.7 fills the bar and -0.2 leaves
  // it empty.
  const float f = std::clamp(frac, 0.0f, 1.0f);
  if (f > 0.0f) {
    const Rect fill(r.x, r.y, r.w * f, r.h);
    ci.fill_rect(fill, color);
    // A lighter strip over the top 40 percent gives the fill its shine; on a bar 20 px high it is
    // 8 px.
    ci.fill_rect(Rect(fill.x, fill.y, fill.w, fill.h * 0.4f), color.lightened(0.25f));
  }
  ci.stroke_rounded_rect(r.grown(2.5f), 0.0f, 1.5f, GOLD.darkened(0.2f));
  // The diamonds sit on both ends and reach 4 px beyond the bar, so they are drawn after the fill
  // and the frame.
  for (float x : {r.x, r.right()}) {
    const glm::vec2 m(x, r.y + r.h * 0.5f);
    ci.fill_polygon(
        {m + glm::vec2(0, -4), m + glm::vec2(4, 0), m + glm::vec2(0, 4), m + glm::vec2(-4, 0)},
        GOLD);
  }
  if (r.h >= 14.0f && !label.empty()) {
    TextStyle st;
    st.size = 12.0f;
    st.color = colors::WHITE;
    st.outline = 3.0f;
    st.outline_color = Color(0.0f, 0.0f, 0.0f, 0.8f);
    st.align = TextAlign::Center;
    // The 4.2 px are 0.35 of the 12 px font size, the same baseline rule as in text_centered.
    ci.text({r.x + r.w * 0.5f, r.y + r.h * 0.5f + 4.2f}, label, st);
  }
}

Color HudWidgets::class_color(std::string_view cls) {
  const GameData::HeroClass* c = GameData::find_class(cls);
  // If the table has no warrior either, the colour is gold, so the caller gets a usable colour in
  // any case.
  if (!c) c = GameData::find_class("warrior");
  return c ? rules_color(c->color) : GOLD;
}

}  // namespace wz
