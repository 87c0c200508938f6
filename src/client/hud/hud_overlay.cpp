// The overlay under the HUD: name plates with life bars and the selection ring at world points,
// and the floating numbers that rise from figures and fade.
#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <random>

#include <glm/common.hpp>

#include "client/hud/hud.h"
#include "client/hud/minimap.h"
#include "client/hud/party_frames.h"
#include "client/hud/unit_frame.h"
#include "engine/camera.h"
#include "engine/canvas.h"
#include "engine/ui.h"
#include "engine/ui_panel.h"
#include "engine/ui_rich_text.h"

namespace wz {

namespace {

constexpr Color RING_COLOR{1.0f, 0.9f, 0.3f};
constexpr float PLATE_SIZE = 14.0f;
constexpr float FLOAT_SIZE = 22.0f;
// A plate's box around its point: the name's cap height above the baseline 10 px up, down to
// the bar's bottom.
constexpr float PLATE_TOP = 10.0f + 13.0f, PLATE_BOTTOM = 4.0f;
constexpr float PLATE_GAP = 2.0f;
constexpr int MAX_LIFTS = 6;

struct Box {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

}  // namespace

std::vector<Hud::Plate> Hud::place_plates(const std::vector<OverlayEntry>& entries,
                                          const Camera& camera, glm::vec2 size,
                                          const std::function<float(const std::string&)>& width,
                                          const std::vector<Rect>& covered) {
  std::vector<Plate> plates;
  std::vector<float> dist;
  for (size_t i = 0; i < entries.size(); ++i) {
    const OverlayEntry& e = entries[i];
    if (camera.is_position_behind(e.pos)) continue;
    const float d = glm::distance(camera.position(), e.pos);
    if (d > LABEL_RANGE) continue;
    const glm::vec2 at = camera.world_to_screen(e.pos, size);
    // A point off the screen belongs to a figure out of the picture.
    if (at.x < 0.0f || at.y < 0.0f || at.x > size.x || at.y > size.y) continue;
    plates.push_back({i, at, 0.0f});
    dist.push_back(d);
  }
  // Nearer plates keep their place; a farther one that would cover a nearer one moves up above
  // it, so a camp of monsters shows a readable stack instead of one smudge of letters.
  std::vector<size_t> order(plates.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return dist[a] < dist[b]; });
  std::vector<Box> placed, boxes(plates.size());
  placed.reserve(plates.size());
  for (size_t k : order) {
    Plate& p = plates[k];
    const OverlayEntry& e = entries[p.entry];
    const float half = std::max(e.show_bar ? 31.0f : 0.0f, width(e.name) * 0.5f);
    const float step = PLATE_TOP + PLATE_BOTTOM + PLATE_GAP;
    // Near the screen's edge the plate slides inward instead of being cut.
    p.at.x = std::clamp(p.at.x, std::min(half + 2.0f, size.x * 0.5f),
                        std::max(size.x - half - 2.0f, size.x * 0.5f));
    Box box{p.at.x - half, p.at.y - PLATE_TOP, p.at.x + half, p.at.y + PLATE_BOTTOM};
    for (int n = 0; n < MAX_LIFTS; ++n) {
      const bool hit =
          std::any_of(placed.begin(), placed.end(), [&](const Box& b) { return b.overlaps(box); });
      if (!hit) break;
      p.lift += step;
      box.y0 -= step;
      box.y1 -= step;
    }
    placed.push_back(box);
    boxes[k] = box;
  }
  if (!covered.empty()) {
    std::vector<Plate> kept;
    kept.reserve(plates.size());
    for (size_t k = 0; k < plates.size(); ++k) {
      const Box& b = boxes[k];
      const bool under = std::any_of(covered.begin(), covered.end(), [&](const Rect& r) {
        return b.x0 < r.right() && r.x < b.x1 && b.y0 < r.bottom() && r.y < b.y1;
      });
      if (!under) kept.push_back(plates[k]);
    }
    plates = std::move(kept);
  }
  return plates;
}

std::vector<Rect> Hud::covered_rects() const {
  std::vector<Rect> out;
  const ui::Widget* solid[] = {player_, target_frame_, minimap_, tracker_};
  for (const ui::Widget* w : solid)
    if (w && w->visible()) out.push_back(w->rect());
  if (!party_->rows().empty()) out.push_back(party_->rect());
  if (!chat_log_->plain_text().empty()) out.push_back(chat_log_->rect());
  return out;
}

void Hud::float_text(const glm::vec3& pos, const std::string& text, const Color& color) {
  static std::minstd_rand rng(20261230u);
  std::uniform_real_distribution<float> spread(-20.0f, 20.0f);
  floats_.push_back({pos, text, color, 0.0f, spread(rng)});
}

void Hud::text_picture(Canvas& canvas, glm::vec2 pos, const std::string& text,
                       const TextStyle& style) {
  // The text is drawn once, around a fixed point of its own canvas, and shown from there.
  constexpr float PIC_W = 1024.0f, PIC_H = 128.0f;
  const float s = canvas.scale();
  std::string key = text;
  key += '\x1f' + std::to_string(style.color.packed()) + '/' + std::to_string(s);
  std::unique_ptr<Canvas>& pic = text_pictures_[key];
  const bool fresh = !pic;
  if (fresh) {
    pic = std::make_unique<Canvas>();
    pic->set_font(canvas.font());
    pic->begin(int(PIC_W), int(PIC_H));
    pic->push_transform({PIC_W * 0.5f, PIC_H * 0.5f}, s);
    pic->text({0.0f, 0.0f}, text, style);
  }
  const Rect src = pic->pixel_bounds();
  const glm::vec2 at = glm::round(canvas.to_target(pos)) - glm::vec2(PIC_W * 0.5f, PIC_H * 0.5f);
  canvas.layer(std::hash<std::string>()(key), Rect(src.pos() + at, src.size()), pic.get(), fresh,
               src);
}

void Hud::draw_overlay(Canvas& canvas, glm::vec2 size) {
  if (!view_.playing()) return;
  const Camera& cam = view_.camera();
  TextStyle style;
  style.size = PLATE_SIZE;
  style.outline = 4.0f;
  style.outline_color = Color(0.0f, 0.0f, 0.0f, 0.85f);
  style.align = TextAlign::Center;
  const std::vector<OverlayEntry> entries = view_.overlay_entries();
  const auto width = [&](const std::string& s) { return canvas.measure_text(s, style).x; };
  const bool pictures = root_->ui() && root_->ui()->pictures();
  if (text_pictures_.size() > MAX_TEXT_PICTURES) text_pictures_.clear();
  const std::vector<Plate> plates = place_plates(entries, cam, size, width, covered_rects());
  // Whole pixels: the names are shown from pictures, and bars on pixel edges are cheap.
  auto point = [](const Plate& p) {
    return glm::vec2(std::round(p.at.x), std::round(p.at.y - p.lift));
  };
  // Bars and rings first, then every name: plates do not overlap, and the names, all from one
  // atlas of pictures, then go out in one draw call.
  for (const Plate& p : plates) {
    const OverlayEntry& e = entries[p.entry];
    const glm::vec2 at = point(p);
    if (e.show_bar) {
      const Rect frame(at.x - 30.0f, at.y - 4.0f, 60.0f, 7.0f);
      canvas.fill_rect(frame.grown(1.0f), Color(0.0f, 0.0f, 0.0f, 0.8f));
      Rect fill = frame;
      fill.w *= std::clamp(e.frac, 0.0f, 1.0f);
      canvas.fill_rect(fill, e.bar_color);
    }
    if (e.selected) canvas.stroke_circle({at.x, at.y - 24.0f - 10.0f}, 6.0f, 3.0f, RING_COLOR);
  }
  for (const Plate& p : plates) {
    const OverlayEntry& e = entries[p.entry];
    const glm::vec2 at = point(p);
    style.color = e.color;
    if (pictures) {
      text_picture(canvas, {at.x, at.y - 10.0f}, e.name, style);
    } else {
      canvas.text({at.x, at.y - 10.0f}, e.name, style);
    }
  }

  TextStyle fs;
  fs.size = FLOAT_SIZE;
  fs.outline = 6.0f;
  fs.align = TextAlign::Center;
  for (const FloatText& f : floats_) {
    const glm::vec3 pos = f.pos + glm::vec3(0.0f, FLOAT_RISE * f.age, 0.0f);
    if (cam.is_position_behind(pos)) continue;
    const float a = float_alpha(f.age);
    if (a <= 0.0f) continue;
    const glm::vec2 p = cam.world_to_screen(pos, size);
    fs.color = f.color.with_alpha(f.color.a * a);
    fs.outline_color = Color(0.0f, 0.0f, 0.0f, a);
    canvas.text({p.x + f.dx, p.y}, f.text, fs);
  }
}

}  // namespace wz
