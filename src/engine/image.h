#pragma once
// RGBA8 images in memory: decoding PNG/JPEG files, writing PNG files, small pixel helpers.
#include <cstdint>
#include <string>
#include <vector>

namespace wz {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // RGBA, rows top to bottom

  bool empty() const { return width <= 0 || height <= 0 || pixels.empty(); }
  uint8_t* at(int x, int y) { return pixels.data() + (size_t(y) * width + x) * 4; }
  const uint8_t* at(int x, int y) const { return pixels.data() + (size_t(y) * width + x) * 4; }
  void flip_vertically();
};

// Any format stb_image reads; false with the reason when missing or broken.
bool load_image(const std::string& path, Image& out, std::string* error = nullptr);
bool decode_image(const uint8_t* bytes, size_t size, Image& out, std::string* error = nullptr);
// Writes through a temporary file and a rename, so a reader never sees half a picture.
bool save_png(const std::string& path, const Image& image, std::string* error = nullptr);

}  // namespace wz
