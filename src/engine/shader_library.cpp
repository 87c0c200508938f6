/*
 * Builds GLSL programs from source files plus a list of #defines and caches them by a text key.
 * surface(), sky() and program() each form a key, the file names and the defines, and pass them to
 * build(), which expands includes, compiles and sets the fixed bindings. The returned pointers
 * belong to the cache and dangle after clear(). Building needs a current GL context, and a
 * successful build leaves no program in use.
 */
#include "engine/shader_library.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/log.h"
#include "engine/gl_util.h"

namespace wz {

ShaderLibrary::ShaderLibrary(std::string directory) : directory_(std::move(directory)) {}

// Defined here because the header only declares gl::Program, and destroying the unique_ptrs needs
// the full type.
ShaderLibrary::~ShaderLibrary() = default;

// The size is not part of the cache key, so a program already built keeps the size it was compiled
// with.
void ShaderLibrary::set_bone_block(int matrices) {
  bone_block_ = std::clamp(matrices, MIN_BONE_BLOCK, MAX_BONE_BLOCK);
}

void ShaderLibrary::clear() {
  programs_.clear();
  errors_.clear();
}

bool ShaderLibrary::exists(const std::string& name) const {
  return std::filesystem::exists(directory_ + "/" + name + ".frag");
}

// Appends to `out` while reading, so a failure leaves the text read so far. Include names are
// relative to the shader folder, not to the including file, and a file included twice is inserted
// twice.
bool ShaderLibrary::expand(const std::string& file, std::string& out, int depth,
                           std::string* error) const {
  // Also ends a file that includes itself, directly or through others.
  if (depth > 8) {
    if (error) *error = "includes nest too deep at " + file;
    return false;
  }
  // Names come from our own sources, but keep them inside the shader folder all the same.
  if (file.find("..") != std::string::npos || file.find('/') == 0) {
    if (error) *error = "include outside the shader folder: " + file;
    return false;
  }
  std::ifstream in(directory_ + "/" + file);
  if (!in) {
    if (error) *error = "missing shader file " + directory_ + "/" + file;
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    size_t at = line.find("#include");
    // Counts only with nothing but blanks before it, so a commented-out include passes through as
    // text.
    if (at != std::string::npos && line.find_first_not_of(" \t") == at) {
      size_t q1 = line.find('"', at);
      size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
      if (q2 == std::string::npos) {
        if (error) *error = file + ": malformed include: " + line;
        return false;
      }
      if (!expand(line.substr(q1 + 1, q2 - q1 - 1), out, depth + 1, error)) return false;
      continue;
    }
    out += line;
    out += '\n';
  }
  return true;
}

bool ShaderLibrary::load_source(const std::string& file, std::string& out,
                                std::string* error) const {
  out.clear();
  return expand(file, out, 0, error);
}

// Three lights give bits = 2, so only kVariantLightsHigh is added and point_lights_of() returns 1
// << 2 = 4. More than eight also give 8.
unsigned point_lights_variant(int n) {
  if (n <= 0) return 0;
  unsigned bits = n <= 1 ? 0u : n <= 2 ? 1u : n <= 4 ? 2u : 3u;
  return kVariantPointLights | (bits & 1u ? kVariantLightsLow : 0u) |
         (bits & 2u ? kVariantLightsHigh : 0u);
}

int point_lights_of(unsigned variant) {
  if (!(variant & kVariantPointLights)) return 0;
  return 1 << ((variant & kVariantLightsLow ? 1 : 0) + (variant & kVariantLightsHigh ? 2 : 0));
}

const gl::Program* ShaderLibrary::build(const std::string& key, const std::string& vertex_file,
                                        const std::string& fragment_file,
                                        const std::string& defines) {
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();
  // GLSL wants #version ahead of everything else, so the source files must not carry their own.
  std::string header = "#version 330 core\n" + defines;
  std::string vs, fs, error;
  auto program = std::make_unique<gl::Program>();
  bool ok = load_source(vertex_file, vs, &error) && load_source(fragment_file, fs, &error) &&
            program->build(header + vs, header + fs, &error, key);
  if (!ok) {
    if (errors_.insert(error).second) log_warning("shader %s: %s", key.c_str(), error.c_str());
    // The failure is cached as null, so the files are not read and compiled again on each request
    // until clear().
    programs_[key] = nullptr;
    return nullptr;
  }
  program->bind_block("Frame", 0);
  program->bind_block("Bones", 1);
  // Uniforms keep their values in the program, so these texture units and the cutout default are
  // set once.
  program->use();
  program->set("u_albedo_tex", 0);
  program->set("u_shadow_map", 7);
  program->set("u_cutout", -1.0f);
  glUseProgram(0);
  const gl::Program* raw = program.get();
  programs_[key] = std::move(program);
  return raw;
}

const gl::Program* ShaderLibrary::surface(const std::string& name, unsigned variant) {
  std::string key = name + "#" + std::to_string(variant);
  // build() looks the key up too; doing it here spares a cached surface the work on defines and
  // files.
  auto it = programs_.find(key);
  if (it != programs_.end()) return it->second.get();
  std::string defines = "#define WZ_MAX_BONES " + std::to_string(MAX_BONES) + "\n";
  if (variant & kVariantSkinned) defines += "#define WZ_SKINNED 1\n";
  if ((variant & kVariantSkinned) && (variant & kVariantRigidSkin))
    defines += "#define WZ_RIGID_SKIN 1\n";
  if (variant & kVariantInstanced) defines += "#define WZ_INSTANCED 1\n";
  if ((variant & kVariantSkinned) && (variant & kVariantInstanced) && (variant & kVariantBoneBlock))
    defines += "#define WZ_BONE_BLOCK " + std::to_string(bone_block_) + "\n";
  static const std::pair<unsigned, const char*> FEATURES[] = {
      {kVariantCutout, "WZ_CUTOUT"},
      {kVariantTexture, "WZ_TEXTURE"},
      {kVariantTriplanar, "WZ_TRIPLANAR"},
      {kVariantUnshaded, "WZ_UNSHADED"},
      {kVariantVertexColor, "WZ_VERTEX_COLOR"},
      {kVariantFog, "WZ_FOG"},
      {kVariantShadows, "WZ_SHADOWS"},
      {kVariantAdditive, "WZ_ADDITIVE"},
      {kVariantBillboard, "WZ_BILLBOARD"}};
  for (const auto& [bit, name] : FEATURES) {
    if (variant & bit) defines += std::string("#define ") + name + " 1\n";
  }
  if (variant & kVariantPointLights)
    defines += "#define WZ_POINT_LIGHTS " + std::to_string(point_lights_of(variant)) + "\n";
  std::string vert =
      std::filesystem::exists(directory_ + "/" + name + ".vert") ? name + ".vert" : "standard.vert";
  // The shadow pass keeps the surface's vertex stage, so vertices land where its own shader puts
  // them.
  std::string frag = (variant & kVariantShadow) ? "shadow.frag" : name + ".frag";
  if (variant & kVariantShadow) defines += "#define WZ_SHADOW_PASS 1\n";
  return build(key, vert, frag, defines);
}

const gl::Program* ShaderLibrary::sky(const std::string& name, bool textured) {
  return build(name + (textured ? "#sky-tex" : "#sky"), name + ".vert", name + ".frag",
               textured ? "#define WZ_TEXTURE 1\n" : "");
}

const gl::Program* ShaderLibrary::program(const std::string& vertex_file,
                                          const std::string& fragment_file,
                                          const std::string& defines) {
  return build(vertex_file + "|" + fragment_file + "|" + defines, vertex_file, fragment_file,
               defines);
}

}  // namespace wz
