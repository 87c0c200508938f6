/*
 * Shelf packing: a page is cut from the top into horizontal shelves, and each shelf fills from
 * left to right. Callers reserve room, copy the bitmap in, then read the dirty row range and reset
 * it once they have used it. Space comes back only all at once, when clearing, and the generation
 * number then tells holders of old slots that these are stale.
 */
#include "engine/glyph_atlas.h"

#include <algorithm>
#include <cstring>

namespace wz {

GlyphAtlas::GlyphAtlas() {
  clear();
}

void GlyphAtlas::add_page() {
  Page p;
  p.pixels.assign(size_t(PAGE_SIZE) * PAGE_SIZE, 0);
  p.dirty_y0 = 0;
  p.dirty_y1 = PAGE_SIZE;
  pages_.push_back(std::move(p));
}

void GlyphAtlas::clear() {
  pages_.clear();
  add_page();
  // The first allocation on an empty page lands at x 0, y 0, which is what fixes the white block's
  // place.
  Slot white = allocate(WHITE_SIZE, WHITE_SIZE);
  std::vector<uint8_t> full(WHITE_SIZE * WHITE_SIZE, 255);
  write(white, WHITE_SIZE, WHITE_SIZE, full.data());
  ++generation_;
}

GlyphAtlas::Slot GlyphAtlas::allocate(int w, int h) {
  if (w <= 0 || h <= 0 || w + 1 > PAGE_SIZE || h + 1 > PAGE_SIZE) return {};
  // The spare pixel on the right and below keeps neighbours from bleeding into each other when
  // sampled. A 10 x 12 glyph needs 11 x 13 and takes shelves 13 to 19 high (13 + 13 / 3 + 2).
  int need_w = w + 1, need_h = h + 1;
  for (int pi = 0;; ++pi) {
    if (pi == int(pages_.size())) {
      if (int(pages_.size()) >= MAX_PAGES) return {};
      add_page();
    }
    Page& page = pages_[pi];
    // Best-fitting shelf that is not much taller than the glyph, so rows of small text stay dense.
    Shelf* best = nullptr;
    for (Shelf& s : page.shelves)
      if (s.height >= need_h && s.height <= need_h + need_h / 3 + 2 && s.x + need_w <= PAGE_SIZE)
        if (!best || s.height < best->height) best = &s;
    if (!best && page.next_y + need_h <= PAGE_SIZE) {
      page.shelves.push_back({page.next_y, need_h, 0});
      page.next_y += need_h;
      best = &page.shelves.back();
    }
    if (best) {
      Slot slot{pi, best->x, best->y};
      best->x += need_w;
      return slot;
    }
  }
}

void GlyphAtlas::write(const Slot& slot, int w, int h, const uint8_t* pixels) {
  // Ignores the page -1 slot of a failed allocation; w and h must not exceed the allocated size.
  if (slot.page < 0 || slot.page >= int(pages_.size())) return;
  Page& page = pages_[slot.page];
  for (int row = 0; row < h; ++row)
    std::memcpy(&page.pixels[size_t(slot.y + row) * PAGE_SIZE + slot.x], pixels + size_t(row) * w,
                size_t(w));
  // An empty range is replaced, not merged: after mark_clean it is 0..0, and a minimum with 0
  // would stretch it up to the top row.
  if (page.dirty_y1 <= page.dirty_y0) {
    page.dirty_y0 = slot.y;
    page.dirty_y1 = slot.y + h;
  } else {
    page.dirty_y0 = std::min(page.dirty_y0, slot.y);
    page.dirty_y1 = std::max(page.dirty_y1, slot.y + h);
  }
}

bool GlyphAtlas::dirty(int page, int* y0, int* y1) const {
  const Page& p = pages_[page];
  if (y0) *y0 = p.dirty_y0;
  if (y1) *y1 = p.dirty_y1;
  return p.dirty_y1 > p.dirty_y0;
}

void GlyphAtlas::mark_clean(int page) {
  pages_[page].dirty_y0 = pages_[page].dirty_y1 = 0;
}

}  // namespace wz
