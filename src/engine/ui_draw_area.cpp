/*
 * Forwards its update and draw calls to two optional callbacks, doing nothing when one is unset.
 */
#include "engine/ui_draw_area.h"

namespace wz::ui {

DrawArea::DrawArea(std::string name) : Widget(std::move(name)) {
  mouse_filter = MouseFilter::Ignore;
}

void DrawArea::update(float dt) {
  if (on_update) on_update(dt);
}

void DrawArea::draw(Canvas& canvas, const Theme&) {
  if (on_draw) on_draw(canvas, size());
}

}  // namespace wz::ui
