#include "engine/canvas_renderer.h"

#include <cmath>
#include <cstddef>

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
out vec2 v_uv;
out vec4 v_color;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  gl_Position = vec4(a_pos.x / u_target.x * 2.0 - 1.0, 1.0 - a_pos.y / u_target.y * 2.0, 0.0, 1.0);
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

}  // namespace

struct CanvasRenderer::Gl {
  gl::Program program;
  gl::Buffer vertices, indices;
  GLuint vao = 0;
};

CanvasRenderer::CanvasRenderer() = default;
CanvasRenderer::~CanvasRenderer() = default;

bool CanvasRenderer::init(std::string* error) {
  auto g = std::make_unique<Gl>();
  if (!g->program.build(VERTEX_SRC, FRAGMENT_SRC, error, "canvas")) return false;
  glGenVertexArrays(1, &g->vao);
  gl_ = std::move(g);
  return true;
}

void CanvasRenderer::release() {
  if (!gl_) return;
  if (gl_->vao) glDeleteVertexArrays(1, &gl_->vao);
  gl_->vertices.destroy();
  gl_->indices.destroy();
  gl_.reset();
}

void CanvasRenderer::render(const Canvas& canvas, Font& font, int target_w, int target_h) {
  draw_calls_ = 0;
  if (!gl_ || canvas.indices().empty() || target_w <= 0 || target_h <= 0) return;
  Gl& g = *gl_;
  glViewport(0, 0, target_w, target_h);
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
  const auto& verts = canvas.vertices();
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

  g.program.use();
  g.program.set("u_target", glm::vec2(float(canvas.width()), float(canvas.height())));
  g.program.set("u_tex", 0);
  glActiveTexture(GL_TEXTURE0);
  // The canvas may describe a different size than the target (a scaled read-back): map it.
  float sx = float(target_w) / float(std::max(1, canvas.width()));
  float sy = float(target_h) / float(std::max(1, canvas.height()));
  int mode = -1;
  for (const CanvasCommand& cmd : canvas.commands()) {
    if (cmd.index_count == 0) continue;
    int want;
    if (cmd.texture.kind == CanvasTexture::Kind::FontPage) {
      glBindTexture(GL_TEXTURE_2D, font.page_texture(int(cmd.texture.id)));
      want = 0;
    } else {
      glBindTexture(GL_TEXTURE_2D, cmd.texture.id);
      want = cmd.texture.premultiplied ? 2 : 1;
    }
    if (want != mode) {
      if ((want == 2) != (mode == 2)) blend_for(want);
      g.program.set("u_mode", mode = want);
    }
    if (cmd.clipped) {
      if (cmd.clip.empty()) continue;
      glEnable(GL_SCISSOR_TEST);
      int x0 = int(std::floor(cmd.clip.x * sx)), x1 = int(std::ceil(cmd.clip.right() * sx));
      int y0 = int(std::floor(cmd.clip.y * sy)), y1 = int(std::ceil(cmd.clip.bottom() * sy));
      glScissor(x0, target_h - y1, x1 - x0, y1 - y0);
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
