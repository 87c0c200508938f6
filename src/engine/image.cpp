/*
 * Converts between encoded pictures and RGBA8 images with the stb libraries. Both loaders ask for
 * four channels whatever the source holds and pass stb's buffer to one helper, which copies the
 * pixels out and frees it.
 */
#include "engine/image.h"

#include <cstdio>
#include <cstring>

// The only place stb_image and stb_image_write are compiled.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

namespace wz {

void Image::flip_vertically() {
  size_t row = size_t(width) * 4;
  std::vector<uint8_t> tmp(row);
  // Swaps outer rows inwards and stops at the middle: with height 5, rows 0 and 4 then 1 and 3
  // trade places and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = pixels.data() + row * y;
    uint8_t* b = pixels.data() + row * (height - 1 - y);
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

namespace {
// Takes ownership of data, stb's own allocation. When it is null, out keeps its old contents and
// the error reads as what plus stb's reason.
bool take(unsigned char* data, int w, int h, Image& out, std::string* error, const char* what) {
  if (!data) {
    if (error) *error = std::string(what) + ": " + stbi_failure_reason();
    return false;
  }
  out.width = w;
  out.height = h;
  out.pixels.assign(data, data + size_t(w) * h * 4);
  stbi_image_free(data);
  return true;
}
}  // namespace

bool load_image(const std::string& path, Image& out, std::string* error) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  return take(data, w, h, out, error, path.c_str());
}

bool decode_image(const uint8_t* bytes, size_t size, Image& out, std::string* error) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
  return take(data, w, h, out, error, "image");
}

bool save_png(const std::string& path, const Image& image, std::string* error) {
  if (image.empty()) {
    if (error) *error = "empty image";
    return false;
  }
  // The temporary file sits beside the target, so the rename stays within one file system. Either
  // failure below removes it again.
  std::string tmp = path + ".tmp";
  if (!stbi_write_png(tmp.c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4)) {
    if (error) *error = "cannot write " + tmp;
    std::remove(tmp.c_str());
    return false;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot rename " + tmp + " to " + path;
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace wz
