#pragma once
// Textures made from seeded noise: the sky's clouds, the lake's normal maps, and stand-ins for
// every texture file the world names (terrain layers, kit surfaces, leaves, mushrooms), used when
// the file is not under assets/. All tile seamlessly and come out the same in every build.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/image.h"

namespace wz {

namespace gl {
class Texture;
}
using TexturePtr = std::shared_ptr<gl::Texture>;

namespace ProcTextures {

// Grey fractal noise in the red, green and blue channels, opaque; `frequency` in lattice cells
// per pixel at the first octave.
Image cloud_noise(int size, double frequency, uint64_t seed, int octaves);
// A normal map (x in red, the second surface axis in green, up in blue) of a noise height field
// steepened by `bump`.
Image normal_noise(int size, double frequency, uint64_t seed, int octaves, float bump);
// The stand-in for a texture file's name without folder or extension ("rocky_trail",
// "T_WoodTrim_BaseColor"); an empty image for a name it does not know.
Image generate(std::string_view name, int size = 256);
bool knows(std::string_view name);

// The texture of a file below the resource folder (e.g. "assets/terrain/rocky_trail.jpg"),
// else its generated stand-in; null when neither exists. Cached per path; needs GL.
TexturePtr texture(const std::string& relative_path, bool srgb = true);
// Generated textures cached by a key of the caller's choosing (clouds, normal maps); needs GL.
TexturePtr cached(const std::string& key, const std::function<Image()>& make, bool srgb);
void clear_cache();

}  // namespace ProcTextures
}  // namespace wz
