#pragma once
// Thin owners of OpenGL objects. Only renderer-side files include this header; the rest of the
// client sees meshes, materials and textures through their own headers.
#include <epoxy/gl.h>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace wz::gl {

// Names the first GL error since the last call ("GL_INVALID_ENUM after <where>"), or "".
std::string check_error(const char* where);

// A linked program. Uniform locations are looked up once per name; setting an unknown uniform
// does nothing, so one parameter table serves programs that use only part of it.
class Program {
 public:
  Program() = default;
  ~Program();
  Program(Program&& other) noexcept;
  Program& operator=(Program&& other) noexcept;
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Compiles and links; on failure returns false and fills `error` with the compiler's log, each
  // message with the offending source line quoted.
  bool build(const std::string& vertex_src, const std::string& fragment_src, std::string* error,
             const std::string& label = "");
  bool valid() const { return id_ != 0; }
  GLuint id() const { return id_; }
  void use() const;

  GLint location(const std::string& name) const;
  // GL type of an active uniform (GL_FLOAT_VEC4, GL_SAMPLER_2D, ...), 0 when not active.
  GLenum uniform_type(const std::string& name) const;
  // Names of the active uniforms that begin with "has_" (flags of optional parameters).
  const std::vector<std::string>& flag_uniforms() const { return flags_; }
  bool has(const std::string& name) const { return location(name) >= 0; }
  void set(const std::string& name, int v) const;
  void set(const std::string& name, float v) const;
  void set(const std::string& name, const glm::vec2& v) const;
  void set(const std::string& name, const glm::vec3& v) const;
  void set(const std::string& name, const glm::vec4& v) const;
  void set(const std::string& name, const glm::mat3& v) const;
  void set(const std::string& name, const glm::mat4& v) const;
  void set_array(const std::string& name, const glm::mat4* v, int count) const;
  void set_array(const std::string& name, const glm::vec4* v, int count) const;
  // Binds a uniform block of this program to a binding point (no-op when the block is unused).
  void bind_block(const char* block, GLuint binding) const;

 private:
  GLuint id_ = 0;
  mutable std::unordered_map<std::string, GLint> locations_;
  std::unordered_map<std::string, GLenum> types_;
  std::vector<std::string> flags_;
};

enum class TextureFormat { kRgba8, kSrgba8, kRgba16f, kR11G11B10f, kR8, kDepth24, kDepth32f };

struct TextureOptions {
  bool mipmaps = true;
  bool repeat = true;
  bool linear = true;
};

class Texture {
 public:
  Texture() = default;
  ~Texture();
  Texture(Texture&& other) noexcept;
  Texture& operator=(Texture&& other) noexcept;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // `pixels` may be null (render targets); for kRgba8/kSrgba8 it holds width*height*4 bytes, for
  // kR8 width*height bytes.
  void create(int width, int height, TextureFormat format, const void* pixels,
              const TextureOptions& options = {});
  void update(const void* pixels);
  // Wraps a texture made elsewhere (the font atlas); an unowned one is never deleted here.
  void adopt(GLuint id, int width, int height, TextureFormat format, bool owned);
  void destroy();
  bool valid() const { return id_ != 0; }
  GLuint id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  void bind(int unit) const;
  // Turns the texture into a depth-comparison sampler (shadow maps).
  void set_compare(bool on) const;

 private:
  GLuint id_ = 0;
  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::kRgba8;
  bool owned_ = true;
};

// A framebuffer with colour textures and an optional depth texture of one size.
class Framebuffer {
 public:
  Framebuffer() = default;
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  // False when the driver rejects the combination (the reason goes to `error`).
  bool create(int width, int height, const std::vector<TextureFormat>& colors, bool depth,
              std::string* error = nullptr, TextureFormat depth_format = TextureFormat::kDepth24);
  // Recreates at a new size with the same formats; nothing happens when the size is unchanged.
  bool resize(int width, int height);
  void destroy();
  void bind() const;
  static void bind_default(int width, int height);
  bool valid() const { return id_ != 0; }
  GLuint id() const { return id_; }
  int width() const { return width_; }
  int height() const { return height_; }
  Texture& color(int i = 0) { return colors_[i]; }
  const Texture& color(int i = 0) const { return colors_[i]; }
  Texture& depth() { return depth_; }

 private:
  GLuint id_ = 0;
  int width_ = 0;
  int height_ = 0;
  std::vector<TextureFormat> formats_;
  bool has_depth_ = false;
  TextureFormat depth_format_ = TextureFormat::kDepth24;
  std::vector<Texture> colors_;
  Texture depth_;
};

// An owned buffer object (vertex, index, uniform).
class Buffer {
 public:
  Buffer() = default;
  ~Buffer();
  Buffer(Buffer&& other) noexcept;
  Buffer& operator=(Buffer&& other) noexcept;
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  void upload(GLenum target, const void* data, size_t bytes, GLenum usage = GL_STATIC_DRAW);
  void destroy();
  GLuint id() const { return id_; }
  size_t size() const { return size_; }

 private:
  GLuint id_ = 0;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// A full-screen triangle for post-processing passes (no vertex data; the shader derives corners
// from gl_VertexID).
void draw_fullscreen_triangle();
void release_shared();

}  // namespace wz::gl
