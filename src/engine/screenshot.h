#pragma once
// Reading back rendered pictures: the window's frame (after the 2D layer, before the swap) or any
// framebuffer, as an image or straight into a PNG file.
#include <string>

#include "engine/image.h"

namespace wz {

// Pixels of a framebuffer (0 = the window's back buffer), rows top to bottom, alpha forced
// opaque for the window (its alpha channel carries nothing meaningful).
Image read_framebuffer(unsigned framebuffer, int width, int height);
// The window's current frame into a PNG file; false with the reason.
bool save_screenshot(const std::string& path, int width, int height, std::string* error = nullptr);

}  // namespace wz
