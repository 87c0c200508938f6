/*
 * Checks the text side of the engine against real font files: glyph lookup, measuring, wrapping,
 * eliding, layout into textured quads, the glyph atlas and the UTF-8 helpers. The FontTest cases
 * share one Font that is loaded once for the suite, so a case must not unload or replace it. The
 * cases that load bad files or overfill the atlas make their own Font and leave the shared one
 * alone.
 */
#include "engine/font.h"

#include <gtest/gtest.h>

#include "engine/utf8.h"

namespace wz {
namespace {

class FontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    font_ = new Font;
    ASSERT_TRUE(font_->load_default()) << font_->error();
  }
  static void TearDownTestSuite() {
    delete font_;
    font_ = nullptr;
  }
  static Font* font_;
};
Font* FontTest::font_ = nullptr;

TEST_F(FontTest, EveryCharacterTheGameShowsHasAGlyphInBothWeights) {
  const std::string chars =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;!?%/()[]+-'\"#"
      "ÄÖÜäöüß·–—•…↑→↓◆○●✓✔×„“°";
  for (FontStyle style : {FontStyle::Regular, FontStyle::Bold}) {
    for (size_t pos = 0; pos < chars.size();) {
      // next() moves pos past the character it decodes, which is why the loop has no step of its
      // own.
      uint32_t cp = utf8::next(chars, pos);
      EXPECT_TRUE(font_->has_glyph(cp, style)) << "U+" << std::hex << cp;
    }
  }
  EXPECT_FALSE(font_->has_glyph(0x10FFFD));  // a private-use point: drawn as the box
}

TEST_F(FontTest, MeasuringGrowsWithTextAndSize) {
  float a = font_->measure("Tasche", 16);
  EXPECT_GT(a, 30);
  EXPECT_LT(a, 80);
  EXPECT_GT(font_->measure("Tasche voll", 16), a);
  EXPECT_NEAR(font_->measure("Tasche", 32), 2 * a, 2.0f);
  EXPECT_GT(font_->measure("Tasche", 16, FontStyle::Bold), a);
  EXPECT_EQ(font_->measure("", 16), 0);
  EXPECT_GT(font_->line_height(16), 16);
  EXPECT_GT(font_->ascent(16), font_->descent(16));
}

TEST_F(FontTest, WrapKeepsLinesInsideTheWidth) {
  const std::string text =
      "Beute fällt von Monstern. Grün/blau/lila hat 1/2/3 Runensockel, 3 gleiche Runen "
      "verschmelzen.\nNeue Zeile";
  for (float width : {60.f, 150.f, 400.f}) {
    auto lines = font_->wrap(text, 14, width);
    ASSERT_GE(lines.size(), 2u);
    std::string joined;
    for (const auto& l : lines) {
      EXPECT_LE(font_->measure(l, 14), width + 0.01f) << l;
      EXPECT_FALSE(l.empty());
      joined += l;
    }
    EXPECT_EQ(lines.back().substr(lines.back().size() - 5), "Zeile");
    // Only blanks at the breaks are dropped.
    std::string squeezed;
    // Going byte by byte works for the umlauts too: no byte of a multi-byte UTF-8 character equals
    // a blank or a newline.
    for (char c : text)
      if (c != ' ' && c != '\n') squeezed += c;
    std::string got;
    // Newlines are not skipped here, so one left inside a wrapped line makes the comparison fail.
    for (char c : joined)
      if (c != ' ') got += c;
    EXPECT_EQ(got, squeezed);
  }
  // A word wider than the line is broken between characters, never lost.
  auto lines = font_->wrap("Schmiedeglutverstärker", 16, 40);
  ASSERT_GT(lines.size(), 2u);
  std::string joined;
  for (const auto& l : lines) {
    EXPECT_LE(font_->measure(l, 16), 40.01f);
    joined += l;
  }
  EXPECT_EQ(joined, "Schmiedeglutverstärker");
  // Empty text still yields one line, and at width 0 the two newlines still give three: a, an
  // empty one and b.
  EXPECT_EQ(font_->wrap("", 16, 100).size(), 1u);
  EXPECT_EQ(font_->wrap("a\n\nb", 16, 0).size(), 3u);
}

TEST_F(FontTest, ElideCutsWithAnEllipsis) {
  std::string cut = font_->elide("Hauptmann Edrik der Lange", 16, 90);
  EXPECT_LE(font_->measure(cut, 16), 90.01f);
  // U+2026 takes three bytes in UTF-8, so the last 3 bytes are the whole ellipsis.
  EXPECT_EQ(cut.substr(cut.size() - 3), "\u2026");
  EXPECT_EQ(font_->elide("Edrik", 16, 200), "Edrik");
}

TEST_F(FontTest, LayoutPlacesQuadsOnTheAtlasAndAlignsLines) {
  TextLayoutOptions opt;
  opt.max_width = 120;
  opt.align = TextAlign::Right;
  TextLayout l = font_->layout("Im Dorf wiederbeleben", 16, opt);
  EXPECT_EQ(l.lines, 2);
  // The words have 2 + 4 + 13 letters, which makes 19.
  EXPECT_EQ(l.quads.size(), 19u);  // letters only; blanks have no quad
  for (const GlyphQuad& q : l.quads) {
    EXPECT_LE(q.x1, 120 + 2.0f);
    EXPECT_GT(q.u1, q.u0);
    EXPECT_GT(q.v1, q.v0);
    EXPECT_GE(q.page, 0);
    EXPECT_LT(q.page, font_->atlas().page_count());
  }
  // Right alignment: each line's last glyph ends near the right edge.
  float last_line_right = 0;
  // A quad whose top lies below the first line's ascent belongs to the second line.
  for (const GlyphQuad& q : l.quads)
    if (q.y0 > l.ascent) last_line_right = std::max(last_line_right, q.x1);
  EXPECT_GT(last_line_right, 110);
  // Two lines are one line step plus the height of a single line.
  EXPECT_NEAR(l.height, l.line_height + font_->line_height(16), 0.01f);
  // Outlined glyphs are larger than plain ones by the outline.
  const Glyph& plain = font_->glyph('O', 24);
  const Glyph& outlined = font_->glyph('O', 24, FontStyle::Regular, 8);
  EXPECT_GE(outlined.w, plain.w + 8);
  EXPECT_EQ(outlined.advance, plain.advance);
}

TEST(FontLoad, BrokenOrMissingFilesAreRefused) {
  Font f;
  EXPECT_FALSE(f.load("/nonexistent/font.ttf"));
  EXPECT_FALSE(f.error().empty());
  EXPECT_FALSE(f.load("/etc/hostname"));
  EXPECT_FALSE(f.loaded());
  EXPECT_EQ(f.measure("abc", 16), 0);
  EXPECT_TRUE(f.layout("abc", 16).quads.empty());
  // A bad configured path falls back to the system font.
  EXPECT_TRUE(f.load_default("/nonexistent/other.ttf"));
}

TEST(FontAtlas, FullAtlasIsEmptiedBetweenFrames) {
  Font f;
  ASSERT_TRUE(f.load_default());
  // Large glyphs of many sizes fill every page; the overflow is noticed, then trimmed.
  for (int px = 240; px <= 256; ++px)
    for (uint32_t cp = 'A'; cp <= 'Z'; ++cp) f.glyph(cp, float(px));
  // 17 sizes of 26 letters ask for 442 glyphs, enough to reach the page limit.
  EXPECT_EQ(f.atlas().page_count(), GlyphAtlas::MAX_PAGES);
  uint32_t gen = f.atlas().generation();
  f.trim();
  EXPECT_EQ(f.atlas().page_count(), 1);
  // Quads laid out before the trim carry old atlas positions; the changed generation is how their
  // holder can notice.
  EXPECT_NE(f.atlas().generation(), gen);
  EXPECT_GT(f.glyph('A', 16).w, 0);
}

TEST(Utf8, MalformedBytesNeverStopALoop) {
  struct Case {
    std::string in;
    size_t length;
  };
  // A malformed byte counts as one character, so the bad sequences are as long as their byte
  // count, while Grüße has 5 characters in 7 bytes.
  for (const Case& c : std::vector<Case>{{"Grüße", 5},
                                         {"\xff\xfe", 2},
                                         {"a\xc3", 2},         // cut in the middle
                                         {"\xe2\x80", 2},      // cut three-byte sequence
                                         {"\xc0\xaf", 2},      // overlong slash
                                         {"\xed\xa0\x80", 3},  // surrogate
                                         {"✔✓", 2}}) {
    EXPECT_EQ(utf8::length(c.in), c.length) << c.in;
    std::string clean = utf8::sanitize(c.in);
    EXPECT_EQ(utf8::sanitize(clean), clean);
  }
  std::string s = "aä✔";
  // The string takes 1 + 2 + 3 = 6 bytes: stepping back from 6 lands on 3, where the check mark
  // starts, and from 3 on 1. prefix() counts characters instead, so 2 gives the first 3 bytes.
  EXPECT_EQ(utf8::previous(s, s.size()), 3u);
  EXPECT_EQ(utf8::previous(s, 3), 1u);
  EXPECT_EQ(utf8::prefix(s, 2), "aä");
}

}  // namespace
}  // namespace wz
