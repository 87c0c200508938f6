/*
 * Copies a GL framebuffer into an image and, for the window's frame, hands that image to the PNG
 * writer. Both functions need the GL context current on the calling thread.
 */
#include "engine/screenshot.h"

#include <epoxy/gl.h>

#include <filesystem>

#include "core/paths.h"

namespace wz {

Image read_framebuffer(unsigned framebuffer, int width, int height) {
  Image img;
  if (width <= 0 || height <= 0) return img;
  img.width = width;
  img.height = height;
  img.pixels.resize(size_t(width) * height * 4);
  // The caller's read binding is put back afterwards, so a capture in mid-frame does not disturb
  // later reads.
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  if (framebuffer == 0) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
  // GL's rows run bottom up.
  img.flip_vertically();
  if (framebuffer == 0) {
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
  }
  return img;
}

bool save_screenshot(const std::string& path, int width, int height, std::string* error) {
  Image img = read_framebuffer(0, width, height);
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  // A bare file name has an empty parent and needs no folder.
  if (!parent.empty() && !make_dirs(parent.string())) {
    if (error) *error = "cannot create folder " + parent.string();
    return false;
  }
  return save_png(path, img, error);
}

}  // namespace wz
