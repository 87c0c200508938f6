#pragma once
// The game's one typeface (regular and bold) rasterised with stb_truetype into a shared glyph
// atlas, at whole pixel sizes, plain or with an outline. Measuring, wrapping and laying out text
// are pure CPU work; only page_texture() touches GL. The 3D text nodes use layout() and the
// atlas pages the same way the 2D canvas does.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/glyph_atlas.h"

namespace wz {

enum class FontStyle : uint8_t { Regular = 0, Bold = 1 };
enum class TextAlign : uint8_t { Left, Center, Right };

// One rasterised glyph at one size. Offsets are from the pen on the baseline, y down, in pixels.
struct Glyph {
  bool present = false;  // false: the font has no outline for the character (drawn as its box)
  float advance = 0;
  int x0 = 0, y0 = 0, w = 0, h = 0;
  int page = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

// One textured quad of laid-out text: pixel corners (y down) and atlas coordinates.
struct GlyphQuad {
  float x0, y0, x1, y1;
  float u0, v0, u1, v1;
  int page;
};

struct TextLayoutOptions {
  FontStyle style = FontStyle::Regular;
  // Outline width in pixels (the stroke's full width, half of it outside the letter); 0 = none.
  // With an outline, layout() answers outline quads, to be drawn under the plain ones.
  int outline = 0;
  float max_width = 0;  // wrap at word boundaries when above 0
  TextAlign align = TextAlign::Left;
  float line_spacing = 1.0f;  // multiple of the font's line height
};

struct TextLayout {
  std::vector<GlyphQuad> quads;
  float width = 0, height = 0;  // of the whole block
  float ascent = 0;             // first baseline lies at y = ascent; the block's top at y = 0
  float line_height = 0;
  int lines = 0;
};

class Font {
 public:
  // The faces the game ships (assets/fonts, with their licence), found among the resources.
  static constexpr const char* DEFAULT_REGULAR = "assets/fonts/DejaVuSans.ttf";
  static constexpr const char* DEFAULT_BOLD = "assets/fonts/DejaVuSans-Bold.ttf";
  static constexpr int MIN_PX = 4;
  static constexpr int MAX_PX = 256;
  static constexpr int MAX_OUTLINE = 32;

  Font();
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads a TrueType file as the regular face and optionally a bold one (without one, bold text
  // uses the regular face). False, with error(), when the regular face cannot be used.
  bool load(const std::string& regular_path, const std::string& bold_path = "");
  // The configured path when given and readable (its "-Bold" sibling as bold), else the shipped
  // DejaVu Sans; when that is missing, error() names the folders searched.
  bool load_default(const std::string& configured_path = "");
  bool loaded() const { return faces_[0] != nullptr; }
  const std::string& error() const { return error_; }

  // The whole pixel size used for a requested size.
  static int pixel_size(float px);
  float ascent(float px, FontStyle style = FontStyle::Regular) const;
  float descent(float px, FontStyle style = FontStyle::Regular) const;  // positive, below baseline
  float line_height(float px, FontStyle style = FontStyle::Regular) const;
  bool has_glyph(uint32_t codepoint, FontStyle style = FontStyle::Regular) const;

  // Width of one line of text (a newline counts as nothing).
  float measure(std::string_view text, float px, FontStyle style = FontStyle::Regular) const;
  // Lines after breaking at newlines and, when max_width > 0, between words; a word wider than
  // the line is broken between characters.
  std::vector<std::string> wrap(std::string_view text, float px, float max_width,
                                FontStyle style = FontStyle::Regular) const;
  // The text cut to fit max_width, ending in "…" when cut.
  std::string elide(std::string_view text, float px, float max_width,
                    FontStyle style = FontStyle::Regular) const;
  // Pen advance between two characters, kerning included.
  float advance(uint32_t cp, uint32_t next_cp, float px, FontStyle style) const;

  // The glyph at a size, rasterised into the atlas on first use.
  const Glyph& glyph(uint32_t codepoint, float px, FontStyle style = FontStyle::Regular,
                     int outline = 0);
  TextLayout layout(std::string_view text, float px, const TextLayoutOptions& opt = {});

  // Atlas access for renderers. white_uv() is a texel of full coverage on page 0.
  const GlyphAtlas& atlas() const { return atlas_; }
  float white_u() const;
  float white_v() const;
  // The GL texture (GL_R8, linear filtering) of an atlas page, created or updated as needed.
  // Needs a current GL context; call release_gl() before that context goes away.
  unsigned page_texture(int page);
  void release_gl();
  // Empties the atlas when it overflowed during the last frame; call between frames.
  void trim();

 private:
  struct Face;
  static std::unique_ptr<Face> read_face(const std::string& path, std::string& error);
  const Face* face(FontStyle style) const;
  std::unique_ptr<Face> faces_[2];
  GlyphAtlas atlas_;
  std::unordered_map<uint64_t, Glyph> cache_;
  std::vector<unsigned> textures_;
  bool overflowed_ = false;
  std::string error_;
};

}  // namespace wz
