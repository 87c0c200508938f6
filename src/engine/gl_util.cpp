/*
 * Wraps GL programs, textures, framebuffers and buffers in objects that own a GL name, where id 0
 * means nothing is held and no delete is issued. Program compiles and links two sources, then sets
 * uniforms by name through a cache of locations. Framebuffer builds its attachments out of
 * Texture, and Buffer reuses its storage between uploads. Calls that reach GL need a current
 * context, which includes destroying an object that still holds a name. Many of them leave their
 * object bound, so callers should not count on earlier bindings.
 */
#include "engine/gl_util.h"

#include <glm/gtc/type_ptr.hpp>
#include <sstream>

namespace wz::gl {

namespace {

const char* error_name(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return "GL error";
  }
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Drivers print "0:12(3): error ..." (Mesa) or "0(12) : error ..." (others); the number after the
// first separator is the source line.
int message_line(const std::string& msg) {
  // For "0:12(3): error" this skips the "0", steps over the colon and reads 12. The answer is -1
  // when the text has no leading number, no separator after it, or no digits after that.
  size_t i = 0;
  while (i < msg.size() && isdigit(static_cast<unsigned char>(msg[i]))) ++i;
  if (i == 0 || i >= msg.size() || (msg[i] != ':' && msg[i] != '(')) return -1;
  ++i;
  int line = 0;
  size_t digits = 0;
  while (i < msg.size() && isdigit(static_cast<unsigned char>(msg[i]))) {
    line = line * 10 + (msg[i] - '0');
    ++i;
    ++digits;
  }
  return digits ? line : -1;
}

std::string annotate_log(const std::string& log, const std::string& source) {
  std::vector<std::string> src = split_lines(source);
  std::string out;
  for (const std::string& msg : split_lines(log)) {
    if (msg.empty()) continue;
    out += "  " + msg + "\n";
    int line = message_line(msg);
    if (line >= 1 && line <= static_cast<int>(src.size())) {
      out += "    " + std::to_string(line) + " | " + src[line - 1] + "\n";
    }
  }
  return out;
}

GLuint compile(GLenum type, const std::string& source, std::string* error) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the terminating NUL and may be 0, hence at least one byte;
    // passing log.c_str() on then drops the terminator.
    std::string log(len > 0 ? len : 1, '\0');
    glGetShaderInfoLog(shader, len, nullptr, log.data());
    if (error) {
      *error += std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader does not compile:\n" + annotate_log(log.c_str(), source);
    }
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Has no attributes enabled. A core profile refuses to draw without a vertex array bound, even
// when the shader reads no attributes. Made on the first draw_fullscreen_triangle() and freed by
// release_shared().
GLuint g_empty_vao = 0;

}  // namespace

std::string check_error(const char* where) {
  GLenum e = glGetError();
  if (e == GL_NO_ERROR) return "";
  // GL may hold several error flags at once. The first is reported and the rest are drained, so
  // they do not show up at a later, unrelated check.
  while (glGetError() != GL_NO_ERROR) {
  }
  return std::string(error_name(e)) + " after " + where;
}

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

Program::Program(Program&& other) noexcept
    : id_(other.id_),
      locations_(std::move(other.locations_)),
      types_(std::move(other.types_)),
      flags_(std::move(other.flags_)) {
  other.id_ = 0;
}

Program& Program::operator=(Program&& other) noexcept {
  if (this != &other) {
    if (id_) glDeleteProgram(id_);
    id_ = other.id_;
    locations_ = std::move(other.locations_);
    types_ = std::move(other.types_);
    flags_ = std::move(other.flags_);
    other.id_ = 0;
  }
  return *this;
}

bool Program::build(const std::string& vertex_src, const std::string& fragment_src,
                    std::string* error, const std::string& label) {
  std::string why;
  GLuint vs = compile(GL_VERTEX_SHADER, vertex_src, &why);
  // The fragment source is not tried once the vertex shader has failed, so the message covers one
  // stage only.
  GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragment_src, &why) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (error) *error = (label.empty() ? "" : label + ": ") + why;
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  // Fixed attribute slots shared by every mesh layout (see mesh.cpp).
  const char* attributes[] = {"a_position", "a_normal",  "a_uv",        "a_color",
                              "a_joints",   "a_weights", "a_inst_m0",   "a_inst_m1",
                              "a_inst_m2",  "a_inst_m3", "a_inst_color"};
  // The position in the list is the slot: a_uv is 2, a_inst_m0 to a_inst_m3 are 6 to 9. Bindings
  // take effect at link time, so they must come before glLinkProgram; names the shader does not
  // use do no harm.
  for (GLuint i = 0; i < 11; ++i) glBindAttribLocation(program, i, attributes[i]);
  glLinkProgram(program);
  // Both are still attached, so GL only marks them and frees them together with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
    std::string log(len > 0 ? len : 1, '\0');
    glGetProgramInfoLog(program, len, nullptr, log.data());
    if (error) *error = (label.empty() ? "" : label + ": ") + "program does not link:\n  " + log;
    glDeleteProgram(program);
    return false;
  }
  // The old program is replaced only after a successful link, so a failed rebuild leaves the
  // previous one working. The caches are emptied with it, because locations belong to one linked
  // program.
  if (id_) glDeleteProgram(id_);
  id_ = program;
  locations_.clear();
  types_.clear();
  flags_.clear();
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[256];
    GLsizei len = 0;
    GLint size = 0;
    GLenum type = 0;
    glGetActiveUniform(program, GLuint(i), sizeof(name), &len, &size, &type, name);
    std::string n(name, len);
    // GL lists an array under its first element: "weights[0]" is stored as "weights", the name
    // callers pass to uniform_type().
    if (n.size() > 3 && n.compare(n.size() - 3, 3, "[0]") == 0) n.resize(n.size() - 3);
    types_[n] = type;
    // A prefix test. Only active uniforms are listed, so a has_ uniform the linker dropped does
    // not appear in flags_.
    if (n.rfind("has_", 0) == 0) flags_.push_back(n);
  }
  return true;
}

GLenum Program::uniform_type(const std::string& name) const {
  auto it = types_.find(name);
  return it == types_.end() ? 0 : it->second;
}

void Program::use() const {
  glUseProgram(id_);
}

// Misses are cached too, as -1, so a name the program lacks asks the driver only once. build()
// clears the cache, including misses recorded before the first build.
GLint Program::location(const std::string& name) const {
  auto it = locations_.find(name);
  if (it != locations_.end()) return it->second;
  GLint loc = id_ ? glGetUniformLocation(id_, name.c_str()) : -1;
  locations_.emplace(name, loc);
  return loc;
}

// A name without a location is skipped silently, so one caller can serve shaders with different
// uniforms. glUniform writes to the program in use, so use() must come first; this holds for the
// other set() and set_array() overloads as well.
void Program::set(const std::string& name, int v) const {
  GLint loc = location(name);
  if (loc >= 0) glUniform1i(loc, v);
}
void Program::set(const std::string& name, float v) const {
  GLint loc = location(name);
  if (loc >= 0) glUniform1f(loc, v);
}
void Program::set(const std::string& name, const glm::vec2& v) const {
  GLint loc = location(name);
  if (loc >= 0) glUniform2fv(loc, 1, glm::value_ptr(v));
}
void Program::set(const std::string& name, const glm::vec3& v) const {
  GLint loc = location(name);
  if (loc >= 0) glUniform3fv(loc, 1, glm::value_ptr(v));
}
void Program::set(const std::string& name, const glm::vec4& v) const {
  GLint loc = location(name);
  if (loc >= 0) glUniform4fv(loc, 1, glm::value_ptr(v));
}
// GL_FALSE means no transpose: glm stores matrices by column, as GL expects.
void Program::set(const std::string& name, const glm::mat3& v) const {
  GLint loc = location(name);
  if (loc >= 0) glUniformMatrix3fv(loc, 1, GL_FALSE, glm::value_ptr(v));
}
void Program::set(const std::string& name, const glm::mat4& v) const {
  GLint loc = location(name);
  if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(v));
}
// Reads count matrices lying one after another from v[0]; with a count of 0 the pointer is not
// touched.
void Program::set_array(const std::string& name, const glm::mat4* v, int count) const {
  GLint loc = location(name);
  if (loc >= 0 && count > 0) glUniformMatrix4fv(loc, count, GL_FALSE, glm::value_ptr(v[0]));
}
void Program::set_array(const std::string& name, const glm::vec4* v, int count) const {
  GLint loc = location(name);
  if (loc >= 0 && count > 0) glUniform4fv(loc, count, glm::value_ptr(v[0]));
}

// The binding is stored in the program itself, so use() is not needed, but it has to be repeated
// after a successful build(), which makes a new program. A block the program lacks is ignored.
void Program::bind_block(const char* block, GLuint binding) const {
  if (!id_) return;
  GLuint index = glGetUniformBlockIndex(id_, block);
  if (index != GL_INVALID_INDEX) glUniformBlockBinding(id_, index, binding);
}

// ---------------------------------------------------------------------------------------------

Texture::~Texture() {
  destroy();
}

Texture::Texture(Texture&& other) noexcept
    : id_(other.id_),
      width_(other.width_),
      height_(other.height_),
      format_(other.format_),
      owned_(other.owned_) {
  // Otherwise both objects would delete the same texture. The size and format left in the source
  // mean nothing once its id is 0.
  other.id_ = 0;
}

Texture& Texture::operator=(Texture&& other) noexcept {
  if (this != &other) {
    destroy();
    id_ = other.id_;
    width_ = other.width_;
    height_ = other.height_;
    format_ = other.format_;
    owned_ = other.owned_;
    other.id_ = 0;
  }
  return *this;
}

namespace {
struct FormatInfo {
  GLint internal;
  GLenum format;
  GLenum type;
};
// Gives the storage format and the layout in which pixels are read. Callers must supply data to
// match: half floats for the two float colour formats, 32-bit unsigned integers for kDepth24,
// floats for kDepth32f.
FormatInfo format_info(TextureFormat f) {
  switch (f) {
    case TextureFormat::kRgba8:
      return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::kSrgba8:
      return {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case TextureFormat::kR11G11B10f:
      return {GL_R11F_G11F_B10F, GL_RGB, GL_HALF_FLOAT};
    case TextureFormat::kRgba16f:
      return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case TextureFormat::kR8:
      return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::kDepth24:
      return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT};
    case TextureFormat::kDepth32f:
      return {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT};
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}
}  // namespace

void Texture::create(int width, int height, TextureFormat format, const void* pixels,
                     const TextureOptions& options) {
  destroy();
  width_ = width;
  height_ = height;
  format_ = format;
  owned_ = true;
  glGenTextures(1, &id_);
  glBindTexture(GL_TEXTURE_2D, id_);
  FormatInfo info = format_info(format);
  // Rows are read without padding: a kR8 image 5 pixels wide uses 5 bytes a row, where GL's
  // default of 4 would step 8. The setting stays at 1 afterwards.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, info.internal, width, height, 0, info.format, info.type, pixels);
  // Without pixels there is nothing to build mip levels from, and a mipmapped filter on a texture
  // lacking them would make it incomplete, so the plain filter is chosen instead.
  bool mips = options.mipmaps && pixels != nullptr;
  // Filtered within the nearest mip level: blending two levels doubles the texel reads of every
  // lookup on the software renderer (a tenth of a village frame), and the step between levels
  // does not show on the world's textures.
  GLint min_filter = options.linear ? (mips ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR)
                                    : (mips ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, options.linear ? GL_LINEAR : GL_NEAREST);
  GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  if (mips) glGenerateMipmap(GL_TEXTURE_2D);
}

void Texture::update(const void* pixels) {
  if (!id_) return;
  FormatInfo info = format_info(format_);
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, info.format, info.type, pixels);
  // The filter tells whether the texture has mip levels: anything but the two plain filters means
  // the smaller levels must be rebuilt from the new pixels. Asking GL also works for textures
  // taken over by adopt().
  GLint min_filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
  if (min_filter != GL_LINEAR && min_filter != GL_NEAREST) glGenerateMipmap(GL_TEXTURE_2D);
}

// With owned false the texture is only borrowed: destroy() forgets the id without deleting it, and
// the lender has to keep it alive meanwhile.
void Texture::adopt(GLuint id, int width, int height, TextureFormat format, bool owned) {
  destroy();
  id_ = id;
  width_ = width;
  height_ = height;
  format_ = format;
  owned_ = owned;
}

void Texture::destroy() {
  if (id_ && owned_) glDeleteTextures(1, &id_);
  id_ = 0;
  owned_ = true;
}

void Texture::bind(int unit) const {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, id_);
}

// When on, a shadow sampler gets the result of the test "reference <= stored depth" instead of the
// depth itself. Leaves the texture bound on the active unit.
void Texture::set_compare(bool on) const {
  glBindTexture(GL_TEXTURE_2D, id_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, on ? GL_COMPARE_REF_TO_TEXTURE : GL_NONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
}

// ---------------------------------------------------------------------------------------------

Framebuffer::~Framebuffer() {
  destroy();
}

bool Framebuffer::create(int width, int height, const std::vector<TextureFormat>& colors,
                         bool depth, std::string* error, TextureFormat depth_format) {
  destroy();
  // An attachment of size 0 would make the framebuffer incomplete, as with a minimised window, so
  // both sides are at least 1.
  width_ = width < 1 ? 1 : width;
  height_ = height < 1 ? 1 : height;
  // The formats and the depth choice are kept so that resize() can build the same set again.
  formats_ = colors;
  has_depth_ = depth;
  depth_format_ = depth_format;
  glGenFramebuffers(1, &id_);
  glBindFramebuffer(GL_FRAMEBUFFER, id_);
  TextureOptions opts;
  opts.mipmaps = false;
  opts.repeat = false;
  std::vector<GLenum> draw;
  colors_.resize(colors.size());
  for (size_t i = 0; i < colors.size(); ++i) {
    colors_[i].create(width_, height_, colors[i], nullptr, opts);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i),
                           GL_TEXTURE_2D, colors_[i].id(), 0);
    draw.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
  }
  if (depth) {
    depth_.create(width_, height_, depth_format, nullptr, opts);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_.id(), 0);
  }
  // A depth-only target has no colour buffer to write or read, which GL must be told. Otherwise
  // each colour attachment is enabled by name, since by default only the first receives output.
  if (draw.empty()) {
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  } else {
    glDrawBuffers(static_cast<GLsizei>(draw.size()), draw.data());
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    if (error) *error = "framebuffer incomplete (status " + std::to_string(status) + ")";
    // Leaves id 0 but keeps the formats, so a later resize() does not take its early return and
    // tries again.
    destroy();
    return false;
  }
  return true;
}

bool Framebuffer::resize(int width, int height) {
  // Clamped before the comparison, as create() stores clamped sizes; asking for 0 x 0 repeatedly
  // then matches the stored 1 x 1 and rebuilds nothing.
  width = width < 1 ? 1 : width;
  height = height < 1 ? 1 : height;
  if (id_ && width == width_ && height == height_) return true;
  std::vector<TextureFormat> formats = formats_;
  // A real change of size makes new textures: the old contents are lost, and texture ids fetched
  // earlier are no longer valid.
  return create(width, height, formats, has_depth_, nullptr, depth_format_);
}

void Framebuffer::destroy() {
  if (id_) glDeleteFramebuffers(1, &id_);
  id_ = 0;
  colors_.clear();
  depth_.destroy();
}

void Framebuffer::bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, id_);
  // The viewport is separate state that does not follow the framebuffer, so it is set along with
  // it here and in bind_default().
  glViewport(0, 0, width_, height_);
}

void Framebuffer::bind_default(int width, int height) {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

// ---------------------------------------------------------------------------------------------

Buffer::~Buffer() {
  destroy();
}

Buffer::Buffer(Buffer&& other) noexcept
    : id_(other.id_), size_(other.size_), capacity_(other.capacity_) {
  other.id_ = 0;
}

Buffer& Buffer::operator=(Buffer&& other) noexcept {
  if (this != &other) {
    destroy();
    id_ = other.id_;
    size_ = other.size_;
    capacity_ = other.capacity_;
    other.id_ = 0;
  }
  return *this;
}

void Buffer::upload(GLenum target, const void* data, size_t bytes, GLenum usage) {
  if (!id_) glGenBuffers(1, &id_);
  glBindBuffer(target, id_);
  // Re-specifying the same size orphans the old storage instead of waiting for the GPU.
  if (bytes > capacity_ || usage == GL_STATIC_DRAW) {
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, usage);
    capacity_ = bytes;
  } else {
    glBufferData(target, static_cast<GLsizeiptr>(capacity_), nullptr, usage);
    glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
  size_ = bytes;
}

void Buffer::destroy() {
  if (id_) glDeleteBuffers(1, &id_);
  id_ = 0;
  size_ = capacity_ = 0;
}

void draw_fullscreen_triangle() {
  if (!g_empty_vao) glGenVertexArrays(1, &g_empty_vao);
  glBindVertexArray(g_empty_vao);
  // No vertex data is fed in, so the program in use has to work out the three corners from
  // gl_VertexID. The empty vertex array stays bound.
  glDrawArrays(GL_TRIANGLES, 0, 3);
}

void release_shared() {
  if (g_empty_vao) glDeleteVertexArrays(1, &g_empty_vao);
  // Back to 0, so a later draw makes a new one, for instance in a new context.
  g_empty_vao = 0;
}

}  // namespace wz::gl
