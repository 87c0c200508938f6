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

enum ShaderVariant : unsigned {
  kVariantNone = 0,
  kVariantSkinned = 1,
  kVariantInstanced = 2,
  kVariantShadow = 4,  // depth-only pass (shadow.frag replaces the surface's fragment stage)
};

class ShaderLibrary {
 public:
  static constexpr int MAX_BONES = 96;

  explicit ShaderLibrary(std::string directory);
  ~ShaderLibrary();

  const std::string& directory() const { return directory_; }
  bool exists(const std::string& name) const;
  // A surface program (lit scene geometry).
  const gl::Program* surface(const std::string& name, unsigned variant);
  // A program from explicit vertex and fragment files (post-processing, sky).
  const gl::Program* program(const std::string& vertex_file, const std::string& fragment_file);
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
  std::map<std::string, std::unique_ptr<gl::Program>> programs_;
  std::set<std::string> errors_;
};

}  // namespace wz
