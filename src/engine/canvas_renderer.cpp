#include "engine/canvas_renderer.h"

#include <cmath>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/canvas.h"
#include "engine/font.h"
#include "engine/gl_util.h"

namespace wz {

namespace {

const char* VERTEX_SRC = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_target;
uniform vec2 u_origin;
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  vec2 p = a_pos - u_origin;
  gl_Position = vec4(p.x / u_target.x * 2.0 - 1.0, 1.0 - p.y / u_target.y * 2.0, 0.0, 1.0);
}
)";

// u_mode 0: coverage in red (font atlas); 1: straight RGBA; 2: premultiplied RGBA, written
// premultiplied and blended as such, so light a 3D view added over its transparent ground (colour
// without coverage) still adds to what lies below.
const char* FRAGMENT_SRC = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform sampler2D u_tex;
uniform int u_mode;
out vec4 frag;
void main() {
  vec4 t = texture(u_tex, v_uv);
  if (u_mode == 2) {
    frag = vec4(t.rgb * v_color.rgb * v_color.a, t.a * v_color.a);
    return;
  }
  if (u_mode == 0) t = vec4(1.0, 1.0, 1.0, t.r);
  frag = v_color * t;
}
)";

// Round quads (Canvas::fill_disc_quad), a program of their own so the other drawing's pixels pay
// nothing for them: uv is the offset from the centre in radii; a disc, or with u_half a circle
// line u_half pixels either side of the radius, each with the one-pixel soft edge the
// tessellated shapes have (a line thinner than a pixel fades instead).
const char* ROUND_FRAGMENT_SRC = R"(#version 330 core
in vec2 v_uv;
in vec4 v_color;
uniform float u_half;
out vec4 frag;
void main() {
  float d = length(v_uv);
  float off = (d - 1.0) / max(length(vec2(dFdx(d), dFdy(d))), 1e-6);
  float c = u_half <= 0.0 ? 0.5 - off
          : (u_half >= 0.5 ? u_half + 0.5 - abs(off) : 2.0 * u_half * (1.0 - abs(off)));
  frag = vec4(v_color.rgb, v_color.a * clamp(c, 0.0, 1.0));
}
)";

}  // namespace

// Where a kept picture lies in the atlas.
struct Picture {
  int x = 0, y = 0, w = 0, h = 0;
  uint64_t epoch = 0;  // the atlas filling it was placed in
};

// All kept pictures share one texture, packed in shelves (rows of the height of their first
// picture), so a frame shows them all in few draw calls. When it is full it is emptied and
// filled again with what the frame needs.
struct PictureAtlas {
  static constexpr int W = 2048, H = 1024;
  GLuint fbo = 0, texture = 0;
  bool failed = false;
  uint64_t epoch = 1;
  struct Shelf {
    int y, h, x;
  };
  std::vector<Shelf> shelves;
  int top = 0;  // below the last shelf

  bool ready() {
    if (fbo || failed) return fbo != 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, W, H, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      release();
      failed = true;
    }
    return fbo != 0;
  }
  void release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (texture) glDeleteTextures(1, &texture);
    fbo = texture = 0;
    clear();
  }
  void clear() {
    shelves.clear();
    top = 0;
    ++epoch;
  }
  // A place for w x h with a pixel of room around it; false when full.
  bool place(int w, int h, Picture& p) {
    if (w + 2 > W || h + 2 > H) return false;
    for (Shelf& s : shelves) {
      if (h + 2 <= s.h && h + 2 > s.h / 2 && s.x + w + 2 <= W) {
        p = {s.x + 1, s.y + 1, w, h, epoch};
        s.x += w + 2;
        return true;
      }
    }
    if (top + h + 2 > H) return false;
    shelves.push_back({top, h + 2, w + 2});
    p = {1, top + 1, w, h, epoch};
    top += h + 2;
    return true;
  }
};

struct CanvasRenderer::Gl {
  gl::Program program, round;
  gl::Buffer vertices, indices;
  GLuint vao = 0;
  PictureAtlas atlas;
  std::unordered_map<uint64_t, Picture> pictures;
  std::vector<CanvasVertex> patched;  // the canvas's vertices with the pictures' places
};

CanvasRenderer::CanvasRenderer() = default;
CanvasRenderer::~CanvasRenderer() = default;

bool CanvasRenderer::init(std::string* error) {
  auto g = std::make_unique<Gl>();
  if (!g->program.build(VERTEX_SRC, FRAGMENT_SRC, error, "canvas") ||
      !g->round.build(VERTEX_SRC, ROUND_FRAGMENT_SRC, error, "canvas round"))
    return false;
  glGenVertexArrays(1, &g->vao);
  gl_ = std::move(g);
  return true;
}

void CanvasRenderer::release() {
  if (!gl_) return;
  gl_->atlas.release();
  if (gl_->vao) glDeleteVertexArrays(1, &gl_->vao);
  gl_->vertices.destroy();
  gl_->indices.destroy();
  gl_.reset();
}

size_t CanvasRenderer::layers_kept() const {
  return gl_ ? gl_->pictures.size() : 0;
}

bool CanvasRenderer::draw_layers(const Canvas& canvas, Font& font) {
  Gl& g = *gl_;
  layers_drawn_ = 0;
  if (canvas.layers().empty()) return false;
  // The framebuffer drawn into before, taken before the atlas is made (which binds it), so it
  // is the one bound again afterwards.
  GLint outer_fbo = 0, outer_view[4] = {0, 0, 0, 0};
  GLfloat outer_clear[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &outer_fbo);
  glGetIntegerv(GL_VIEWPORT, outer_view);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, outer_clear);
  const bool made = !g.atlas.fbo;
  if (!g.atlas.ready()) {
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(outer_fbo));
    return false;
  }
  g.patched = canvas.vertices();
  // Up to two passes: when the atlas is full it is emptied once and filled with this frame's.
  for (int pass = 0; pass < 2; ++pass) {
    bool full = false;
    for (const CanvasLayer& l : canvas.layers()) {
      const int w = int(l.rect.w), h = int(l.rect.h);
      auto it = g.pictures.find(l.key);
      const bool kept = it != g.pictures.end() && it->second.epoch == g.atlas.epoch &&
                        it->second.w == w && it->second.h == h;
      if (!kept || l.redraw) {
        Picture p;
        if (kept) {
          p = it->second;
        } else if (!g.atlas.place(w, h, p)) {
          if (pass == 0) {
            full = true;
            break;
          }
          // Larger than the whole atlas: not shown.
          for (int k = 0; k < 4; ++k) g.patched[l.first_vertex + k].color = 0;
          continue;
        }
        g.pictures[l.key] = p;
        if (layers_drawn_ == 0) glBindFramebuffer(GL_FRAMEBUFFER, g.atlas.fbo);
        // The picture's place, cleared and drawn into; GL counts rows from the bottom.
        const int gy = PictureAtlas::H - p.y - h;
        glEnable(GL_SCISSOR_TEST);
        glScissor(p.x, gy, w, h);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_commands(*l.content, font, l.source.pos(), {p.x, gy}, w, h, {1.0f, 1.0f});
        ++layers_drawn_;
      }
      const Picture& p = g.pictures[l.key];
      // The quad samples the picture's place: top row at y, stored bottom-up.
      const float u0 = float(p.x) / PictureAtlas::W, u1 = float(p.x + w) / PictureAtlas::W;
      const float v0 = float(PictureAtlas::H - p.y) / PictureAtlas::H;
      const float v1 = float(PictureAtlas::H - p.y - h) / PictureAtlas::H;
      CanvasVertex* q = &g.patched[l.first_vertex];
      q[0].u = u0, q[0].v = v0, q[1].u = u1, q[1].v = v0;
      q[2].u = u1, q[2].v = v1, q[3].u = u0, q[3].v = v1;
    }
    if (!full) break;
    g.atlas.clear();
    g.pictures.clear();
  }
  // Pictures no longer shown leave their place until the atlas is next emptied.
  if (g.pictures.size() > 4 * canvas.layers().size() + 64) g.pictures.clear(), g.atlas.clear();
  if (made || layers_drawn_ > 0) {
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(outer_fbo));
    glViewport(outer_view[0], outer_view[1], outer_view[2], outer_view[3]);
    glClearColor(outer_clear[0], outer_clear[1], outer_clear[2], outer_clear[3]);
  }
  return true;
}

void CanvasRenderer::render(const Canvas& canvas, Font& font, int target_w, int target_h) {
  draw_calls_ = 0;
  if (!gl_ || canvas.indices().empty() || target_w <= 0 || target_h <= 0) return;
  const bool pictures = draw_layers(canvas, font);
  // The canvas may describe a different size than the target (a scaled read-back): map it.
  const glm::vec2 scale(float(target_w) / float(std::max(1, canvas.width())),
                        float(target_h) / float(std::max(1, canvas.height())));
  draw_commands(canvas, font, {0.0f, 0.0f}, {0, 0}, target_w, target_h, scale,
                pictures ? &gl_->patched : nullptr);
}

void CanvasRenderer::draw_commands(const Canvas& canvas, Font& font, glm::vec2 origin,
                                   glm::ivec2 at, int target_w, int target_h, glm::vec2 scale,
                                   const std::vector<CanvasVertex>* vertices) {
  if (canvas.indices().empty()) return;
  Gl& g = *gl_;
  glViewport(at.x, at.y, target_w, target_h);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  auto blend_for = [](int mode) {
    glBlendFuncSeparate(mode == 2 ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                        GL_ONE_MINUS_SRC_ALPHA);
  };
  blend_for(1);
  glDepthMask(GL_FALSE);

  glBindVertexArray(g.vao);
  const auto& verts = vertices ? *vertices : canvas.vertices();
  g.vertices.upload(GL_ARRAY_BUFFER, verts.data(), verts.size() * sizeof(CanvasVertex),
                    GL_STREAM_DRAW);
  g.indices.upload(GL_ELEMENT_ARRAY_BUFFER, canvas.indices().data(),
                   canvas.indices().size() * sizeof(uint32_t), GL_STREAM_DRAW);
  const GLsizei stride = sizeof(CanvasVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(CanvasVertex, x));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(CanvasVertex, u));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        (void*)offsetof(CanvasVertex, color));

  // The drawing's own pixel size (the canvas's, or the layer's rectangle) against the target.
  const glm::vec2 drawn(float(target_w) / scale.x, float(target_h) / scale.y);
  bool round_ready = false;
  g.program.use();
  g.program.set("u_target", drawn);
  g.program.set("u_origin", origin);
  g.program.set("u_tex", 0);
  glActiveTexture(GL_TEXTURE0);
  const float sx = scale.x, sy = scale.y;
  int mode = -1;
  unsigned half = ~0u;
  for (const CanvasCommand& cmd : canvas.commands()) {
    if (cmd.index_count == 0) continue;
    int want;
    if (cmd.texture.kind == CanvasTexture::Kind::Round) {
      if (mode != 3) {
        g.round.use();
        if (!round_ready) {
          g.round.set("u_target", drawn);
          g.round.set("u_origin", origin);
          round_ready = true;
        }
        if (mode == 2) blend_for(1);
        mode = 3;
      }
      if (cmd.texture.id != half) g.round.set("u_half", float(half = cmd.texture.id) / 256.0f * sx);
      want = 3;
    } else if (cmd.texture.kind == CanvasTexture::Kind::FontPage) {
      glBindTexture(GL_TEXTURE_2D, font.page_texture(int(cmd.texture.id)));
      want = 0;
    } else if (cmd.texture.kind == CanvasTexture::Kind::Layer) {
      if (!vertices || !g.atlas.texture) continue;
      glBindTexture(GL_TEXTURE_2D, g.atlas.texture);
      want = 2;
    } else {
      glBindTexture(GL_TEXTURE_2D, cmd.texture.id);
      want = cmd.texture.premultiplied ? 2 : 1;
    }
    if (want != mode) {
      if (mode == 3) g.program.use();
      if ((want == 2) != (mode == 2)) blend_for(want);
      g.program.set("u_mode", mode = want);
    }
    if (cmd.clipped || at != glm::ivec2(0, 0)) {
      // Drawing into a picture's place keeps to it even where the drawing is not clipped.
      const Rect clip = cmd.clipped ? cmd.clip : Rect(origin, glm::vec2(target_w, target_h));
      if (clip.empty()) continue;
      glEnable(GL_SCISSOR_TEST);
      int x0 = int(std::floor((clip.x - origin.x) * sx)),
          x1 = int(std::ceil((clip.right() - origin.x) * sx));
      int y0 = int(std::floor((clip.y - origin.y) * sy));
      int y1 = int(std::ceil((clip.bottom() - origin.y) * sy));
      x0 = std::max(x0, 0), y0 = std::max(y0, 0);
      x1 = std::min(x1, target_w), y1 = std::min(y1, target_h);
      if (x1 <= x0 || y1 <= y0) continue;
      glScissor(at.x + x0, at.y + target_h - y1, x1 - x0, y1 - y0);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    glDrawElements(GL_TRIANGLES, GLsizei(cmd.index_count), GL_UNSIGNED_INT,
                   (void*)(size_t(cmd.first_index) * sizeof(uint32_t)));
    ++draw_calls_;
  }
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
}

}  // namespace wz
