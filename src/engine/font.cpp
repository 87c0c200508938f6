/*
 * Loads TrueType faces, measures and breaks text, and turns glyphs into atlas bitmaps and
 * positioned quads. Measuring works from font units kept per face and never touches the atlas;
 * only glyph() draws bitmaps, on first use, and caches where they lie. layout() joins the two: it
 * wraps, measures each line, then asks glyph() for each character. When the atlas runs full,
 * glyph() only sets a flag, and the caller has to call trim() later to empty cache and atlas
 * together.
 */
#include "engine/font.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "core/paths.h"
#include "engine/utf8.h"

namespace wz {

// One parsed font file with its lookup tables. info points into data, so data must stay unchanged
// as long as the face is used. The mutable tables are filled from const methods, so even measuring
// writes to the face and two threads must not do it at once.
struct Font::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, line_gap = 0;
  struct Metric {
    int index, advance;
  };
  mutable std::unordered_map<uint32_t, Metric> metrics;
  mutable std::unordered_map<uint64_t, int> kerning;
  // Most text is Latin-1: direct tables for its metrics and kerning pairs.
  mutable Metric latin[256];
  mutable bool latin_ready[256] = {};
  mutable std::vector<int16_t> latin_kern;
  // Marks a pair not looked up yet. kern_pair() clamps real values to -32767..32767, so none can
  // equal it.
  static constexpr int16_t UNKNOWN = INT16_MIN;

  const Metric& metric(uint32_t cp) const {
    if (cp < 256) {
      if (!latin_ready[cp]) {
        latin[cp] = slow_metric(cp);
        latin_ready[cp] = true;
      }
      return latin[cp];
    }
    return slow_metric(cp);
  }
  int kern_pair(uint32_t a, uint32_t b) const {
    if (a < 256 && b < 256) {
      // The table for all 256 * 256 pairs is made only when the first Latin-1 pair is asked for.
      if (latin_kern.empty()) latin_kern.assign(65536, UNKNOWN);
      int16_t& k = latin_kern[a * 256 + b];
      if (k == UNKNOWN)
        k = int16_t(std::clamp(kern(metric(a).index, metric(b).index), -32767, 32767));
      return k;
    }
    return kern(metric(a).index, metric(b).index);
  }
  // Index and advance in unscaled font units, so one entry serves all pixel sizes. A character the
  // font lacks gets index 0, which has_glyph() and glyph() test for.
  const Metric& slow_metric(uint32_t cp) const {
    auto it = metrics.find(cp);
    if (it != metrics.end()) return it->second;
    Metric m{stbtt_FindGlyphIndex(&info, int(cp)), 0};
    int lsb = 0;
    stbtt_GetGlyphHMetrics(&info, m.index, &m.advance, &lsb);
    return metrics.emplace(cp, m).first->second;
  }
  int kern(int a, int b) const {
    // The left glyph goes in the high half and the right one in the low half, so "AV" and "VA" are
    // separate entries.
    uint64_t key = (uint64_t(uint32_t(a)) << 32) | uint32_t(b);
    auto it = kerning.find(key);
    if (it != kerning.end()) return it->second;
    int k = stbtt_GetGlyphKernAdvance(&info, a, b);
    kerning.emplace(key, k);
    return k;
  }
  // Factor from font units to pixels, with px as the em size. It is worked out once per size; 0 in
  // the table means not done yet.
  float scale(int px) const {
    float& s = scales[std::clamp(px, 0, Font::MAX_PX)];
    if (s <= 0) s = stbtt_ScaleForMappingEmToPixels(&info, float(px));
    return s;
  }
  mutable float scales[Font::MAX_PX + 1] = {};
};

std::unique_ptr<Font::Face> Font::read_face(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "font not readable: " + path;
    return nullptr;
  }
  auto face = std::make_unique<Font::Face>();
  face->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Index 0 takes the first font of a collection. A file under 12 bytes gets -1 and fails like any
  // other data that is not a font.
  int offset = face->data.size() >= 12 ? stbtt_GetFontOffsetForIndex(face->data.data(), 0) : -1;
  if (offset < 0 || !stbtt_InitFont(&face->info, face->data.data(), offset)) {
    error = "not a TrueType font: " + path;
    return nullptr;
  }
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->line_gap);
  return face;
}

Font::Font() = default;
Font::~Font() = default;

// The old faces are replaced only once the regular file has been read, so a failed load leaves
// them in use. A bold file that cannot be read is no failure: face() then answers with the regular
// one. Cache keys do not name the font, so the cached glyphs must go with the old faces.
bool Font::load(const std::string& regular_path, const std::string& bold_path) {
  error_.clear();
  auto regular = read_face(regular_path, error_);
  if (!regular) return false;
  std::unique_ptr<Face> bold;
  if (!bold_path.empty()) {
    std::string ignored;
    bold = read_face(bold_path, ignored);
  }
  faces_[0] = std::move(regular);
  faces_[1] = std::move(bold);
  cache_.clear();
  atlas_.clear();
  return true;
}

bool Font::load_default(const std::string& configured_path) {
  if (!configured_path.empty()) {
    // The bold file is looked for beside the regular one: "Sans.ttf" leads to "Sans-Bold.ttf". A
    // path without ".ttf" loads with no bold face.
    std::string bold = configured_path;
    size_t dot = bold.rfind(".ttf");
    bold = dot == std::string::npos ? std::string() : bold.substr(0, dot) + "-Bold.ttf";
    if (load(configured_path, bold)) return true;
  }
  const std::string regular = find_resource(DEFAULT_REGULAR);
  if (regular.empty()) {
    error_ = missing_resource("font", DEFAULT_REGULAR);
    return false;
  }
  return load(regular, find_resource(DEFAULT_BOLD));
}

// Falls back to the regular face for a missing style; null only while nothing is loaded.
const Font::Face* Font::face(FontStyle style) const {
  const Face* f = faces_[int(style)].get();
  return f ? f : faces_[0].get();
}

int Font::pixel_size(float px) {
  // Only NaN differs from itself, and rounding it to an integer would give no defined result.
  if (!(px == px)) return MIN_PX;
  return std::clamp(int(std::lround(px)), MIN_PX, MAX_PX);
}

float Font::ascent(float px, FontStyle style) const {
  const Face* f = face(style);
  return f ? std::ceil(f->ascent * f->scale(pixel_size(px))) : 0.0f;
}

// The font stores descent as a negative number below the baseline; the sign is turned so callers
// get a positive height.
float Font::descent(float px, FontStyle style) const {
  const Face* f = face(style);
  return f ? std::ceil(-f->descent * f->scale(pixel_size(px))) : 0.0f;
}

float Font::line_height(float px, FontStyle style) const {
  const Face* f = face(style);
  if (!f) return 0.0f;
  return std::ceil((f->ascent - f->descent + f->line_gap) * f->scale(pixel_size(px)));
}

bool Font::has_glyph(uint32_t codepoint, FontStyle style) const {
  const Face* f = face(style);
  return f && f->metric(codepoint).index != 0;
}

// Kerning is added in font units before scaling; a next_cp of 0 means nothing follows. With an
// advance of 1000, a kerning of -50 and a scale of 0.01 the result is 9.5 pixels.
float Font::advance(uint32_t cp, uint32_t next_cp, float px, FontStyle style) const {
  const Face* f = face(style);
  if (!f) return 0.0f;
  int units = f->metric(cp).advance;
  if (next_cp) units += f->kern_pair(cp, next_cp);
  return units * f->scale(pixel_size(px));
}

// Runs one character behind, since a character's advance depends on the one after it; the last is
// added after the loop. Line breaks are skipped and take no width.
float Font::measure(std::string_view text, float px, FontStyle style) const {
  float w = 0;
  size_t pos = 0;
  uint32_t cp = 0;
  bool have = false;
  while (pos < text.size()) {
    uint32_t next = utf8::next(text, pos);
    if (next == '\n' || next == '\r') continue;
    if (have) w += advance(cp, next, px, style);
    cp = next;
    have = true;
  }
  if (have) w += advance(cp, 0, px, style);
  return w;
}

// Splits at '\n' first, then fills each paragraph word by word. With max_width 0 or less only the
// '\n' breaks count.
std::vector<std::string> Font::wrap(std::string_view text, float px, float max_width,
                                    FontStyle style) const {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string_view para =
        text.substr(start, nl == std::string_view::npos ? text.npos : nl - start);
    if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
    if (max_width <= 0) {
      lines.emplace_back(para);
    } else {
      std::string line;
      float line_w = 0;
      size_t i = 0;
      bool pushed_any = false;
      while (i < para.size()) {
        size_t word_start = para.find_first_not_of(' ', i);
        std::string_view spaces =
            para.substr(i, (word_start == para.npos ? para.size() : word_start) - i);
        // Spaces at the end of a paragraph are dropped, as are those before a word that starts a
        // line.
        if (word_start == para.npos) break;
        size_t word_end = para.find(' ', word_start);
        if (word_end == para.npos) word_end = para.size();
        std::string_view word = para.substr(word_start, word_end - word_start);
        float word_w = measure(word, px, style);
        float space_w = measure(spaces, px, style);
        if (!line.empty() && line_w + space_w + word_w <= max_width) {
          line.append(spaces);
          line.append(word);
          line_w += space_w + word_w;
        } else {
          if (!line.empty()) {
            lines.push_back(std::move(line));
            pushed_any = true;
            line.clear();
            line_w = 0;
          }
          if (word_w <= max_width) {
            line.assign(word);
            line_w = word_w;
          } else {
            // A word wider than the line: as many characters per line as fit (at least one).
            size_t p = 0;
            while (p < word.size()) {
              size_t q = p, last_fit = p;
              std::string piece;
              while (q < word.size()) {
                size_t r = q;
                utf8::next(word, r);
                // Measured from the start of the piece each time, so kerning inside it counts. The
                // last_fit > p test lets the first character through whatever its width; without
                // it a very narrow max_width would never move p on.
                if (measure(word.substr(p, r - p), px, style) > max_width && last_fit > p) break;
                last_fit = q = r;
              }
              piece.assign(word.substr(p, last_fit - p));
              p = last_fit;
              if (p < word.size()) {
                lines.push_back(std::move(piece));
                pushed_any = true;
              } else {
                // The rest of a split word becomes the open line, so the next words can still join
                // it.
                line = std::move(piece);
                line_w = measure(line, px, style);
              }
            }
          }
        }
        i = word_end;
      }
      // A paragraph without words still gives one empty line, so "a\n\nb" makes three lines.
      if (!line.empty() || !pushed_any) lines.push_back(std::move(line));
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return lines;
}

std::string Font::elide(std::string_view text, float px, float max_width, FontStyle style) const {
  if (measure(text, px, style) <= max_width) return std::string(text);
  static constexpr std::string_view ELLIPSIS = "\u2026";
  // Goes negative when even the ellipsis is too wide; then no character is kept and the ellipsis
  // is returned alone.
  float budget = max_width - measure(ELLIPSIS, px, style);
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t next = pos;
    utf8::next(text, next);
    if (measure(text.substr(0, next), px, style) > budget) break;
    pos = next;
  }
  out.assign(text.substr(0, pos));
  while (!out.empty() && out.back() == ' ') out.pop_back();
  out.append(ELLIPSIS);
  return out;
}

// Grows coverage by a disc of the given radius, with a soft edge, for outlined text.
static void dilate(const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, int w, int h,
                   float radius) {
  struct Tap {
    int dx, dy;
    float weight;
  };
  std::vector<Tap> taps;
  int reach = int(std::ceil(radius + 0.5f));
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx) {
      // Full weight inside the radius, fading out over one pixel around it. For radius 1 the
      // centre weighs 1, a side neighbour 0.5, a diagonal one about 0.09 and a pixel two away 0.
      float wgt = std::clamp(radius + 0.5f - std::sqrt(float(dx * dx + dy * dy)), 0.0f, 1.0f);
      if (wgt > 0) taps.push_back({dx, dy, wgt});
    }
  dst.assign(src.size(), 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float best = 0;
      for (const Tap& t : taps) {
        int sx = x + t.dx, sy = y + t.dy;
        if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
        // Takes the strongest neighbour rather than a sum, so overlapping taps do not thicken soft
        // edges.
        best = std::max(best, src[size_t(sy) * w + sx] * t.weight);
        if (best >= 255.0f) break;
      }
      dst[size_t(y) * w + x] = uint8_t(std::min(255.0f, best + 0.5f));
    }
}

// Finds the glyph in the cache or draws it into the atlas. The result may refer into cache_, so it
// must not be held across trim() or load().
const Glyph& Font::glyph(uint32_t codepoint, float px, FontStyle style, int outline) {
  static const Glyph none;
  const Face* f = face(style);
  if (!f) return none;
  int ipx = pixel_size(px);
  outline = std::clamp(outline, 0, MAX_OUTLINE);
  // Without a bold face, bold requests share the regular entries instead of filling the atlas
  // twice.
  if (!faces_[int(style)]) style = FontStyle::Regular;
  // Code point in the low 24 bits, pixel size from bit 24, style from bit 40, outline from bit 48.
  // Sizes must stay below 65536 to keep out of the style bits.
  uint64_t key = uint64_t(codepoint) | (uint64_t(ipx) << 24) | (uint64_t(style) << 40) |
                 (uint64_t(outline) << 48);
  auto it = cache_.find(key);
  if (it != cache_.end()) return it->second;

  Glyph g;
  const Face::Metric& m = f->metric(codepoint);
  float scale = f->scale(ipx);
  g.present = m.index != 0;
  g.advance = m.advance * scale;
  int ix0, iy0, ix1, iy1;
  stbtt_GetGlyphBitmapBox(&f->info, m.index, scale, scale, &ix0, &iy0, &ix1, &iy1);
  int bw = ix1 - ix0, bh = iy1 - iy0;
  if (bw > 0 && bh > 0) {
    // Room for the outline to grow into: outline 3 means a radius of 1.5 and a pad of 3 pixels on
    // each side.
    int pad = outline > 0 ? (outline + 1) / 2 + 1 : 0;
    int w = bw + 2 * pad, h = bh + 2 * pad;
    std::vector<uint8_t> bitmap(size_t(w) * h, 0);
    // Drawn pad rows down and pad columns in, with the padded width as the row stride.
    stbtt_MakeGlyphBitmap(&f->info, bitmap.data() + size_t(pad) * w + pad, bw, bh, w, scale, scale,
                          m.index);
    if (outline > 0) {
      std::vector<uint8_t> grown;
      dilate(bitmap, grown, w, h, outline * 0.5f);
      bitmap.swap(grown);
    }
    GlyphAtlas::Slot slot = atlas_.allocate(w, h);
    if (slot.page < 0) {
      // The atlas is not emptied here, because quads already laid out still hold its coordinates.
      // Nothing is cached either, so the glyph is tried again at the next request.
      overflowed_ = true;
      return none;
    }
    atlas_.write(slot, w, h, bitmap.data());
    g.x0 = ix0 - pad;
    g.y0 = iy0 - pad;
    g.w = w;
    g.h = h;
    g.page = slot.page;
    const float inv = 1.0f / GlyphAtlas::PAGE_SIZE;
    g.u0 = slot.x * inv;
    g.v0 = slot.y * inv;
    g.u1 = (slot.x + w) * inv;
    g.v1 = (slot.y + h) * inv;
  }
  return cache_.emplace(key, g).first->second;
}

TextLayout Font::layout(std::string_view text, float px, const TextLayoutOptions& opt) {
  TextLayout out;
  if (!loaded()) return out;
  out.ascent = ascent(px, opt.style);
  out.line_height = line_height(px, opt.style) * opt.line_spacing;
  std::vector<std::string> lines = wrap(text, px, opt.max_width, opt.style);
  std::vector<float> widths;
  for (const std::string& l : lines) widths.push_back(measure(l, px, opt.style));
  for (float w : widths) out.width = std::max(out.width, w);
  float box_w = opt.max_width > 0 ? opt.max_width : out.width;
  out.lines = int(lines.size());
  // Line spacing applies between lines but not below the last: three lines of height 20 at spacing
  // 1.5 take 30 * 2 + 20 = 80.
  out.height = out.lines > 0 ? out.line_height * (out.lines - 1) + line_height(px, opt.style) : 0;
  for (size_t li = 0; li < lines.size(); ++li) {
    const std::string& line = lines[li];
    float pen = 0;
    if (opt.align == TextAlign::Center) pen = std::floor((box_w - widths[li]) * 0.5f);
    if (opt.align == TextAlign::Right) pen = box_w - widths[li];
    float baseline = out.ascent + out.line_height * float(li);
    size_t pos = 0;
    while (pos < line.size()) {
      uint32_t cp = utf8::next(line, pos);
      // Decodes the following character for kerning through a copy, leaving pos where it is.
      size_t peek = pos;
      uint32_t next = pos < line.size() ? utf8::next(line, peek) : 0;
      const Glyph& g = glyph(cp, px, opt.style, opt.outline);
      if (g.w > 0) {
        // Only the quad is rounded to whole pixels; pen keeps its fraction, so rounding errors do
        // not add up along the line.
        float x = std::floor(pen + 0.5f) + g.x0, y = baseline + g.y0;
        out.quads.push_back({x, y, x + g.w, y + g.h, g.u0, g.v0, g.u1, g.v1, g.page});
      }
      pen += advance(cp, next, px, opt.style);
    }
  }
  return out;
}

// Centre of a WHITE_SIZE square starting at the page's origin, as a texture coordinate; both axes
// are alike, so white_v() returns the same.
float Font::white_u() const {
  return (GlyphAtlas::WHITE_SIZE * 0.5f) / GlyphAtlas::PAGE_SIZE;
}
float Font::white_v() const {
  return white_u();
}

// Does nothing unless a glyph found no room. Cache and atlas must be emptied together, or cached
// glyphs would point at places given to others. Quads laid out before this hold old coordinates
// and need a new layout().
void Font::trim() {
  if (!overflowed_) return;
  overflowed_ = false;
  cache_.clear();
  atlas_.clear();
}

}  // namespace wz
