#pragma once
// Text built from styled spans: colour, bold, size, and per-paragraph alignment. Text is only
// ever added through add_text(), which treats every character literally, so a player's chat
// line or name can never turn into markup. Wraps to the widget's width; can grow to fit its
// text, or keep its height and show the newest lines (a chat log).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/color.h"
#include "engine/font.h"
#include "engine/ui_widget.h"

namespace wz::ui {

class RichText : public Widget {
 public:
  struct Span {
    std::string text;  // never holds a newline
    std::optional<Color> color;
    bool bold = false;
    float size = 0;  // 0: the widget's
  };
  struct Paragraph {
    TextAlign align = TextAlign::Left;
    std::vector<Span> spans;
  };

  explicit RichText(std::string name = "");

  void clear();
  // Appends text in the current style; "\n" starts a new paragraph.
  void add_text(std::string_view text);
  void newline();
  void push_color(Color c);
  void push_bold();
  void push_size(float size);
  // Paragraphs from here on (a new one is started if the current one has text).
  void push_align(TextAlign a);
  void pop();
  void pop_all();

  float font_size = 0;  // 0: the theme's
  std::optional<Color> color;
  float outline = 0;
  Color outline_color{0, 0, 0, 1};
  float line_spacing = 1.0f;
  // Height follows the text (true), or stays as laid out and shows the end (false).
  bool fit_content = true;
  // Oldest paragraphs are dropped beyond this many (0 = keep all).
  size_t max_paragraphs = 0;
  // Without fit_content: how many laid-out lines the view is scrolled back from the end (the
  // newest lines then lie below the bottom edge). Drawing never scrolls past the first line.
  size_t scroll_back = 0;

  const std::vector<Paragraph>& paragraphs() const { return paragraphs_; }
  // All text without styles, paragraphs joined by "\n".
  std::string plain_text() const;

  glm::vec2 content_min_size() const override;
  float height_for_width(float width) const override;
  void draw(Canvas& canvas, const Theme& theme) override;

  // One placed piece of a laid-out line (exposed for tests).
  struct Piece {
    float x = 0;
    std::string text;
    const Span* span = nullptr;
  };
  struct Line {
    std::vector<Piece> pieces;
    float width = 0, height = 0, ascent = 0;
    TextAlign align = TextAlign::Left;
    size_t paragraph = 0;  // index of the paragraph it belongs to
  };
  const std::vector<Line>& layout_lines(float width) const;
  // The most lines a box of this size can be scrolled back while its top stays filled.
  size_t max_scroll_back(glm::vec2 box) const;
  // The lines drawn in a box of this size, [first, last), with the scroll applied.
  std::pair<size_t, size_t> visible_range(glm::vec2 box) const;

 private:
  struct StyleEntry {
    enum Kind { Colour, Bold, Size, Alignment } kind;
    Color color;
    float size = 0;
    TextAlign align = TextAlign::Left;
  };
  Span current_span() const;
  // Where the first line's top lies in a box of this size.
  float first_line_y(glm::vec2 box) const;
  void trim();
  float base_size() const;

  std::vector<Paragraph> paragraphs_;
  std::vector<StyleEntry> stack_;
  // Layout cache for one width.
  mutable std::vector<Line> lines_;
  mutable float cached_width_ = -1, cached_scale_ = 0;
  mutable bool dirty_ = true;
};

}  // namespace wz::ui
