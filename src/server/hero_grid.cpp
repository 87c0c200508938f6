/*
 * Keeps the cell lists in step with the positions. A followed position stores its cell and its
 * index in that cell's list, so insert and unlink must keep both sides in agreement; the index
 * lets a position leave without a search.
 */
#include "server/hero_grid.h"

namespace wz {

void HeroPos::left() {
  grid_->remove(*this);
}

void HeroPos::moved() {
  grid_->moved(*this);
}

int64_t HeroGrid::coord(double v) {
  // Floor, not truncation: x = -1 belongs to cell -1, while truncating would put it in cell 0
  // together with x = 1.
  return int64_t(std::floor(v / SIDE));
}

void HeroGrid::track(HeroPos& pos, int64_t owner) {
  if (pos.grid_ == this) return;
  if (pos.grid_) pos.grid_->remove(pos);
  pos.grid_ = this;
  pos.owner_ = owner;
  insert(pos, cell_of(pos));
  ++count_;
}

void HeroGrid::clear() {
  // The positions may outlive the grid, so their pointers are cleared first; otherwise their
  // destructors would call into it.
  for (auto& [key, list] : cells_)
    for (HeroPos* p : list) p->grid_ = nullptr;
  cells_.clear();
  count_ = 0;
}

bool HeroGrid::recheck(HeroPos& pos) {
  if (pos.grid_ != this || cell_of(pos) == pos.cell_) return false;
  moved(pos);
  return true;
}

void HeroGrid::insert(HeroPos& pos, int64_t cell) {
  std::vector<HeroPos*>& list = cells_[cell];
  pos.cell_ = cell;
  pos.index_ = uint32_t(list.size());
  list.push_back(&pos);
}

void HeroGrid::remove(HeroPos& pos) {
  unlink(pos);
  pos.grid_ = nullptr;
  --count_;
}

// Out of its cell's list by putting the last one in its place; the list's order means nothing.
void HeroGrid::unlink(HeroPos& pos) {
  auto it = cells_.find(pos.cell_);
  if (it != cells_.end()) {
    std::vector<HeroPos*>& list = it->second;
    HeroPos* last = list.back();
    list[pos.index_] = last;
    last->index_ = pos.index_;
    list.pop_back();
    // Cells nobody stands in keep no memory.
    if (list.empty()) cells_.erase(it);
  }
}

void HeroGrid::moved(HeroPos& pos) {
  const int64_t cell = cell_of(pos);
  if (cell == pos.cell_) return;
  unlink(pos);
  insert(pos, cell);
}

}  // namespace wz
