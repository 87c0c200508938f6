#pragma once
// A one-line text entry: a length limit in characters, hidden characters for passwords, a
// placeholder, read-only mode, selection, clipboard, and the input method's composed text shown
// at the caret until committed. Typed text is filtered (no control characters, valid UTF-8).
#include <functional>
#include <string>

#include "engine/ui_widget.h"

namespace wz::ui {

class TextField : public Widget {
 public:
  static constexpr const char* SECRET_CHAR = "\u2022";

  explicit TextField(std::string name = "");

  // Replaces the text (cut to max_length); fires nothing.
  void set_text(std::string_view text);
  const std::string& text() const { return text_; }
  std::string placeholder;
  size_t max_length = 0;  // characters; 0 = no limit
  bool secret = false;
  bool editable = true;
  float font_size = 0;  // 0: the theme's

  std::function<void(const std::string&)> on_changed;
  std::function<void(const std::string&)> on_submitted;

  // Byte offsets into text(); equal when nothing is selected.
  size_t caret() const { return caret_; }
  size_t selection_anchor() const { return anchor_; }
  void set_caret(size_t byte_offset, bool keep_selection = false);
  void select_all();
  std::string selected_text() const;
  // Inserts at the caret as typing would (replacing a selection); false when nothing fit.
  bool insert(std::string_view text);
  const std::string& composition() const { return composition_; }

  glm::vec2 content_min_size() const override;
  bool on_pointer(const PointerEvent& e) override;
  bool on_key(const KeyEvent& e) override;
  bool on_text(std::string_view text) override;
  bool on_composition(std::string_view text, int cursor) override;
  void on_focus_changed(bool focused) override;
  void update(float dt) override;
  void draw(Canvas& canvas, const Theme& theme) override;
  bool wants_text_input() const override { return editable && !disabled(); }
  bool keeps_drag() const override { return true; }
  Rect text_input_area() const override;

 private:
  float text_px() const;
  std::string display_prefix(size_t byte_offset) const;
  float x_of(size_t byte_offset) const;
  size_t offset_at(float x) const;
  void erase_selection();
  void changed();
  std::string text_, composition_;
  size_t caret_ = 0, anchor_ = 0;
  int comp_cursor_ = 0;
  float scroll_x_ = 0, blink_ = 0;
  bool selecting_ = false;
};

}  // namespace wz::ui
