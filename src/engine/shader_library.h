#pragma once
// Loads the GLSL sources under shaders/ and builds programs by name and variant. A named surface
// shader is shaders/<name>.frag with shaders/<name>.vert or, without one, standard.vert;
// `#include "file"` pulls in shared code. A shader that is missing or does not build is reported
// once and null is returned, so the caller can fall back to "standard".
#include <map>
#include <memory>
#include <set>
#include <string>

namespace wz {

namespace gl {
class Program;
}

// Features are compiled in rather than switched by uniforms: the software renderer runs both
// sides of a branch, so a feature a surface does not use must not be in its program at all.
enum ShaderVariant : unsigned {
  kVariantNone = 0,
  kVariantSkinned = 1u << 0,
  kVariantInstanced = 1u << 1,
  kVariantShadow = 1u << 2,  // depth-only pass (shadow.frag replaces the fragment stage)
  kVariantCutout = 1u << 3,  // alpha cut-out: the only variant that discards fragments
  kVariantTexture = 1u << 4,
  kVariantTriplanar = 1u << 5,
  kVariantUnshaded = 1u << 6,
  kVariantVertexColor = 1u << 7,
  kVariantFog = 1u << 8,
  kVariantShadows = 1u << 9,  // receives the sun's shadow
  kVariantPointLights = 1u << 10,
  kVariantAdditive = 1u << 11,
  kVariantBillboard = 1u << 12,
  kVariantRigidSkin = 1u << 13,  // with kVariantSkinned: one bone per vertex, weight 1
  // With kVariantSkinned and kVariantInstanced: equal figures in one draw, each instance's normal
  // matrix and palette read from the "Bones" block (binding point 1).
  kVariantBoneBlock = 1u << 14,
  // With kVariantPointLights, how many lights reach the draw: 1, 2, 4 or 8 (the two bits as
  // the power of two); the program adds up exactly so many, with no lookups by number.
  kVariantLightsLow = 1u << 20,
  kVariantLightsHigh = 1u << 21,
};

// The variant bits for `n` point lights (rounded up to 1, 2, 4 or 8), and back.
unsigned point_lights_variant(int n);
int point_lights_of(unsigned variant);

class ShaderLibrary {
 public:
  static constexpr int MAX_BONES = 96;
  // Matrices of the "Bones" block: 16 kB is what every GL 3.3 driver offers.
  static constexpr int MIN_BONE_BLOCK = 256;
  static constexpr int MAX_BONE_BLOCK = 1024;

  explicit ShaderLibrary(std::string directory);
  ~ShaderLibrary();

  const std::string& directory() const { return directory_; }
  // Matrices in the "Bones" block of batched skinned draws (what the driver's uniform blocks
  // hold, between MIN_BONE_BLOCK and MAX_BONE_BLOCK); set before the first program is built.
  void set_bone_block(int matrices);
  int bone_block() const { return bone_block_; }
  bool exists(const std::string& name) const;
  // A surface program (lit scene geometry).
  const gl::Program* surface(const std::string& name, unsigned variant);
  // The sky program of a sky shader (<name>.vert and <name>.frag), with or without a texture.
  const gl::Program* sky(const std::string& name, bool textured);
  // A program from explicit vertex and fragment files (post-processing), with `defines`
  // ("#define NAME 1" lines) before their sources.
  const gl::Program* program(const std::string& vertex_file, const std::string& fragment_file,
                             const std::string& defines = "");
  // A source file with its includes expanded; false with the reason when a file is missing or
  // an include nests too deep.
  bool load_source(const std::string& file, std::string& out, std::string* error) const;
  // Every error seen so far, one per failed program (tests show them).
  const std::set<std::string>& errors() const { return errors_; }
  void clear();

 private:
  const gl::Program* build(const std::string& key, const std::string& vertex_file,
                           const std::string& fragment_file, const std::string& defines);
  bool expand(const std::string& file, std::string& out, int depth, std::string* error) const;

  std::string directory_;
  int bone_block_ = MIN_BONE_BLOCK;
  std::map<std::string, std::unique_ptr<gl::Program>> programs_;
  std::set<std::string> errors_;
};

}  // namespace wz
