/*
 * Keeps styled text as paragraphs of spans and turns it into positioned lines on demand. The push
 * and pop calls maintain a style stack that add_text() copies into each new span, so later changes
 * to the stack do not restyle old text. layout_lines() wraps the spans and caches the result, and
 * measuring, scrolling and drawing all read that cache. Cached pieces point into the spans, so
 * every change to the paragraphs must set dirty_ before the lines are read again.
 */
#include "engine/ui_rich_text.h"

#include <algorithm>

#include "engine/canvas.h"
#include "engine/ui.h"
#include "engine/utf8.h"

namespace wz::ui {

RichText::RichText(std::string name) : Widget(std::move(name)) {
  mouse_filter = MouseFilter::Ignore;
  clear();
}

// The style stack survives, so the fresh paragraph takes the innermost alignment still pushed. One
// paragraph always remains, which the calls to paragraphs_.back() elsewhere rely on.
void RichText::clear() {
  paragraphs_.assign(1, Paragraph{});
  for (const StyleEntry& e : stack_)
    if (e.kind == StyleEntry::Alignment) paragraphs_.back().align = e.align;
  dirty_ = true;
}

// Walks from the oldest entry to the newest, so the innermost colour and size win, while bold
// holds as long as any bold entry is on the stack.
RichText::Span RichText::current_span() const {
  Span s;
  for (const StyleEntry& e : stack_) {
    if (e.kind == StyleEntry::Colour) s.color = e.color;
    if (e.kind == StyleEntry::Bold) s.bold = true;
    if (e.kind == StyleEntry::Size) s.size = e.size;
  }
  return s;
}

void RichText::add_text(std::string_view text) {
  std::string clean = utf8::sanitize(text);
  // A view into `clean`, which must therefore stay alive and unchanged throughout the loop.
  std::string_view rest = clean;
  while (true) {
    size_t nl = rest.find('\n');
    std::string_view part = rest.substr(0, nl);
    // Drops the carriage return of a CRLF pair, so "a\r\nb" gives the paragraphs "a" and "b".
    if (!part.empty() && part.back() == '\r') part.remove_suffix(1);
    if (!part.empty()) {
      Span s = current_span();
      s.text.assign(part);
      // Control characters other than the newline would draw as boxes.
      std::replace_if(
          s.text.begin(), s.text.end(), [](char c) { return c == '\t'; }, ' ');
      s.text.erase(std::remove_if(s.text.begin(), s.text.end(),
                                  [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
                   s.text.end());
      paragraphs_.back().spans.push_back(std::move(s));
    }
    if (nl == std::string_view::npos) break;
    newline();
    rest = rest.substr(nl + 1);
  }
  trim();
  dirty_ = true;
}

void RichText::newline() {
  TextAlign a = paragraphs_.back().align;
  paragraphs_.push_back(Paragraph{a, {}});
  trim();
  dirty_ = true;
}

// Drops the oldest paragraphs; a limit of 0 keeps them all. This invalidates the span pointers in
// the cached lines, so callers set dirty_ afterwards.
void RichText::trim() {
  if (max_paragraphs > 0 && paragraphs_.size() > max_paragraphs)
    paragraphs_.erase(paragraphs_.begin(), paragraphs_.end() - long(max_paragraphs));
}

void RichText::push_color(Color c) {
  stack_.push_back({StyleEntry::Colour, c, 0, {}});
}
void RichText::push_bold() {
  stack_.push_back({StyleEntry::Bold, {}, 0, {}});
}
void RichText::push_size(float size) {
  stack_.push_back({StyleEntry::Size, {}, size, {}});
}

void RichText::push_align(TextAlign a) {
  stack_.push_back({StyleEntry::Alignment, {}, 0, a});
  // Alignment belongs to a whole paragraph, so text already present forces a new one; an empty
  // paragraph is simply realigned.
  if (paragraphs_.back().spans.empty())
    paragraphs_.back().align = a;
  else
    paragraphs_.push_back(Paragraph{a, {}});
  dirty_ = true;
}

void RichText::pop() {
  if (stack_.empty()) return;
  bool was_align = stack_.back().kind == StyleEntry::Alignment;
  stack_.pop_back();
  if (!was_align) return;
  // Falls back to the innermost alignment still on the stack, or left if there is none. Popping
  // right inside centre returns to centre.
  TextAlign a = TextAlign::Left;
  for (const StyleEntry& e : stack_)
    if (e.kind == StyleEntry::Alignment) a = e.align;
  if (paragraphs_.back().spans.empty())
    paragraphs_.back().align = a;
  else
    paragraphs_.push_back(Paragraph{a, {}});
  dirty_ = true;
}

void RichText::pop_all() {
  while (!stack_.empty()) pop();
}

std::string RichText::plain_text() const {
  std::string out;
  for (size_t i = 0; i < paragraphs_.size(); ++i) {
    if (i) out += '\n';
    for (const Span& s : paragraphs_[i].spans) out += s.text;
  }
  return out;
}

float RichText::base_size() const {
  if (font_size > 0) return font_size;
  Ui* u = ui();
  return u ? u->theme().font_size : 16.0f;
}

const std::vector<RichText::Line>& RichText::layout_lines(float width) const {
  Ui* u = ui();
  float scale = u ? u->scale() : 1.0f;
  // The scale is part of the key because text measurements may change with it even at the same
  // width.
  if (!dirty_ && cached_width_ == width && cached_scale_ == scale) return lines_;
  lines_.clear();
  dirty_ = false;
  cached_width_ = width;
  cached_scale_ = scale;
  if (!u) return lines_;
  Ui& ui_ref = *u;
  float base = base_size();
  auto size_of = [&](const Span& s) { return s.size > 0 ? s.size : base; };
  auto style_of = [](const Span& s) { return s.bold ? FontStyle::Bold : FontStyle::Regular; };
  auto measure = [&](std::string_view t, const Span& s) {
    return ui_ref.text_size(t, size_of(s), style_of(s)).x;
  };
  struct Token {
    std::string_view text;
    const Span* span;
    float width;
  };
  // An empty paragraph at the end (left by a pop or a final newline) adds no blank line.
  size_t count = paragraphs_.size();
  // For "a\n" this lays out one line, while a lone empty paragraph still yields a line of base
  // height.
  if (count > 1 && paragraphs_.back().spans.empty()) --count;
  for (size_t pi = 0; pi < count; ++pi) {
    const Paragraph& p = paragraphs_[pi];
    Line line;
    line.align = p.align;
    line.paragraph = pi;
    auto close_line = [&] {
      // The base font sets the least height and ascent, so an empty line keeps its height. Taking
      // the largest ascent puts pieces of different sizes on one baseline.
      line.height = ui_ref.line_height(base) * line_spacing;
      line.ascent = ui_ref.ascent(base);
      for (const Piece& pc : line.pieces) {
        line.height = std::max(
            line.height, ui_ref.line_height(size_of(*pc.span), style_of(*pc.span)) * line_spacing);
        line.ascent = std::max(line.ascent, ui_ref.ascent(size_of(*pc.span), style_of(*pc.span)));
      }
      lines_.push_back(std::move(line));
      // The moved-from line is reset by hand; alignment and paragraph index must be set again for
      // the next one.
      line = Line{};
      line.align = p.align;
      line.paragraph = pi;
    };
    auto put = [&](std::string_view t, const Span* s, float w) {
      line.pieces.push_back({line.width, std::string(t), s});
      line.width += w;
    };
    // Words are runs without blanks, possibly over several spans; lines break only at blanks,
    // or inside a word that is wider than a whole line.
    std::vector<Token> spaces, word;
    float spaces_w = 0, word_w = 0;
    // Places the pending word with the blanks before it. At width 100, with 60 used, a blank of 5
    // and a word of 40 need 105, so the line is closed, the blank dropped and the word starts the
    // next line.
    auto flush_word = [&] {
      if (word.empty()) return;
      bool fits = line.pieces.empty() ? word_w <= width : line.width + spaces_w + word_w <= width;
      // A width of zero or less turns wrapping off.
      if (width <= 0) fits = true;
      if (!fits && !line.pieces.empty()) {
        close_line();
        spaces.clear();
        spaces_w = 0;
      }
      for (const Token& t : spaces) put(t.text, t.span, t.width);
      if (line.width + word_w <= width || width <= 0) {
        for (const Token& t : word) put(t.text, t.span, t.width);
      } else {
        for (const Token& t : word) {
          size_t pos = 0;
          while (pos < t.text.size()) {
            size_t next = pos;
            // Advances by a whole UTF-8 character, so no character is split between pieces.
            utf8::next(t.text, next);
            std::string_view ch = t.text.substr(pos, next - pos);
            float cw = measure(ch, *t.span);
            // The check for pieces puts at least one character on each line, so a width below one
            // character cannot produce endless empty lines.
            if (line.width + cw > width && !line.pieces.empty()) close_line();
            put(ch, t.span, cw);
            pos = next;
          }
        }
      }
      spaces.clear();
      word.clear();
      spaces_w = word_w = 0;
    };
    for (const Span& s : p.spans) {
      std::string_view t = s.text;
      size_t i = 0;
      while (i < t.size()) {
        bool blank = t[i] == ' ';
        size_t j = i;
        while (j < t.size() && (t[j] == ' ') == blank) ++j;
        std::string_view part = t.substr(i, j - i);
        float w = measure(part, s);
        if (blank) {
          // Only a blank ends a word. A span boundary does not, so a word that turns bold halfway
          // stays together when wrapping.
          flush_word();
          spaces.push_back({part, &s, w});
          spaces_w += w;
        } else {
          word.push_back({part, &s, w});
          word_w += w;
        }
        i = j;
      }
    }
    flush_word();
    // Trailing blanks stay on the last line without a width check and count towards its width. A
    // paragraph of blanks alone becomes an empty line.
    if (!spaces.empty() && !line.pieces.empty())
      for (const Token& t : spaces) put(t.text, t.span, t.width);
    close_line();
  }
  return lines_;
}

float RichText::height_for_width(float width) const {
  if (!fit_content) return min_size().y;
  float h = 0;
  for (const Line& l : layout_lines(width)) h += l.height;
  return std::max(h, custom_min_size().y);
}

glm::vec2 RichText::content_min_size() const {
  if (!fit_content) return {0, 0};
  Ui* u = ui();
  return {0, u ? u->line_height(base_size()) : 0.0f};
}

// Counts how many lines can be hidden at the bottom while those left still fill the box. Five
// lines of 20 in a box of 50 allow 2, leaving 60; hiding a third would leave 40.
size_t RichText::max_scroll_back(glm::vec2 box) const {
  if (fit_content) return 0;
  const auto& lines = layout_lines(box.x);
  float above = 0;  // the height of the lines kept above the hidden ones
  for (const Line& l : lines) above += l.height;
  size_t n = 0;
  while (n < lines.size() && above - lines[lines.size() - 1 - n].height >= box.y - 0.5f)
    above -= lines[lines.size() - 1 - n++].height;
  return n;
}

// Text that fits starts at the top; longer text rests on the bottom edge. With a total of 100, a
// box of 50 and two hidden lines of 20, the result is 50 - 100 + 40 = -10, so the third line ends
// exactly at 50.
float RichText::first_line_y(glm::vec2 box) const {
  const auto& lines = layout_lines(box.x);
  float total = 0;
  for (const Line& l : lines) total += l.height;
  if (fit_content || total <= box.y) return 0;
  const size_t back = std::min(scroll_back, max_scroll_back(box));
  float hidden = 0;
  for (size_t i = 0; i < back; ++i) hidden += lines[lines.size() - 1 - i].height;
  return box.y - total + hidden;
}

// Returns a half-open range of line indices, or {0, 0} when nothing shows.
std::pair<size_t, size_t> RichText::visible_range(glm::vec2 box) const {
  const auto& lines = layout_lines(box.x);
  float y = first_line_y(box);
  size_t first = lines.size(), last = 0;
  for (size_t i = 0; i < lines.size(); y += lines[i].height, ++i) {
    // Half a pixel of slack: a line resting on an edge is out of view, not a sliver.
    if (y + lines[i].height <= 0.5f || y >= box.y - 0.5f) continue;
    first = std::min(first, i);
    last = i + 1;
  }
  return first < last ? std::pair{first, last} : std::pair{size_t(0), size_t(0)};
}

void RichText::draw(Canvas& canvas, const Theme& theme) {
  glm::vec2 sz = size();
  const auto& lines = layout_lines(sz.x);
  // Uses the same width as the call above, so it hits the cache and `lines` stays valid.
  const float y0 = first_line_y(sz);
  // Widened so that strokes at the edges are not cut off.
  canvas.push_clip(Rect({0, 0}, sz).grown(std::ceil(outline) + 2));
  float base = base_size();
  // All outlines are drawn before any fill, so one piece's stroke cannot cover its neighbour's
  // letters. Without an outline only the fill pass runs.
  for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
    float y = y0;
    for (const Line& l : lines) {
      if (y + l.height > 0.5f && y < sz.y - 0.5f) {
        float x0 = l.align == TextAlign::Left     ? 0
                   : l.align == TextAlign::Center ? std::floor((sz.x - l.width) * 0.5f)
                                                  : sz.x - l.width;
        for (const Piece& pc : l.pieces) {
          TextStyle st;
          st.size = pc.span->size > 0 ? pc.span->size : base;
          st.style = pc.span->bold ? FontStyle::Bold : FontStyle::Regular;
          if (pass == 0) {
            st.color = colors::TRANSPARENT;
            st.outline = outline;
            st.outline_color = outline_color;
          } else {
            st.color = pc.span->color.value_or(color.value_or(theme.text));
          }
          canvas.text({x0 + pc.x, y + l.ascent}, pc.text, st);
        }
      }
      y += l.height;
    }
  }
  canvas.pop_clip();
}

}  // namespace wz::ui
