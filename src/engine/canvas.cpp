/*
 * Turns 2D drawing calls into a vertex list, an index list and the draw commands that cover them.
 * A shape is mapped to target pixels through the top transform, outlined there, and given
 * soft-edged triangles by fill_path or stroke_path; pictures, glyphs and round shapes add plain
 * quads. A primitive notes the list sizes before adding anything and ends in commit, which joins
 * it to the last command or opens a new one. Transform, clip and opacity each live on a stack
 * whose bottom entry stays, and begin or begin_like resets them for a frame.
 */
#include "engine/canvas.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/utf8.h"

namespace wz {

using glm::vec2;

static constexpr float TAU = 6.28318530717958647692f;
static constexpr float FEATHER = 0.5f;  // half of the one-pixel soft edge

// Positive when b points clockwise from a on screen (y down): (1,0) with (0,1) gives 1. The
// winding, convexity and inside tests below all rest on this sign.
static float cross(vec2 a, vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Fills the stacks at once, so the back() calls in scale(), pack() and commit() have an entry to
// read even before the first real frame.
Canvas::Canvas() {
  begin(0, 0);
}

void Canvas::begin(int width, int height) {
  width_ = width;
  height_ = height;
  vertices_.clear();
  indices_.clear();
  commands_.clear();
  layers_.clear();
  // Each stack starts with one base entry: identity transform, whole target, full opacity. The pop
  // methods refuse to remove it, so back() stays valid even after one pop too many.
  transforms_.assign(1, {{0, 0}, 1.0f});
  clips_.assign(1, Rect(0, 0, float(width), float(height)));
  opacity_.assign(1, 1.0f);
  if (font_) white_uv_ = {font_->white_u(), font_->white_v()};
}

void Canvas::begin_like(const Canvas& other) {
  // The font goes in first because begin() reads the white texel's position from it. The three
  // stacks are overwritten afterwards, since begin() resets them to plain defaults.
  font_ = other.font_;
  begin(other.width_, other.height_);
  transforms_.assign(1, other.transforms_.back());
  clips_.assign(1, other.clips_.back());
  opacity_.assign(1, other.opacity_.back());
}

void Canvas::append(const Canvas& other) {
  // Both sizes are taken before anything is inserted: the other canvas counts its vertices and
  // indices from 0, so its indices shift by base and its commands by first.
  const uint32_t base = uint32_t(vertices_.size()), first = uint32_t(indices_.size());
  vertices_.insert(vertices_.end(), other.vertices_.begin(), other.vertices_.end());
  for (uint32_t i : other.indices_) indices_.push_back(base + i);
  for (CanvasCommand c : other.commands_) {
    c.first_index += first;
    CanvasCommand* last = commands_.empty() ? nullptr : &commands_.back();
    // Two commands merge only if texture and clip agree and their index ranges touch, because one
    // command can describe only one unbroken run of indices.
    if (last && last->texture == c.texture && last->clipped == c.clipped &&
        (!c.clipped || last->clip == c.clip) &&
        last->first_index + last->index_count == c.first_index)
      last->index_count += c.index_count;
    else
      commands_.push_back(c);
  }
}

// Compares the finished geometry, not the calls or the stacks that led to it. Textures are
// compared by kind, name and alpha flag, so new pixels under the same GL name go unnoticed.
bool Canvas::same_drawing(const Canvas& other) const {
  auto same_vertex = [](const CanvasVertex& a, const CanvasVertex& b) {
    return a.x == b.x && a.y == b.y && a.u == b.u && a.v == b.v && a.color == b.color;
  };
  // The cheap size checks come first. A canvas holding layers counts as different, since its quad
  // alone can't tell whether the pictured content changed.
  if (vertices_.size() != other.vertices_.size() || indices_ != other.indices_ ||
      commands_.size() != other.commands_.size() || !layers_.empty() || !other.layers_.empty())
    return false;
  for (size_t i = 0; i < commands_.size(); ++i) {
    const CanvasCommand &a = commands_[i], &b = other.commands_[i];
    if (!(a.texture == b.texture) || a.clipped != b.clipped || !(a.clip == b.clip) ||
        a.first_index != b.first_index || a.index_count != b.index_count)
      return false;
  }
  // Reading the other list without an end iterator relies on the sizes having been found equal
  // above.
  return std::equal(vertices_.begin(), vertices_.end(), other.vertices_.begin(), same_vertex);
}

// Counts every vertex, including the transparent outer ones of soft edges, and takes no notice of
// clips, so the result can be larger than what is visible.
Rect Canvas::pixel_bounds() const {
  if (vertices_.empty()) return Rect();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (const CanvasVertex& v : vertices_) {
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
    y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
  }
  // Rounds outward: a span from 10.5 to 20.2 becomes 10 to 21, 11 pixels wide.
  x0 = std::floor(x0), y0 = std::floor(y0), x1 = std::ceil(x1), y1 = std::ceil(y1);
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// The rectangle is already in target pixels, so the transform stack is not applied, while the
// current clip still is through commit. Only the pointer to the content is stored. An empty
// rectangle or null content adds nothing.
void Canvas::layer(uint64_t key, const Rect& rect, const Canvas* content, bool redraw,
                   const Rect& source) {
  if (rect.empty() || !content) return;
  const uint32_t first_vertex = uint32_t(vertices_.size()), first = uint32_t(indices_.size());
  layers_.push_back({key, rect, content, source.empty() ? rect : source, redraw, first_vertex});
  // A picture is stored bottom row first, as GL keeps a framebuffer; the colour is already
  // weighted by the opacity it was drawn with.
  const uint32_t white = colors::WHITE.packed();
  const uint32_t a = add_vertex(rect.pos(), {0, 1}, white);
  add_vertex({rect.right(), rect.y}, {1, 1}, white);
  add_vertex({rect.right(), rect.bottom()}, {1, 0}, white);
  add_vertex({rect.x, rect.bottom()}, {0, 0}, white);
  indices_.insert(indices_.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
  // Every picture lies in the renderer's one atlas: neighbouring ones share a draw call.
  commit({CanvasTexture::Kind::Layer, 0, true}, first_vertex, first);
}

// Vertices already added keep the old font's white texel position; only later solid shapes use the
// new one. With a null font the last position is kept.
void Canvas::set_font(Font* font) {
  font_ = font;
  if (font_) white_uv_ = {font_->white_u(), font_->white_v()};
}

void Canvas::push_transform(vec2 offset, float scale) {
  const Transform& t = transforms_.back();
  // The new offset is scaled by the parent before it is added. On top of offset (10,20) and scale
  // 2, pushing (5,5) with scale 3 gives offset (20,30) and scale 6.
  transforms_.push_back({t.offset + offset * t.scale, t.scale * scale});
}

void Canvas::pop_transform() {
  if (transforms_.size() > 1) transforms_.pop_back();
}

vec2 Canvas::to_target(vec2 p) const {
  const Transform& t = transforms_.back();
  return t.offset + p * t.scale;
}

void Canvas::push_clip(const Rect& r) {
  vec2 a = to_target(r.pos()), b = to_target(r.pos() + r.size());
  // Stored in target pixels, so later transform pushes don't move it. Intersecting with the clip
  // below means a nested clip can only narrow the area.
  clips_.push_back(Rect(a, b - a).intersect(clips_.back()));
}

void Canvas::pop_clip() {
  if (clips_.size() > 1) clips_.pop_back();
}

void Canvas::push_opacity(float factor) {
  // Clamping keeps a factor above 1 from undoing an outer fade; two nested factors of 0.5 leave
  // 0.25.
  opacity_.push_back(opacity_.back() * std::clamp(factor, 0.0f, 1.0f));
}

void Canvas::pop_opacity() {
  if (opacity_.size() > 1) opacity_.pop_back();
}

// Applies the current opacity to a copy of the colour. The shapes' early exits test only the
// colour's own alpha, so under zero opacity they still add triangles, fully transparent ones.
uint32_t Canvas::pack(Color c) const {
  c.a *= opacity_.back();
  return c.packed();
}

// Expects the primitive to be everything from first_vertex and first_index to the ends of the
// lists, so callers must take both sizes before adding and commit before starting the next
// primitive.
void Canvas::commit(const CanvasTexture& tex, uint32_t first_vertex, uint32_t first_index) {
  if (indices_.size() == first_index) return;
  // A primitive that lies wholly inside the clip needs no clipping, so it can share a batch
  // with unclipped drawing: only shapes that cross a clip edge split the draw calls.
  const Rect& clip = clips_.back();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (size_t i = first_vertex; i < vertices_.size(); ++i) {
    x0 = std::min(x0, vertices_[i].x), x1 = std::max(x1, vertices_[i].x);
    y0 = std::min(y0, vertices_[i].y), y1 = std::max(y1, vertices_[i].y);
  }
  auto within = [&](const Rect& r) {
    return x0 >= r.x && y0 >= r.y && x1 <= r.right() && y1 <= r.bottom();
  };
  // A clip equal to the whole target counts as no clip. Otherwise the primitive's bounding box
  // decides, so a shape whose box pokes out is clipped even if its visible part doesn't.
  bool needs_clip = !(clip == Rect(0, 0, float(width_), float(height_))) && !within(clip);
  if (!commands_.empty()) {
    CanvasCommand& last = commands_.back();
    // Joining the last batch is right when the pixels come out the same under its clip.
    bool same = last.texture == tex &&
                (last.clipped ? (needs_clip ? last.clip == clip : within(last.clip)) : !needs_clip);
    if (same) {
      // The new indices directly follow the last command's, so stretching its count to the end of
      // the list takes them in.
      last.index_count = uint32_t(indices_.size()) - last.first_index;
      return;
    }
  }
  commands_.push_back({tex, needs_clip, needs_clip ? clip : Rect(), first_index,
                       uint32_t(indices_.size()) - first_index});
}

uint32_t Canvas::add_vertex(vec2 p, vec2 uv, uint32_t color) {
  vertices_.push_back({p.x, p.y, uv.x, uv.y, color});
  return uint32_t(vertices_.size() - 1);
}

std::vector<vec2> Canvas::transformed(const std::vector<vec2>& pts) const {
  std::vector<vec2> out;
  out.reserve(pts.size());
  for (vec2 p : pts) out.push_back(to_target(p));
  return out;
}

// ---- pure geometry ----

int Canvas::circle_segments(float radius_px) {
  if (!(radius_px > 1.0f)) return 8;
  float step = std::acos(std::max(-1.0f, 1.0f - 0.25f / radius_px));
  return std::clamp(int(std::ceil(3.14159265f / step)), 8, 256);
}

// Gives segments + 1 points. Over a full turn the last lands on the first, so callers building a
// closed outline must drop it. a1 may be below a0, which walks the arc backwards.
std::vector<vec2> Canvas::arc_points(vec2 c, float r, float a0, float a1, int segments) {
  segments = std::max(1, segments);
  std::vector<vec2> pts;
  pts.reserve(segments + 1);
  for (int i = 0; i <= segments; ++i) {
    float a = a0 + (a1 - a0) * float(i) / float(segments);
    pts.push_back(c + vec2(std::cos(a), std::sin(a)) * r);
  }
  return pts;
}

// Shoelace sum: positive when the points run clockwise on screen, so (0,0), (1,0), (1,1), (0,1)
// gives 1. An empty polygon gives 0.
float Canvas::signed_area(const std::vector<vec2>& poly) {
  float a = 0;
  for (size_t i = 0, n = poly.size(); i < n; ++i) a += cross(poly[i], poly[(i + 1) % n]);
  return a * 0.5f;
}

std::vector<vec2> Canvas::clip_to_disc(const std::vector<vec2>& polygon, vec2 c, float r,
                                       int segments) {
  segments = std::max(3, segments);
  // Wholly inside the n-gon's inner circle: nothing to cut (the common case on a minimap).
  float inner = r * std::cos(3.14159265f / float(segments));
  float far2 = 0;
  for (vec2 p : polygon) far2 = std::max(far2, glm::dot(p - c, p - c));
  if (far2 <= inner * inner) return polygon;
  // One extra point repeats the first, so ring[k + 1] exists for the last side too.
  std::vector<vec2> ring(size_t(segments) + 1);
  for (int k = 0; k <= segments; ++k) {
    float t = TAU * float(k) / float(segments);
    ring[k] = c + vec2(std::cos(t), std::sin(t)) * r;
  }
  std::vector<vec2> out = polygon, in;
  for (int k = 0; k < segments && !out.empty(); ++k) {
    vec2 a = ring[k], e = ring[k + 1] - a;
    bool all_in = true;
    // The ring runs clockwise on screen, so a point is inside a side when the cross product is not
    // negative. Sides that cut nothing are skipped without copying the list.
    for (vec2 p : out)
      if (cross(e, p - a) < 0) {
        all_in = false;
        break;
      }
    if (all_in) continue;
    in.swap(out);
    out.clear();
    for (size_t i = 0, n = in.size(); i < n; ++i) {
      vec2 p = in[i], q = in[(i + 1) % n];
      float sp = cross(e, p - a), sq = cross(e, q - a);
      if (sp >= 0) out.push_back(p);
      // sp and sq lie on different sides here, so sp - sq can't be zero. With sp = 3 and sq = -1
      // the cut falls 3/4 of the way from p to q.
      if ((sp >= 0) != (sq >= 0)) out.push_back(p + (q - p) * (sp / (sp - sq)));
    }
  }
  return out;
}

// Checks that all turns go the same way, ignoring nearly straight ones. Fewer than three points,
// or points all on one line, answer false, which sends callers to triangulate rather than a fan.
bool Canvas::is_convex(const std::vector<vec2>& poly) {
  size_t n = poly.size();
  if (n < 3) return false;
  float sign = 0;
  for (size_t i = 0; i < n; ++i) {
    vec2 a = poly[i], b = poly[(i + 1) % n], c = poly[(i + 2) % n];
    float z = cross(b - a, c - b);
    if (std::abs(z) < 1e-6f) continue;
    if (sign == 0)
      sign = z;
    else if ((z > 0) != (sign > 0))
      return false;
  }
  return sign != 0;
}

// Cuts off one corner at a time. Each pass of the outer loop removes a vertex or falls back to a
// fan and returns, so it ends. An outline of 6 corners with none dropped gives 4 triangles, and
// the indices refer to poly in its given order.
std::vector<uint32_t> Canvas::triangulate(const std::vector<vec2>& poly) {
  std::vector<uint32_t> tris;
  size_t n = poly.size();
  if (n < 3) return tris;
  std::vector<uint32_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint32_t(i);
  // The ear tests assume positive winding, so an outline running the other way is walked
  // backwards; the points themselves stay put.
  if (signed_area(poly) < 0) std::reverse(v.begin(), v.end());
  auto inside = [](vec2 p, vec2 a, vec2 b, vec2 c) {
    return cross(b - a, p - a) >= 0 && cross(c - b, p - b) >= 0 && cross(a - c, p - c) >= 0;
  };
  while (v.size() > 3) {
    bool clipped = false;
    for (size_t i = 0; i < v.size() && !clipped; ++i) {
      size_t m = v.size();
      uint32_t ia = v[(i + m - 1) % m], ib = v[i], ic = v[(i + 1) % m];
      vec2 a = poly[ia], b = poly[ib], c = poly[ic];
      float turn = cross(b - a, c - b);
      // The limit grows with the squared edge lengths, so what counts as straight is the same for
      // tiny and huge polygons.
      if (std::abs(turn) <= 1e-7f * (glm::dot(b - a, b - a) + glm::dot(c - b, c - b))) {
        // A straight or doubled vertex adds no area: drop it.
        v.erase(v.begin() + long(i));
        clipped = true;
        continue;
      }
      if (turn < 0) continue;  // reflex
      bool ear = true;
      for (uint32_t j : v) {
        if (j == ia || j == ib || j == ic) continue;
        vec2 p = poly[j];
        // Outlines that touch themselves repeat a position under another index. inside() accepts
        // border points, so without this skip such a twin would block a valid ear.
        if (p == a || p == b || p == c) continue;
        if (inside(p, a, b, c)) {
          ear = false;
          break;
        }
      }
      if (!ear) continue;
      tris.insert(tris.end(), {ia, ib, ic});
      v.erase(v.begin() + long(i));
      clipped = true;
    }
    // A self-touching outline can leave no ear: fan what is left rather than loop forever.
    if (!clipped) {
      for (size_t i = 1; i + 1 < v.size(); ++i) tris.insert(tris.end(), {v[0], v[i], v[i + 1]});
      return tris;
    }
  }
  if (v.size() == 3 && std::abs(cross(poly[v[1]] - poly[v[0]], poly[v[2]] - poly[v[1]])) > 0)
    tris.insert(tris.end(), {v[0], v[1], v[2]});
  return tris;
}

std::vector<vec2> Canvas::rounded_rect_points(const Rect& r, float radius, int corner_segs) {
  // Half the shorter side is the most the corners can take before they overlap: a 40 by 10
  // rectangle asked for radius 8 gets 5.
  radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) * 0.5f);
  if (radius <= 0.0f)
    return {{r.x, r.y}, {r.right(), r.y}, {r.right(), r.bottom()}, {r.x, r.bottom()}};
  std::vector<vec2> pts;
  const float q = TAU / 4;
  struct Corner {
    vec2 c;
    float a0;
  };
  Corner corners[4] = {{{r.x + radius, r.y + radius}, 2 * q},
                       {{r.right() - radius, r.y + radius}, 3 * q},
                       {{r.right() - radius, r.bottom() - radius}, 0},
                       {{r.x + radius, r.bottom() - radius}, q}};
  // Corners go top left, top right, bottom right, bottom left, clockwise on screen, with
  // corner_segs + 1 points each. At the largest radius neighbouring arcs share an end point;
  // path_normals copes with the zero-length edge.
  for (const Corner& k : corners) {
    std::vector<vec2> arc = arc_points(k.c, radius, k.a0, k.a0 + q, corner_segs);
    pts.insert(pts.end(), arc.begin(), arc.end());
  }
  return pts;
}

// ---- tessellation in target pixels ----

// Miter normals of a path, pointing outward for a closed polygon of positive orientation.
static void path_normals(const std::vector<vec2>& pts, bool closed, float orient,
                         std::vector<vec2>& out) {
  // An open path needs at least two points, or there is no edge to take a normal from; a closed
  // path has one more edge, back to the start.
  size_t n = pts.size();
  out.assign(n, vec2(0));
  size_t edges = closed ? n : n - 1;
  std::vector<vec2> en(edges, vec2(0));
  vec2 last(0);
  for (size_t i = 0; i < edges; ++i) {
    vec2 d = pts[(i + 1) % n] - pts[i];
    float len = glm::length(d);
    // Turns the edge by a quarter and scales it to length 1. A zero-length edge keeps the previous
    // normal instead of dividing by zero.
    if (len > 1e-6f) last = vec2(d.y, -d.x) * (orient / len);
    en[i] = last;
  }
  // Zero-length edges at the start borrow the first real normal.
  for (size_t i = 0; i < edges && en[i] == vec2(0); ++i) en[i] = last;
  for (size_t i = 0; i < n; ++i) {
    vec2 n0, n1;
    if (closed) {
      n0 = en[(i + edges - 1) % edges];
      n1 = en[i];
    } else {
      n0 = en[i == 0 ? 0 : i - 1];
      n1 = en[std::min(i, edges - 1)];
    }
    vec2 m = (n0 + n1) * 0.5f;
    float d2 = glm::dot(m, m);
    // Stretches the averaged normal so an offset of 1 moves both edges by 1. At a right angle
    // (0,-1) and (1,0) average to (0.5,-0.5) with d2 = 0.5, giving (1,-1). The floor of 1/16
    // limits the spike at sharp corners to 4 times the offset.
    if (d2 > 1e-6f) m *= 1.0f / std::max(d2, 1.0f / 16.0f);
    out[i] = m;
  }
}

void Canvas::fill_path(const std::vector<vec2>& pts, const std::vector<uint32_t>& tris, Color c,
                       float feather_in, float feather_out) {
  size_t n = pts.size();
  if (n < 3 || tris.empty()) return;
  uint32_t first_vertex = uint32_t(vertices_.size()), first_index = uint32_t(indices_.size());
  float orient = signed_area(pts) >= 0 ? 1.0f : -1.0f;
  path_normals(pts, true, orient, normals_);
  // The transparent colour keeps the same red, green and blue, so the edge fades in alpha alone
  // and doesn't drift toward black.
  uint32_t col = pack(c), clear = pack(c.with_alpha(0));
  uint32_t base = uint32_t(vertices_.size());
  for (size_t i = 0; i < n; ++i) {
    add_vertex(pts[i] - normals_[i] * feather_in, col);
    add_vertex(pts[i] + normals_[i] * feather_out, clear);
  }
  // Vertices alternate inner and outer, so outline point t has its inner vertex at base + 2 * t.
  // The loop after this joins the two rings with the fading band.
  for (uint32_t t : tris) indices_.push_back(base + 2 * t);
  for (size_t i = 0; i < n; ++i) {
    uint32_t a = base + 2 * uint32_t(i), b = base + 2 * uint32_t((i + 1) % n);
    indices_.insert(indices_.end(), {a, b, b + 1, a, b + 1, a + 1});
  }
  commit({}, first_vertex, first_index);
}

void Canvas::stroke_path(const std::vector<vec2>& pts, bool closed, float off_out, float off_in,
                         Color c) {
  size_t n = pts.size();
  if (n < 2) return;
  uint32_t first_vertex = uint32_t(vertices_.size()), first_index = uint32_t(indices_.size());
  float orient = closed && signed_area(pts) < 0 ? -1.0f : 1.0f;
  path_normals(pts, closed, orient, normals_);
  float band = off_out - off_in;
  uint32_t base = uint32_t(vertices_.size());
  uint32_t clear = pack(c.with_alpha(0));
  int rows;
  // From one pixel up, two solid rows lie between two clear ones. A centred width of 3 puts them
  // at 2, 1, -1 and -2 from the path; at exactly one pixel the solid rows coincide.
  if (band >= 2 * FEATHER) {
    uint32_t col = pack(c);
    rows = 4;
    for (size_t i = 0; i < n; ++i) {
      vec2 p = pts[i], m = normals_[i];
      add_vertex(p + m * (off_out + FEATHER), clear);
      add_vertex(p + m * (off_out - FEATHER), col);
      add_vertex(p + m * (off_in + FEATHER), col);
      add_vertex(p + m * (off_in - FEATHER), clear);
    }
  } else {
    // Thinner than a pixel: a one-pixel line whose strength is the width.
    uint32_t col = pack(c.with_alpha(c.a * std::max(band, 0.0f) / (2 * FEATHER)));
    float mid = (off_out + off_in) * 0.5f;
    rows = 3;
    for (size_t i = 0; i < n; ++i) {
      vec2 p = pts[i], m = normals_[i];
      add_vertex(p + m * (mid + 2 * FEATHER), clear);
      add_vertex(p + m * mid, col);
      add_vertex(p + m * (mid - 2 * FEATHER), clear);
    }
  }
  // An open path gets no segment back to its start and no caps, so its ends are cut straight at
  // the first and last points.
  size_t segs = closed ? n : n - 1;
  for (size_t i = 0; i < segs; ++i) {
    uint32_t a = base + uint32_t(rows * i), b = base + uint32_t(rows * ((i + 1) % n));
    for (int k = 0; k + 1 < rows; ++k)
      indices_.insert(indices_.end(), {a + k, b + k, b + k + 1, a + k, b + k + 1, a + k + 1});
  }
  commit({}, first_vertex, first_index);
}

// Joins the first point to each following pair: 4 points give (0,1,2) and (0,2,3). It fits convex
// outlines, and a pie whose first point is its centre.
static std::vector<uint32_t> fan(size_t n) {
  std::vector<uint32_t> t;
  for (size_t i = 1; i + 1 < n; ++i) t.insert(t.end(), {0u, uint32_t(i), uint32_t(i + 1)});
  return t;
}

// ---- shapes ----

void Canvas::fill_rect(const Rect& r, Color c) {
  fill_rounded_rect(r, 0, c);
}

void Canvas::fill_rounded_rect(const Rect& r, float radius, Color c) {
  if (r.empty() || c.a <= 0) return;
  float s = scale();
  Rect t(to_target(r.pos()), r.size() * s);
  // Allows a thousandth of a pixel, since scaling can leave a border that is meant to be whole
  // slightly off.
  auto whole = [](float v) { return std::abs(v - std::round(v)) < 1e-3f; };
  if (radius * s < 1e-3f && whole(t.x) && whole(t.y) && whole(t.right()) && whole(t.bottom())) {
    // Edges on pixel borders need no soft fringe: two triangles.
    const uint32_t first_vertex = uint32_t(vertices_.size()), first = uint32_t(indices_.size());
    const uint32_t col = pack(c);
    const uint32_t a = add_vertex(t.pos(), col);
    add_vertex({t.right(), t.y}, col);
    add_vertex({t.right(), t.bottom()}, col);
    add_vertex({t.x, t.bottom()}, col);
    indices_.insert(indices_.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
    commit({}, first_vertex, first);
    return;
  }
  auto pts = rounded_rect_points(t, radius * s, std::max(2, circle_segments(radius * s) / 4));
  fill_path(pts, fan(pts.size()), c, FEATHER, FEATHER);
}

void Canvas::stroke_rounded_rect(const Rect& r, float radius, float width, Color c) {
  if (r.empty() || width <= 0 || c.a <= 0) return;
  float s = scale();
  Rect t(to_target(r.pos()), r.size() * s);
  auto pts = rounded_rect_points(t, radius * s, std::max(2, circle_segments(radius * s) / 4));
  // Capped at half the shorter side, so the inner edges of a thick border meet in the middle
  // instead of crossing.
  float w = std::min(width * s, std::min(t.w, t.h) * 0.5f);
  stroke_path(pts, true, 0, -w, c);
}

void Canvas::fill_rounded_rect_shadow(const Rect& r, float radius, float size, Color c) {
  if (r.empty() || c.a <= 0) return;
  float s = scale();
  Rect t(to_target(r.pos()), r.size() * s);
  auto pts = rounded_rect_points(t, radius * s, std::max(2, circle_segments(radius * s) / 4));
  // Full colour reaches the outline itself and fades outward only; the fade is at least one pixel
  // wide, so a shadow of size 0 still has a soft edge.
  fill_path(pts, fan(pts.size()), c, 0, std::max(size * s, FEATHER * 2));
}

void Canvas::fill_circle(vec2 centre, float radius, Color c) {
  if (radius <= 0 || c.a <= 0) return;
  float r = radius * scale();
  int n = circle_segments(r);
  auto pts = arc_points(to_target(centre), r, 0, TAU, n);
  pts.pop_back();
  fill_path(pts, fan(pts.size()), c, FEATHER, FEATHER);
}

void Canvas::stroke_circle(vec2 centre, float radius, float width, Color c) {
  float r = radius * scale(), w = width * scale();
  if (r <= 0 || w <= 0 || c.a <= 0) return;
  int n = circle_segments(r + w * 0.5f);
  auto pts = arc_points(to_target(centre), r, 0, TAU, n);
  pts.pop_back();
  // The inner offset stops at the centre: radius 2 with width 6 spans offsets 3 to -2, a disc of
  // radius 5, where -3 would fold through the centre.
  stroke_path(pts, true, w * 0.5f, -std::min(w * 0.5f, r), c);
}

void Canvas::fill_ring(vec2 centre, float inner_radius, float outer_radius, Color c) {
  if (outer_radius <= inner_radius) return;
  if (inner_radius <= 0) return fill_circle(centre, outer_radius, c);
  // Radii 4 and 10 become a line of width 6 on radius 7.
  float mid = (inner_radius + outer_radius) * 0.5f;
  stroke_circle(centre, mid, outer_radius - inner_radius, c);
}

void Canvas::stroke_arc(vec2 centre, float radius, float a0, float a1, float width, Color c,
                        int segments) {
  float r = radius * scale(), w = width * scale();
  if (r <= 0 || w <= 0 || c.a <= 0 || a0 == a1) return;
  float sweep = std::min(std::abs(a1 - a0), TAU);
  if (segments <= 0)
    segments = std::max(2, int(std::ceil(circle_segments(r + w * 0.5f) * sweep / TAU)));
  if (sweep >= TAU - 1e-4f) return stroke_circle(centre, radius, width, c);
  // The sweep was cut to one turn as a plain size; copysign gives back the direction from a0 to
  // a1.
  auto pts = arc_points(to_target(centre), r, a0, a0 + std::copysign(sweep, a1 - a0), segments);
  stroke_path(pts, false, w * 0.5f, -w * 0.5f, c);
}

void Canvas::fill_pie(vec2 centre, float radius, float a0, float a1, Color c) {
  float r = radius * scale();
  if (r <= 0 || c.a <= 0 || a0 == a1) return;
  float sweep = std::min(std::abs(a1 - a0), TAU);
  if (sweep >= TAU - 1e-4f) return fill_circle(centre, radius, c);
  int segs = std::max(2, int(std::ceil(circle_segments(r) * sweep / TAU)));
  vec2 ct = to_target(centre);
  // The centre comes first so that the fan spreads from it. This fills slices of more than half a
  // turn correctly, although their outline is not convex.
  std::vector<vec2> pts{ct};
  auto arc = arc_points(ct, r, a0, a0 + std::copysign(sweep, a1 - a0), segs);
  pts.insert(pts.end(), arc.begin(), arc.end());
  fill_path(pts, fan(pts.size()), c, FEATHER, FEATHER);
}

void Canvas::line(vec2 a, vec2 b, float width, Color c) {
  polyline({a, b}, width, c, false);
}

void Canvas::polyline(const std::vector<vec2>& points, float width, Color c, bool closed) {
  if (points.size() < 2 || width <= 0 || c.a <= 0) return;
  float w = width * scale();
  stroke_path(transformed(points), closed, w * 0.5f, -w * 0.5f, c);
}

void Canvas::fill_polygon(const std::vector<vec2>& points, Color c) {
  if (points.size() < 3 || c.a <= 0) return;
  auto pts = transformed(points);
  // Convexity is judged after the transform, in target pixels. Points all on one line yield no
  // triangles, and fill_path then draws nothing.
  fill_path(pts, is_convex(pts) ? fan(pts.size()) : triangulate(pts), c, FEATHER, FEATHER);
}

void Canvas::fill_polygon_in_disc(const std::vector<vec2>& points, vec2 centre, float radius,
                                  Color c) {
  if (points.size() < 3 || radius <= 0 || c.a <= 0) return;
  // Uses the same segment count and starting angle as fill_circle, so the cut edge follows the
  // outline of a disc drawn there with the same radius.
  auto pts = clip_to_disc(transformed(points), to_target(centre), radius * scale(),
                          circle_segments(radius * scale()));
  if (pts.size() >= 3)
    fill_path(pts, is_convex(pts) ? fan(pts.size()) : triangulate(pts), c, FEATHER, FEATHER);
}

// Draws the quad without a soft edge. The tint's alpha takes the current opacity through pack.
void Canvas::textured_rect(const Rect& r, const CanvasTexture& tex, const Rect& uv, Color tint) {
  if (r.empty()) return;
  uint32_t first_vertex = uint32_t(vertices_.size()), first_index = uint32_t(indices_.size());
  vec2 a = to_target(r.pos()), b = to_target(r.pos() + r.size());
  uint32_t col = pack(tint);
  uint32_t i0 = add_vertex(a, {uv.x, uv.y}, col);
  add_vertex({b.x, a.y}, {uv.right(), uv.y}, col);
  add_vertex(b, {uv.right(), uv.bottom()}, col);
  add_vertex({a.x, b.y}, {uv.x, uv.bottom()}, col);
  indices_.insert(indices_.end(), {i0, i0 + 1, i0 + 2, i0, i0 + 2, i0 + 3});
  commit(tex, first_vertex, first_index);
}

void Canvas::fill_disc_quad(vec2 centre, float radius, Color c) {
  const float r = radius * scale();
  if (r <= 0 || c.a <= 0) return;
  // The radius of the circle as large as fill_circle's polygon, so a dot keeps its weight.
  const float n = float(circle_segments(r));
  // The polygon's area is n / 2 * r² * sin(TAU / n); equating it to a circle's area gives this
  // factor. With 8 segments the radius shrinks to about 0.949 of r.
  round_quad(to_target(centre), r * std::sqrt(n * std::sin(TAU / n) / TAU), 0.0f, c);
}

void Canvas::stroke_circle_quad(vec2 centre, float radius, float width, Color c) {
  const float r = radius * scale(), w = width * scale();
  if (r <= 0 || w <= 0 || c.a <= 0) return;
  // On the circle as long as stroke_circle's polygon.
  const float n = float(circle_segments(r + w * 0.5f));
  // The polygon's length is 2 * n * r * sin(pi / n); dividing by TAU gives the radius of an
  // equally long circle, about 0.97 of r with 8 segments.
  round_quad(to_target(centre), r * n * std::sin(TAU * 0.5f / n) / (TAU * 0.5f), w * 0.5f, c);
}

void Canvas::round_quad(vec2 ct, float r, float half_width, Color c) {
  const uint32_t first_vertex = uint32_t(vertices_.size()), first = uint32_t(indices_.size());
  // The quad reaches a pixel past the soft edge; its corners carry their offset in radii.
  const float e = r + half_width + 2 * FEATHER, k = e / r;
  const uint32_t col = pack(c);
  const uint32_t a = add_vertex(ct + vec2(-e, -e), {-k, -k}, col);
  add_vertex(ct + vec2(e, -e), {k, -k}, col);
  add_vertex(ct + vec2(e, e), {k, k}, col);
  add_vertex(ct + vec2(-e, e), {-k, k}, col);
  indices_.insert(indices_.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
  // A half width of 1.5 becomes 384. Very thin lines are raised to 1, because 0 means a filled
  // disc. The value is part of the texture, so circle lines of different widths can't share a
  // command.
  const unsigned half = half_width > 0 ? std::max(1u, unsigned(std::lround(half_width * 256))) : 0;
  commit({CanvasTexture::Kind::Round, half, false}, first_vertex, first);
}

// ---- text ----

void Canvas::glyph_quad(const Glyph& g, vec2 at, uint32_t col) {
  // A glyph with no width has nothing to draw; its advance was already counted by text().
  if (g.w <= 0) return;
  uint32_t first_vertex = uint32_t(vertices_.size()), first_index = uint32_t(indices_.size());
  vec2 a = at + vec2(float(g.x0), float(g.y0)), b = a + vec2(float(g.w), float(g.h));
  uint32_t i0 = add_vertex(a, {g.u0, g.v0}, col);
  add_vertex({b.x, a.y}, {g.u1, g.v0}, col);
  add_vertex(b, {g.u1, g.v1}, col);
  add_vertex({a.x, b.y}, {g.u0, g.v1}, col);
  indices_.insert(indices_.end(), {i0, i0 + 1, i0 + 2, i0, i0 + 2, i0 + 3});
  commit({CanvasTexture::Kind::FontPage, unsigned(g.page), false}, first_vertex, first_index);
}

float Canvas::text(vec2 pos, std::string_view txt, const TextStyle& style) {
  if (!font_ || !font_->loaded() || txt.empty()) return 0;
  float s = scale();
  float px = float(Font::pixel_size(style.size * s));
  // Declared outside the block because txt becomes a view into it and is read until the end of the
  // function.
  std::string elided;
  if (style.max_width > 0 && font_->measure(txt, px, style.style) > style.max_width * s) {
    elided = font_->elide(txt, px, style.max_width * s, style.style);
    txt = elided;
  }
  // Pen positions once; the outline pass and the letters both use them.
  pens_.clear();
  float pen = 0;
  for (size_t p = 0; p < txt.size();) {
    uint32_t cp = utf8::next(txt, p);
    if (cp == '\n' || cp == '\r') continue;
    size_t peek = p;
    // Looks ahead through a copy of the position, so p doesn't move. The advance takes the
    // following character into account; 0 stands for none, at the end or before a line break.
    uint32_t next = p < txt.size() ? utf8::next(txt, peek) : 0;
    if (next == '\n' || next == '\r') next = 0;
    pens_.push_back({cp, pen});
    pen += font_->advance(cp, next, px, style.style);
  }
  vec2 at = to_target(pos);
  if (style.align == TextAlign::Center) at.x -= pen * 0.5f;
  if (style.align == TextAlign::Right) at.x -= pen;
  // The start and later each pen are rounded to whole pixels, so glyph pixels aren't smeared. Pens
  // are rounded from their exact sums, so errors don't add up along the line.
  at = {std::floor(at.x + 0.5f), std::floor(at.y + 0.5f)};
  int outline = int(std::lround(style.outline * s));
  // All outlines are drawn before any letter, so the outline of one letter can't cover its
  // neighbour. An outline under half a target pixel rounds to 0 and is left out.
  if (outline > 0 && style.outline_color.a > 0) {
    uint32_t col = pack(style.outline_color);
    for (const Pen& p : pens_)
      glyph_quad(font_->glyph(p.cp, px, style.style, outline),
                 {at.x + std::floor(p.x + 0.5f), at.y}, col);
  }
  if (style.color.a > 0) {
    uint32_t col = pack(style.color);
    for (const Pen& p : pens_)
      glyph_quad(font_->glyph(p.cp, px, style.style), {at.x + std::floor(p.x + 0.5f), at.y}, col);
  }
  return pen / s;
}

void Canvas::text_block(const Rect& r, std::string_view txt, const TextStyle& style, float valign) {
  if (!font_ || !font_->loaded() || txt.empty()) return;
  float s = scale();
  float px = float(Font::pixel_size(style.size * s));
  auto lines = font_->wrap(txt, px, r.w * s, style.style);
  float line_h = font_->line_height(px, style.style) / s;
  // valign shares out the spare height: three lines of 20 in a height of 100 leave 40, so 0.5
  // starts 20 down. Text taller than the rectangle spills over, as nothing clips it here.
  float top = r.y + (r.h - line_h * float(lines.size())) * valign;
  float ascent = font_->ascent(px, style.style) / s;
  TextStyle line_style = style;
  // The lines are already wrapped to the rectangle, so text() must not shorten them again.
  line_style.max_width = 0;
  float x = style.align == TextAlign::Left     ? r.x
            : style.align == TextAlign::Center ? r.x + r.w * 0.5f
                                               : r.right();
  for (size_t i = 0; i < lines.size(); ++i)
    text({x, top + ascent + line_h * float(i)}, lines[i], line_style);
}

glm::vec2 Canvas::measure_text(std::string_view txt, const TextStyle& style) const {
  if (!font_ || !font_->loaded()) return {0, 0};
  float s = scale();
  float px = float(Font::pixel_size(style.size * s));
  float w = font_->measure(txt, px, style.style);
  if (style.max_width > 0 && w > style.max_width * s)
    w = font_->measure(font_->elide(txt, px, style.max_width * s, style.style), px, style.style);
  // Measured at the rounded pixel size that text() draws with, then divided by the scale, so the
  // local size can vary slightly from one scale to another. Empty text still has a line's height.
  return vec2(w, font_->line_height(px, style.style)) / s;
}

glm::vec2 Canvas::measure_block(std::string_view txt, const TextStyle& style,
                                float wrap_width) const {
  if (!font_ || !font_->loaded()) return {0, 0};
  float s = scale();
  float px = float(Font::pixel_size(style.size * s));
  auto lines = font_->wrap(txt, px, wrap_width * s, style.style);
  float w = 0;
  // The widest wrapped line sets the width, which can be less than wrap_width.
  for (const auto& l : lines) w = std::max(w, font_->measure(l, px, style.style));
  return vec2(w, font_->line_height(px, style.style) * float(lines.size())) / s;
}

}  // namespace wz
