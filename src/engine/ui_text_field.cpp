/*
 * Edits one line of UTF-8 held in text_, with caret_ and anchor_ as byte offsets that enclose the
 * selection. Typed and pasted text both pass through insert(), which filters it, applies the
 * length limit, replaces the selection and reports through changed(). Text still being composed
 * stays apart in composition_ and is only drawn, until on_text() delivers the committed
 * characters. Positions are found by measuring the text as displayed, so x_of(), offset_at() and
 * draw() agree for hidden text too. draw() also updates scroll_x_, which the pointer handling
 * uses.
 */
#include "engine/ui_text_field.h"

#include <SDL.h>

#include <algorithm>

#include "engine/canvas.h"
#include "engine/ui.h"
#include "engine/utf8.h"

namespace wz::ui {

TextField::TextField(std::string name) : Widget(std::move(name)) {
  mouse_filter = MouseFilter::Stop;
  focusable = true;
}

// Drops control characters and the Unicode line and paragraph separators, so the text stays on one
// line: "a", newline, "b" becomes "ab". Sanitizing comes first so that the loop decodes valid
// UTF-8.
static std::string clean_input(std::string_view in) {
  std::string s = utf8::sanitize(in);
  std::string out;
  for (size_t pos = 0; pos < s.size();) {
    uint32_t cp = utf8::next(s, pos);
    if (cp < 0x20 || cp == 0x7f || (cp >= 0x80 && cp < 0xa0) || cp == 0x2028 || cp == 0x2029)
      continue;
    utf8::append(out, cp);
  }
  return out;
}

void TextField::set_text(std::string_view text) {
  std::string clean = clean_input(text);
  // The limit counts characters, while size() and the caret count bytes.
  if (max_length > 0) clean = std::string(utf8::prefix(clean, max_length));
  text_ = std::move(clean);
  caret_ = anchor_ = text_.size();
  composition_.clear();
}

float TextField::text_px() const {
  if (font_size > 0) return font_size;
  Ui* u = ui();
  return u ? u->theme().font_size : 16.0f;
}

// The offset is limited to the text but not moved to a character boundary, so callers must pass
// one. Resetting blink_ makes the caret visible at once after a move.
void TextField::set_caret(size_t off, bool keep_selection) {
  caret_ = std::min(off, text_.size());
  if (!keep_selection) anchor_ = caret_;
  blink_ = 0;
}

void TextField::select_all() {
  anchor_ = 0;
  caret_ = text_.size();
}

std::string TextField::selected_text() const {
  // The caret may lie on either side of the anchor, depending on the direction of selection.
  size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
  return text_.substr(a, b - a);
}

// Without a selection this erases nothing and leaves the caret in place, so insert() can call it
// unconditionally. It reports nothing; the caller follows up with changed().
void TextField::erase_selection() {
  size_t a = std::min(caret_, anchor_), b = std::max(caret_, anchor_);
  text_.erase(a, b - a);
  caret_ = anchor_ = a;
}

void TextField::changed() {
  blink_ = 0;
  if (on_changed) {
    auto fn = on_changed;
    fn(text_);
  }
}

// Does not look at editable or disabled(); on_text() and the paste key check before calling.
bool TextField::insert(std::string_view raw) {
  std::string in = clean_input(raw);
  if (in.empty()) return false;
  bool had_selection = caret_ != anchor_;
  if (max_length > 0) {
    // Selected characters are about to go, so they count as room: a limit of 10 with 9 characters,
    // 3 of them selected, leaves 4. Comparing before subtracting keeps the unsigned result from
    // wrapping when the text is already over the limit.
    size_t sel = utf8::length(selected_text());
    size_t room =
        max_length + sel > utf8::length(text_) ? max_length + sel - utf8::length(text_) : 0;
    in = std::string(utf8::prefix(in, room));
    if (in.empty() && !had_selection) return false;
  }
  erase_selection();
  text_.insert(caret_, in);
  caret_ = anchor_ = caret_ + in.size();
  changed();
  return true;
}

glm::vec2 TextField::content_min_size() const {
  Ui* u = ui();
  if (!u) return {0, 0};
  const StyleBox& s = u->theme().field;
  return {60, std::max(u->theme().field_min_height, u->line_height(text_px()) + s.margin_v())};
}

// Hidden text gets one SECRET_CHAR per character, so the result can differ in bytes from the
// prefix it stands for: "abc" becomes 9 bytes. Never use an offset into text_ on the returned
// string.
std::string TextField::display_prefix(size_t off) const {
  std::string_view head = std::string_view(text_).substr(0, std::min(off, text_.size()));
  if (!secret) return std::string(head);
  std::string out;
  for (size_t i = utf8::length(head); i > 0; --i) out += SECRET_CHAR;
  return out;
}

float TextField::x_of(size_t off) const {
  Ui* u = ui();
  return u ? u->text_size(display_prefix(off), text_px()).x : 0.0f;
}

// Tries each character boundary and takes the nearest. With boundaries at 0, 8 and 16, x = 13
// gives the one at 16; on a tie the earlier one stays.
size_t TextField::offset_at(float x) const {
  size_t best = 0;
  float best_d = std::abs(x);
  for (size_t pos = 0; pos < text_.size();) {
    utf8::next(text_, pos);
    float d = std::abs(x_of(pos) - x);
    if (d < best_d) best_d = d, best = pos;
  }
  return best;
}

Rect TextField::text_input_area() const {
  Ui* u = ui();
  if (!u) return Rect({0, 0}, size());
  return u->theme().field.content(Rect({0, 0}, size()));
}

bool TextField::on_pointer(const PointerEvent& e) {
  using T = PointerEvent::Type;
  Ui* u = ui();
  if (!u || disabled()) return e.type == T::Press;
  float left = u->theme().field.margin_l;
  switch (e.type) {
    case T::Press:
      grab_focus();
      selecting_ = true;
      // Adding scroll_x_ turns a position in the widget into one in the whole text. A press also
      // moves the anchor, while a move keeps it and so extends the selection.
      set_caret(offset_at(e.pos.x - left + scroll_x_));
      return true;
    case T::Move:
      if (!selecting_) return false;
      set_caret(offset_at(e.pos.x - left + scroll_x_), true);
      return true;
    case T::Release:
    case T::Cancel:
      selecting_ = false;
      return true;
    default:
      return false;
  }
}

bool TextField::on_key(const KeyEvent& e) {
  if (disabled()) return false;
  int sc = e.scancode;
  // Leave navigation and cancel to the Ui, and the page keys (one line has no pages) to
  // whatever scrolls beside the field.
  if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_TAB || sc == SDL_SCANCODE_UP ||
      sc == SDL_SCANCODE_DOWN || sc == SDL_SCANCODE_PAGEUP || sc == SDL_SCANCODE_PAGEDOWN)
    return false;
  // Releases are claimed too, though only presses act.
  if (!e.down) return true;
  bool shift = e.mods & KMOD_SHIFT, ctrl = e.mods & (KMOD_CTRL | KMOD_GUI);
  switch (sc) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      if (on_submitted && !e.repeat) {
        // Copies both the handler and the text, as the handler may well call set_text() or replace
        // on_submitted during the call. Key repeat is ignored, so holding Enter submits once.
        auto fn = on_submitted;
        std::string text = text_;
        fn(text);
      }
      return true;
    case SDL_SCANCODE_LEFT:
      // Without Shift, an arrow key first collapses a selection to its edge on that side instead
      // of moving by a character.
      if (!shift && caret_ != anchor_)
        set_caret(std::min(caret_, anchor_));
      else
        set_caret(utf8::previous(text_, caret_), shift);
      return true;
    case SDL_SCANCODE_RIGHT:
      if (!shift && caret_ != anchor_) {
        set_caret(std::max(caret_, anchor_));
      } else {
        size_t p = caret_;
        if (p < text_.size()) utf8::next(text_, p);
        set_caret(p, shift);
      }
      return true;
    case SDL_SCANCODE_HOME:
      set_caret(0, shift);
      return true;
    case SDL_SCANCODE_END:
      set_caret(text_.size(), shift);
      return true;
    case SDL_SCANCODE_BACKSPACE:
      if (!editable) return true;
      if (caret_ != anchor_)
        erase_selection();
      else if (caret_ > 0) {
        // Steps back a whole character, which may be several bytes; erasing a single byte could
        // leave invalid UTF-8.
        size_t p = utf8::previous(text_, caret_);
        text_.erase(p, caret_ - p);
        caret_ = anchor_ = p;
      } else {
        // Nothing was removed, so changed() must not run.
        return true;
      }
      changed();
      return true;
    case SDL_SCANCODE_DELETE:
      if (!editable) return true;
      if (caret_ != anchor_)
        erase_selection();
      else if (caret_ < text_.size()) {
        size_t p = caret_;
        utf8::next(text_, p);
        // The caret stays, since the removed bytes lie after it.
        text_.erase(caret_, p - caret_);
      } else {
        return true;
      }
      changed();
      return true;
    default:
      break;
  }
  if (ctrl) {
    // SDL's clipboard needs the video subsystem, so without it the keys are claimed but the
    // clipboard is left alone.
    bool video = SDL_WasInit(SDL_INIT_VIDEO);
    switch (e.keycode) {
      case SDLK_a:
        select_all();
        return true;
      case SDLK_c:
      case SDLK_x:
        // A hidden password never goes to the clipboard.
        if (!secret && caret_ != anchor_ && video) SDL_SetClipboardText(selected_text().c_str());
        // Cutting needs an editable field, but a read-only one still copies. Hidden text is not
        // erased either, as it was not copied.
        if (e.keycode == SDLK_x && editable && !secret && caret_ != anchor_) {
          erase_selection();
          changed();
        }
        return true;
      case SDLK_v:
        if (editable && video && SDL_HasClipboardText()) {
          char* clip = SDL_GetClipboardText();
          if (clip) {
            insert(clip);
            // SDL allocates the returned string and leaves it to the caller to free.
            SDL_free(clip);
          }
        }
        return true;
      default:
        break;
    }
  }
  return true;  // typed characters arrive as text events
}

bool TextField::on_text(std::string_view text) {
  // Committed text takes the place of the composed text; keeping both would show it twice.
  composition_.clear();
  if (editable && !disabled()) insert(text);
  return true;
}

bool TextField::on_composition(std::string_view text, int cursor) {
  // Kept out of text_, so composing neither fires on_changed nor counts towards max_length.
  composition_ = clean_input(text);
  comp_cursor_ = cursor;
  return true;
}

void TextField::on_focus_changed(bool focused) {
  blink_ = 0;
  if (!focused) {
    composition_.clear();
    selecting_ = false;
    // Collapses the selection at the caret, so none is left when focus returns.
    anchor_ = caret_;
  }
}

void TextField::update(float dt) {
  // Wraps at 1; draw() shows the caret during the first 0.55 of each cycle.
  blink_ = std::fmod(blink_ + dt, 1.0f);
}

void TextField::draw(Canvas& canvas, const Theme& t) {
  Ui* u = ui();
  if (!u) return;
  // Read-only wins over focus, so such a field does not take on the focused look.
  const StyleBox& s = !editable ? t.field_read_only : has_focus() ? t.field_focus : t.field;
  Rect r({0, 0}, size());
  s.draw(canvas, r);
  Rect c = s.content(r);
  float px = text_px();
  float line = u->line_height(px);
  float baseline = c.y + (c.h - line) * 0.5f + u->ascent(px);

  std::string shown = display_prefix(text_.size());
  float caret_x = x_of(caret_);
  float comp_w = composition_.empty() ? 0 : u->text_size(composition_, px).x;
  // Keep the caret (and what is being composed) in view.
  if (caret_x + comp_w - scroll_x_ > c.w - 2) scroll_x_ = caret_x + comp_w - c.w + 2;
  // Comes after the right-edge check so that the caret's own position wins when the composed text
  // is wider than the field.
  if (caret_x - scroll_x_ < 0) scroll_x_ = caret_x;
  float full = u->text_size(shown, px).x;
  // Pulls the view back after text was deleted, so no needless gap stays at the right. Text 120
  // wide in a content width of 100 scrolls by at most 22, the last 2 being room for the caret.
  scroll_x_ = std::clamp(scroll_x_, 0.0f, std::max(0.0f, full + comp_w - c.w + 2));

  // The extra pixel leaves room for the caret at offset 0, which starts slightly left of the
  // content area.
  canvas.push_clip(c.grown(1));
  TextStyle st;
  st.size = px;
  st.color = disabled() ? t.text_disabled : t.text;
  float x0 = c.x - scroll_x_;
  if (text_.empty() && composition_.empty()) {
    if (!placeholder.empty()) {
      TextStyle ph = st;
      ph.color = t.text_dim;
      ph.max_width = c.w;
      canvas.text({c.x, baseline}, placeholder, ph);
    }
  } else {
    if (has_focus() && caret_ != anchor_) {
      float a = x_of(std::min(caret_, anchor_)), b = x_of(std::max(caret_, anchor_));
      // Filled before the text is drawn, so it lies behind the characters.
      canvas.fill_rect(Rect(x0 + a, c.y + (c.h - line) * 0.5f, b - a, line), t.selection);
    }
    std::string before = display_prefix(caret_);
    canvas.text({x0, baseline}, before, st);
    float after_x = x0 + caret_x;
    if (!composition_.empty()) {
      TextStyle cs = st;
      cs.color = t.gold.lightened(0.3f);
      canvas.text({after_x, baseline}, composition_, cs);
      canvas.fill_rect(Rect(after_x, baseline + 2, comp_w, 1), cs.color);
      after_x += comp_w;
    }
    // Cuts by the size of the displayed prefix, not by caret_, because the two differ for hidden
    // text.
    canvas.text({after_x, baseline}, shown.substr(before.size()), st);
  }
  if (has_focus() && editable && blink_ < 0.55f) {
    float cx = std::floor(x0 + caret_x + comp_w) + 0.5f;
    canvas.fill_rect(Rect(cx - 0.75f, c.y + (c.h - line) * 0.5f + 1, 1.5f, line - 2), t.caret);
  }
  canvas.pop_clip();
}

}  // namespace wz::ui
