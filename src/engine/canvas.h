#pragma once
// Immediate 2D drawing, batched: every call appends anti-aliased triangles (a half-pixel
// feathered edge, so no multisampling is needed) to one vertex list, and the list is split into
// draw commands only where the texture or the clip rectangle changes. Solid shapes sample the
// font atlas's white texel, so shapes and text share one draw call. Tessellation is pure CPU
// work (the tests check its geometry); CanvasRenderer sends the result to GL.
//
// Coordinates are in local units, mapped to pixels of the target through a stack of
// translate+scale transforms; angles are radians, 0 along +x, growing clockwise on screen
// (y points down).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/color.h"
#include "engine/font.h"
#include "engine/rect.h"

namespace wz {

struct CanvasVertex {
  float x, y;  // target pixels
  float u, v;
  uint32_t color;  // Color::packed(): straight (not premultiplied) alpha
};

// What a draw command samples.
struct CanvasTexture {
  // Layer: a picture of earlier drawing the renderer keeps (see CanvasLayer). Round: no texture;
  // a quad whose pixels work out their coverage of a disc or circle line (see fill_disc_quad).
  enum class Kind : uint8_t { FontPage, Gl, Layer, Round };
  Kind kind = Kind::FontPage;
  // Atlas page or GL texture name; for Round the line's half width in 1/256 target pixels (0: a
  // filled disc).
  unsigned id = 0;
  bool premultiplied = false;  // GL textures whose colour is already multiplied by alpha
  constexpr bool operator==(const CanvasTexture&) const = default;
  static CanvasTexture gl(unsigned name, bool premultiplied = false) {
    return {Kind::Gl, name, premultiplied};
  }
};

struct CanvasCommand {
  CanvasTexture texture;
  bool clipped = false;
  Rect clip;  // target pixels
  uint32_t first_index = 0, index_count = 0;
};

class Canvas;

// A piece of drawing that stays the same from frame to frame, drawn once into a picture the
// renderer keeps under `key` and then shown as one textured rectangle: a software renderer pays
// per triangle, and a still frame of the interface needs few.
struct CanvasLayer {
  uint64_t key = 0;
  Rect rect;                        // target pixels, whole numbers: where the picture goes
  const Canvas* content = nullptr;  // the drawing
  Rect source;                      // the part of the content's pixels pictured (rect's size)
  bool redraw = true;               // the content changed since the picture was taken
  uint32_t first_vertex = 0;        // the four corners of its quad in the showing canvas
};

struct TextStyle {
  float size = 16;
  Color color = colors::WHITE;
  FontStyle style = FontStyle::Regular;
  float outline = 0;  // full stroke width in local units; 0 = none
  Color outline_color = colors::BLACK;
  float max_width = 0;                // longer text is cut with "…"
  TextAlign align = TextAlign::Left;  // relative to the given x
};

class Canvas {
 public:
  Canvas();

  // Starts a frame for a target of the given pixel size; drops last frame's geometry.
  void begin(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  void set_font(Font* font);
  Font* font() const { return font_; }

  // Local -> target: p' = offset + p * scale, composed with the transform below.
  void push_transform(glm::vec2 offset, float scale = 1.0f);
  void pop_transform();
  float scale() const { return transforms_.back().scale; }
  glm::vec2 to_target(glm::vec2 p) const;
  // Later drawing is limited to the rectangle (local units), within the clip already in force.
  void push_clip(const Rect& r);
  void pop_clip();
  // Later drawing has its alpha multiplied by the factor (nested factors multiply).
  void push_opacity(float factor);
  void pop_opacity();

  // Shapes. Widths and radii are local units; a stroke narrower than one pixel fades instead.
  void fill_rect(const Rect& r, Color c);
  void fill_rounded_rect(const Rect& r, float radius, Color c);
  // Border drawn inside the rectangle (as a panel frame is).
  void stroke_rounded_rect(const Rect& r, float radius, float width, Color c);
  // A soft shadow: the rounded rectangle in full colour fading to nothing over size.
  void fill_rounded_rect_shadow(const Rect& r, float radius, float size, Color c);
  void fill_circle(glm::vec2 centre, float radius, Color c);
  // A circle line of the given width centred on the radius.
  void stroke_circle(glm::vec2 centre, float radius, float width, Color c);
  void fill_ring(glm::vec2 centre, float inner_radius, float outer_radius, Color c);
  void stroke_arc(glm::vec2 centre, float radius, float a0, float a1, float width, Color c,
                  int segments = 0);
  // A filled sector (pie slice) from angle a0 to a1.
  void fill_pie(glm::vec2 centre, float radius, float a0, float a1, Color c);
  void line(glm::vec2 a, glm::vec2 b, float width, Color c);
  void polyline(const std::vector<glm::vec2>& points, float width, Color c, bool closed = false);
  // Any simple polygon, convex or not, in either winding.
  void fill_polygon(const std::vector<glm::vec2>& points, Color c);
  // The part of a polygon that lies inside a disc.
  void fill_polygon_in_disc(const std::vector<glm::vec2>& points, glm::vec2 centre, float radius,
                            Color c);
  void textured_rect(const Rect& r, const CanvasTexture& tex, const Rect& uv = {0, 0, 1, 1},
                     Color tint = colors::WHITE);
  // fill_circle and stroke_circle as one quad each, whose pixels work out how much of them the
  // shape covers: two triangles at any size where the others pay a few per segment, for what is
  // drawn anew every frame (a turning map's dots, a running cooldown). The edge is theirs (one
  // soft pixel across the radius), on a true circle as large as their polygon.
  void fill_disc_quad(glm::vec2 centre, float radius, Color c);
  void stroke_circle_quad(glm::vec2 centre, float radius, float width, Color c);

  // Text with its baseline at pos.y; answers the drawn width in local units.
  float text(glm::vec2 pos, std::string_view text, const TextStyle& style);
  // Text wrapped into the rectangle's width, aligned per style.align, from the top (valign 0),
  // centred (0.5) or at the bottom (1).
  void text_block(const Rect& r, std::string_view text, const TextStyle& style, float valign = 0);
  // Size of one line of text in local units at the current scale (cut as text() cuts it).
  glm::vec2 measure_text(std::string_view text, const TextStyle& style) const;
  // Size of text wrapped as text_block() wraps it (wrap_width 0: only at newlines).
  glm::vec2 measure_block(std::string_view text, const TextStyle& style, float wrap_width) const;

  const std::vector<CanvasVertex>& vertices() const { return vertices_; }
  const std::vector<uint32_t>& indices() const { return indices_; }
  const std::vector<CanvasCommand>& commands() const { return commands_; }
  const std::vector<CanvasLayer>& layers() const { return layers_; }

  // ---- pieces of drawing kept as pictures ----
  // Starts a frame like `other` now stands: its size, font, and its current transform, clip
  // and opacity as the base (drawing into this canvas lands where it would land in `other`).
  void begin_like(const Canvas& other);
  // Appends the other canvas's triangles and commands after these (its layers stay its own).
  void append(const Canvas& other);
  // The same triangles, texts and commands as the other canvas.
  bool same_drawing(const Canvas& other) const;
  // The rectangle the triangles cover, rounded out to whole pixels (empty when there are none).
  Rect pixel_bounds() const;
  // Shows the content's picture kept under `key` at `rect` (see CanvasLayer); the content must
  // live until the canvas is rendered. `source` is the content's pixels pictured (of rect's
  // size; by default the same place), so a picture can be shown elsewhere than it was drawn.
  void layer(uint64_t key, const Rect& rect, const Canvas* content, bool redraw,
             const Rect& source = Rect());

  // Pure geometry helpers, exposed for tests and for custom shapes.
  // Points along an arc from a0 to a1, both ends included.
  static std::vector<glm::vec2> arc_points(glm::vec2 centre, float radius, float a0, float a1,
                                           int segments);
  // Segments for a full circle of this pixel radius: the chord strays at most ~0.25 px.
  static int circle_segments(float radius_px);
  // Clips a polygon to the regular n-gon inscribed in the disc (Sutherland-Hodgman).
  static std::vector<glm::vec2> clip_to_disc(const std::vector<glm::vec2>& polygon,
                                             glm::vec2 centre, float radius, int segments);
  // Ear clipping: index triples covering a simple polygon.
  static std::vector<uint32_t> triangulate(const std::vector<glm::vec2>& polygon);
  static float signed_area(const std::vector<glm::vec2>& polygon);
  static bool is_convex(const std::vector<glm::vec2>& polygon);
  static std::vector<glm::vec2> rounded_rect_points(const Rect& r, float radius, int corner_segs);

 private:
  struct Transform {
    glm::vec2 offset;
    float scale;
  };
  // Files the indices added since first_index under the right draw command.
  void commit(const CanvasTexture& tex, uint32_t first_vertex, uint32_t first_index);
  uint32_t add_vertex(glm::vec2 p, glm::vec2 uv, uint32_t color);
  uint32_t add_vertex(glm::vec2 p, uint32_t color) { return add_vertex(p, white_uv_, color); }
  uint32_t pack(Color c) const;
  // Target-space fills and strokes.
  void fill_path(const std::vector<glm::vec2>& pts, const std::vector<uint32_t>& tris, Color c,
                 float feather_in, float feather_out);
  void stroke_path(const std::vector<glm::vec2>& pts, bool closed, float off_out, float off_in,
                   Color c);
  std::vector<glm::vec2> transformed(const std::vector<glm::vec2>& pts) const;
  void glyph_quad(const Glyph& g, glm::vec2 pen_on_baseline, uint32_t color);
  // A Round quad around a circle of target radius r; half_width 0 fills it.
  void round_quad(glm::vec2 centre_px, float r, float half_width, Color c);

  int width_ = 0, height_ = 0;
  Font* font_ = nullptr;
  glm::vec2 white_uv_{0, 0};
  std::vector<Transform> transforms_;
  std::vector<Rect> clips_;
  std::vector<float> opacity_;
  std::vector<CanvasVertex> vertices_;
  std::vector<uint32_t> indices_;
  std::vector<CanvasCommand> commands_;
  std::vector<CanvasLayer> layers_;
  // Scratch space reused by every shape and text.
  std::vector<glm::vec2> normals_;
  struct Pen {
    uint32_t cp;
    float x;
  };
  std::vector<Pen> pens_;
};

}  // namespace wz
