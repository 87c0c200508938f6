#pragma once
// A glTF 2.0 model (.gltf with embedded or side buffers, or .glb) read into memory: node tree,
// meshes with PBR base colour, skins and animation clips. instantiate() builds a ModelNode in the
// scene; the GPU copies of meshes and textures are made on the first instantiation and shared by
// every later one. A missing or broken file is reported and gives null, never a crash.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/image.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/skeleton.h"

namespace wz {

class ModelNode;

class GltfModel {
 public:
  struct Primitive {
    MeshData data;
    int material = -1;
    std::shared_ptr<Mesh> gpu;
  };
  struct MeshDesc {
    std::string name;
    std::vector<Primitive> primitives;
  };
  struct NodeDesc {
    std::string name;
    int parent = -1;  // index into nodes (parents come first)
    BoneTransform local;
    int mesh = -1;
    int skin = -1;
  };
  struct SkinDesc {
    std::string name;
    std::vector<int> joints;  // node indices
    std::vector<glm::mat4> inverse_binds;
  };
  struct MaterialDesc {
    Material material;  // without its texture until uploaded
    int image = -1;
  };

  // Reads a file; null with the reason when it is missing, unreadable or not valid glTF.
  static std::shared_ptr<GltfModel> load(const std::string& path, std::string* error = nullptr);
  // Like load, but each path is read once per program and a failure is logged once
  // ("model skipped: <path>: <reason>") and remembered.
  static std::shared_ptr<GltfModel> load_cached(const std::string& path);
  static void clear_cache();

  const std::string& path() const { return path_; }
  const std::vector<NodeDesc>& nodes() const { return nodes_; }
  const std::vector<MeshDesc>& meshes() const { return meshes_; }
  const std::vector<SkinDesc>& skins() const { return skins_; }
  const std::vector<std::shared_ptr<AnimationClip>>& clips() const { return clips_; }
  int find_node(const std::string& name) const;
  size_t triangle_count() const;

  // A new instance in the scene (needs a GL context); null when the GPU upload fails.
  std::unique_ptr<ModelNode> instantiate() const;

 private:
  bool upload() const;
  std::string path_;
  std::vector<NodeDesc> nodes_;
  std::vector<MeshDesc> meshes_;
  std::vector<SkinDesc> skins_;
  std::vector<std::shared_ptr<AnimationClip>> clips_;
  mutable std::vector<MaterialDesc> materials_;
  std::vector<Image> images_;
  mutable std::vector<MaterialPtr> gpu_materials_;
  // The same materials multiplying vertex colours, made once for every instance to share.
  mutable std::vector<MaterialPtr> vertex_color_materials_;
  mutable bool uploaded_ = false;
  friend struct GltfReader;
};

}  // namespace wz
