#include "engine/canvas.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace wz {
namespace {

constexpr float PI = 3.14159265f;
using glm::vec2;

float tri_area(vec2 a, vec2 b, vec2 c) {
  return 0.5f * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
}

uint8_t alpha_of(const CanvasVertex& v) {
  return uint8_t(v.color >> 24);
}

// Area covered by the triangles whose corners are all fully opaque: the shape's solid core.
float solid_area(const Canvas& c) {
  float sum = 0;
  const auto& v = c.vertices();
  const auto& ix = c.indices();
  for (size_t i = 0; i + 2 < ix.size(); i += 3) {
    const CanvasVertex &a = v[ix[i]], &b = v[ix[i + 1]], &d = v[ix[i + 2]];
    if (alpha_of(a) == 255 && alpha_of(b) == 255 && alpha_of(d) == 255)
      sum += std::abs(tri_area({a.x, a.y}, {b.x, b.y}, {d.x, d.y}));
  }
  return sum;
}

TEST(CanvasGeometry, ArcPointsLieOnTheCircleAndHitBothEnds) {
  vec2 c(100, 50);
  auto pts = Canvas::arc_points(c, 40, 0.25f, 2.0f, 16);
  ASSERT_EQ(pts.size(), 17u);
  for (vec2 p : pts) EXPECT_NEAR(glm::distance(p, c), 40.0f, 1e-3f);
  EXPECT_NEAR(pts.front().x, c.x + 40 * std::cos(0.25f), 1e-3f);
  EXPECT_NEAR(pts.back().y, c.y + 40 * std::sin(2.0f), 1e-3f);
  // Larger circles get more segments, and the chord never strays more than a quarter pixel.
  int last = 0;
  for (float r : {2.f, 10.f, 40.f, 84.f, 300.f}) {
    int n = Canvas::circle_segments(r);
    EXPECT_GE(n, last);
    EXPECT_LE(r * (1 - std::cos(PI / n)), 0.26f) << r;
    last = n;
  }
}

TEST(CanvasGeometry, StrokedArcStaysInItsBand) {
  Canvas c;
  c.begin(400, 400);
  c.stroke_arc({200, 200}, 60, 0, PI, 8, colors::WHITE);
  ASSERT_FALSE(c.vertices().empty());
  for (const CanvasVertex& v : c.vertices()) {
    float d = glm::distance(vec2(v.x, v.y), vec2(200, 200));
    // Half the width plus the half-pixel soft edge, lengthened a little by the miter joints.
    EXPECT_GE(d, 60 - 4 - 0.55f);
    EXPECT_LE(d, 60 + 4 + 0.55f);
    EXPECT_GE(v.y, 200 - 0.6f);  // 0..pi runs through the lower half (y grows downward)
  }
  // The solid band covers about half an annulus of width 7 (8 less the soft edges).
  float expect = PI * 60 * 7;
  EXPECT_NEAR(solid_area(c), expect, expect * 0.03f);
}

TEST(CanvasGeometry, PieCoversItsSector) {
  Canvas c;
  c.begin(400, 400);
  c.fill_pie({100, 100}, 50, -PI / 2, 0, colors::WHITE);  // a quarter, from the top clockwise
  float full = PI * 50 * 50 / 4;
  EXPECT_NEAR(solid_area(c), full, full * 0.06f);
  for (const CanvasVertex& v : c.vertices()) {
    EXPECT_GE(v.x, 100 - 0.8f);
    EXPECT_LE(v.y, 100 + 0.8f);
  }
  // A sweep past half a turn is concave at the centre and still covers its share.
  Canvas big;
  big.begin(400, 400);
  big.fill_pie({100, 100}, 50, -PI / 2, -PI / 2 + 2 * PI * 0.75f, colors::WHITE);
  EXPECT_NEAR(solid_area(big), 3 * full, 3 * full * 0.05f);
}

TEST(CanvasGeometry, DiscClipKeepsOnlyWhatLiesInside) {
  vec2 c(0, 0);
  int n = Canvas::circle_segments(30);
  // A square larger than the disc becomes the disc's polygon.
  auto big = Canvas::clip_to_disc({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}, c, 30, n);
  ASSERT_GE(big.size(), size_t(n));
  for (vec2 p : big) EXPECT_LE(glm::length(p), 30.0f + 1e-3f);
  // The inscribed polygon loses a sliver at each chord (at most a quarter pixel deep).
  EXPECT_NEAR(std::abs(Canvas::signed_area(big)), PI * 900, PI * 900 * 0.02f);
  // A square inside is untouched; one outside vanishes.
  auto inside = Canvas::clip_to_disc({{-5, -5}, {5, -5}, {5, 5}, {-5, 5}}, c, 30, n);
  EXPECT_NEAR(std::abs(Canvas::signed_area(inside)), 100.0f, 1e-3f);
  EXPECT_TRUE(Canvas::clip_to_disc({{50, 50}, {60, 50}, {60, 60}}, c, 30, n).empty());
  // A half plane through the centre keeps half the disc, in either winding.
  auto half = Canvas::clip_to_disc({{0, -100}, {0, 100}, {100, 100}, {100, -100}}, c, 30, n);
  EXPECT_NEAR(std::abs(Canvas::signed_area(half)), PI * 450, PI * 450 * 0.02f);
  for (vec2 p : half) EXPECT_GE(p.x, -1e-3f);
}

TEST(CanvasGeometry, ConcavePolygonsTriangulateWithoutSpill) {
  std::vector<std::vector<vec2>> shapes = {
      {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 40}, {0, 40}},                      // an L
      {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},  // a U
  };
  std::vector<vec2> star;
  for (int i = 0; i < 10; ++i) {
    float a = i * PI / 5, r = i % 2 ? 12.0f : 30.0f;
    star.push_back({std::cos(a) * r, std::sin(a) * r});
  }
  shapes.push_back(star);
  for (auto s : shapes) {
    for (int flip = 0; flip < 2; ++flip) {
      if (flip) std::reverse(s.begin(), s.end());
      auto tris = Canvas::triangulate(s);
      ASSERT_EQ(tris.size(), (s.size() - 2) * 3);
      float sum = 0;
      for (size_t i = 0; i < tris.size(); i += 3) {
        float a = tri_area(s[tris[i]], s[tris[i + 1]], s[tris[i + 2]]);
        EXPECT_GT(a, 0) << "every triangle keeps one winding";
        sum += a;
        // The centroid of every triangle lies inside the polygon (no triangle in a notch).
        vec2 m = (s[tris[i]] + s[tris[i + 1]] + s[tris[i + 2]]) / 3.0f;
        bool in = false;
        for (size_t j = 0, k = s.size() - 1; j < s.size(); k = j++)
          if ((s[j].y > m.y) != (s[k].y > m.y) &&
              m.x < (s[k].x - s[j].x) * (m.y - s[j].y) / (s[k].y - s[j].y) + s[j].x)
            in = !in;
        EXPECT_TRUE(in);
      }
      EXPECT_NEAR(sum, std::abs(Canvas::signed_area(s)), 1e-2f);
    }
  }
  // Repeated and straight-line points are tolerated.
  auto tris = Canvas::triangulate({{0, 0}, {10, 0}, {10, 0}, {20, 0}, {20, 20}, {0, 20}});
  float sum = 0;
  std::vector<vec2> p{{0, 0}, {10, 0}, {10, 0}, {20, 0}, {20, 20}, {0, 20}};
  for (size_t i = 0; i < tris.size(); i += 3)
    sum += std::abs(tri_area(p[tris[i]], p[tris[i + 1]], p[tris[i + 2]]));
  EXPECT_NEAR(sum, 400.0f, 1e-3f);
}

TEST(CanvasGeometry, RoundedRectsStayInsideTheirBoxAndBordersInsideThat) {
  Canvas c;
  c.begin(200, 200);
  Rect r(20, 30, 100, 60);
  c.fill_rounded_rect(r, 8, colors::WHITE);
  for (const CanvasVertex& v : c.vertices()) {
    EXPECT_GE(v.x, r.x - 0.51f);
    EXPECT_LE(v.x, r.right() + 0.51f);
    EXPECT_GE(v.y, r.y - 0.51f);
    EXPECT_LE(v.y, r.bottom() + 0.51f);
  }
  // Solid area: the box less its rounded corners (less the half-pixel soft edge).
  float expect = (100 - 1) * (60 - 1) - (4 - PI) * 7.5f * 7.5f;
  EXPECT_NEAR(solid_area(c), expect, expect * 0.01f);
  Canvas b;
  b.begin(200, 200);
  b.stroke_rounded_rect(r, 8, 2, colors::WHITE);
  // Signed distance to the rounded box: the border's vertices lie from its edge (plus the soft
  // half pixel) to two pixels inside it (minus the soft half pixel); the corner chords may sit
  // a quarter pixel further in.
  auto sdf = [&](vec2 p) {
    vec2 half(r.w / 2, r.h / 2), q = glm::abs(p - r.center()) - (half - vec2(8));
    return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - 8;
  };
  for (const CanvasVertex& v : b.vertices()) {
    float d = sdf({v.x, v.y});
    EXPECT_LE(d, 0.55f);
    EXPECT_GE(d, -2.8f);
  }
}

TEST(CanvasGeometry, TransformScalesAndOpacityFades) {
  Canvas c;
  c.begin(300, 300);
  c.push_transform({10, 20}, 2.0f);
  c.push_opacity(0.5f);
  c.fill_rect(Rect(0.25f, 0, 10, 10), Color(1, 1, 1, 1));
  c.pop_opacity();
  c.pop_transform();
  float x0 = 1e9f, x1 = -1e9f;
  for (const CanvasVertex& v : c.vertices()) {
    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
    EXPECT_LE(alpha_of(v), 128);
  }
  // Edges between pixels (10.5 and 30.5) get half a pixel of soft fringe on either side.
  EXPECT_NEAR(x0, 10.0f, 1e-3f);
  EXPECT_NEAR(x1, 31.0f, 1e-3f);

  // On pixel borders the fringe would cover no pixel: the rectangle is two plain triangles.
  c.begin(300, 300);
  c.push_transform({10, 20}, 2.0f);
  c.fill_rect(Rect(0, 0, 10, 10), Color(1, 1, 1, 1));
  ASSERT_EQ(c.indices().size(), 6u);
  for (const CanvasVertex& v : c.vertices()) {
    EXPECT_TRUE(v.x == 10.0f || v.x == 30.0f) << v.x;
    EXPECT_TRUE(v.y == 20.0f || v.y == 40.0f) << v.y;
  }
}

TEST(CanvasBatching, ShapesShareOneDrawUntilAClipEdgeIsCrossed) {
  Canvas c;
  c.begin(200, 200);
  c.fill_rect(Rect(0, 0, 50, 50), colors::WHITE);
  c.fill_circle({100, 100}, 20, colors::WHITE);
  c.push_clip(Rect(0, 0, 100, 100));
  c.fill_rect(Rect(10, 10, 20, 20), colors::WHITE);  // wholly inside: no clip needed
  EXPECT_EQ(c.commands().size(), 1u);
  c.fill_rect(Rect(80, 80, 40, 40), colors::WHITE);  // crosses the clip edge
  ASSERT_EQ(c.commands().size(), 2u);
  EXPECT_TRUE(c.commands()[1].clipped);
  EXPECT_EQ(c.commands()[1].clip, Rect(0, 0, 100, 100));
  c.fill_rect(Rect(20, 20, 10, 10), colors::WHITE);  // inside: joins the clipped batch
  EXPECT_EQ(c.commands().size(), 2u);
  c.pop_clip();
  c.textured_rect(Rect(0, 0, 10, 10), CanvasTexture::gl(7));
  ASSERT_EQ(c.commands().size(), 3u);
  EXPECT_EQ(c.commands()[2].texture.id, 7u);
  uint32_t total = 0;
  for (const auto& cmd : c.commands()) {
    EXPECT_EQ(cmd.first_index, total);
    total += cmd.index_count;
  }
  EXPECT_EQ(total, c.indices().size());
  for (uint32_t i : c.indices()) EXPECT_LT(i, c.vertices().size());
}

TEST(CanvasText, TextSharesTheBatchAndKeepsToMaxWidth) {
  Font font;
  ASSERT_TRUE(font.load_default()) << font.error();
  Canvas c;
  c.set_font(&font);
  c.begin(400, 100);
  c.fill_rect(Rect(0, 0, 400, 100), colors::BLACK);
  TextStyle st;
  st.size = 16;
  float w = c.text({10, 40}, "Schließen", st);
  EXPECT_GT(w, 40);
  EXPECT_EQ(c.commands().size(), 1u);  // glyphs and the plate come from one atlas page
  st.max_width = 30;
  float cut = c.text({10, 80}, "Wirklich löschen?", st);
  EXPECT_LE(cut, 30.5f);
  // Outlined text puts the outline under the letters and grows the drawn area.
  Canvas o;
  o.set_font(&font);
  o.begin(400, 100);
  TextStyle plain;
  plain.size = 24;
  o.text({10, 50}, "Stufe", plain);
  size_t plain_quads = o.vertices().size() / 4;
  TextStyle outlined = plain;
  outlined.outline = 8;
  Canvas o2;
  o2.set_font(&font);
  o2.begin(400, 100);
  o2.text({10, 50}, "Stufe", outlined);
  EXPECT_EQ(o2.vertices().size() / 4, plain_quads * 2);
  EXPECT_LT(o2.vertices()[0].x, o.vertices()[0].x - 3);
}

}  // namespace
}  // namespace wz
