#pragma once
// Pages of one-channel coverage bitmaps into which glyphs (and the canvas's white texel) are
// packed row by row. Pure CPU; the font turns dirty pages into GL textures when asked.
#include <cstdint>
#include <vector>

namespace wz {

class GlyphAtlas {
 public:
  static constexpr int PAGE_SIZE = 1024;
  static constexpr int MAX_PAGES = 8;
  // A 4 x 4 block of full coverage at the top left of page 0: solid shapes sample its middle.
  static constexpr int WHITE_SIZE = 4;

  struct Slot {
    int page = -1;
    int x = 0, y = 0;
  };

  GlyphAtlas();

  // Reserves a w x h area (plus a one-pixel gap); page -1 when every page is full.
  Slot allocate(int w, int h);
  // Copies a bitmap (row stride w) into an allocated slot and marks the rows dirty.
  void write(const Slot& slot, int w, int h, const uint8_t* pixels);
  // Drops every glyph; page 0 keeps its white block.
  void clear();

  int page_count() const { return int(pages_.size()); }
  const uint8_t* pixels(int page) const { return pages_[page].pixels.data(); }
  // Rows [dirty_y0, dirty_y1) of a page changed since the last mark_clean.
  bool dirty(int page, int* y0 = nullptr, int* y1 = nullptr) const;
  void mark_clean(int page);
  // Bumped by clear(): cached glyph positions from before are void.
  uint32_t generation() const { return generation_; }

 private:
  struct Shelf {
    int y, height, x;
  };
  struct Page {
    std::vector<uint8_t> pixels;
    std::vector<Shelf> shelves;
    int next_y = 0;
    int dirty_y0 = 0, dirty_y1 = 0;
  };
  void add_page();
  std::vector<Page> pages_;
  uint32_t generation_ = 0;
};

}  // namespace wz
