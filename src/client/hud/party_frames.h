#pragma once
// The party list under the chat: the heading "GRUPPE" and one row per other member in the
// world (class disc with icon and level, name, life bar; grey while dead). 230 x 170; the
// pointer passes through.
#include "core/record.h"
#include "engine/ui_widget.h"

namespace wz {

class PartyFrames : public ui::Widget {
 public:
  static constexpr float WIDTH = 230.0f, HEIGHT = 170.0f;
  static constexpr float ROW_STEP = 38.0f;

  PartyFrames();

  // Rows [name, class key, life, maximum life, level, dead, peer id]; false when nothing
  // changed.
  bool set_rows(const json& rows);
  const json& rows() const { return rows_; }

  glm::vec2 content_min_size() const override { return {WIDTH, HEIGHT}; }
  void draw(Canvas& canvas, const ui::Theme& theme) override;

 private:
  json rows_ = json::array();
};

}  // namespace wz
